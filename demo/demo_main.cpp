// The updater with a simulated TUNE-CUBE behind the link instead of hidraw, for trying the
// whole update without hardware. The unit is plugged in about two seconds after start; the
// update then takes its real time (about 15 s). SIGUSR1 pulls the unit out and, the next time,
// plugs it in again; SIGUSR2 turns another program that wants the unit on and off. The demo has
// its own name on the session bus, so it runs beside the program, one demo window per session.
// Its updates go into the user's history under its own name, so that a support report tells
// them apart from the program's.
#include <QApplication>
#include <cstdlib>
#include <memory>

#include "demo/demo_other_program.h"
#include "demo/demo_screenshots.h"
#include "demo/demo_signals.h"
#include "demo/demo_unit.h"
#include "link/keep_alive.h"
#include "link/pause.h"
#include "sim/sim_transport.h"
#include "ui/qt/updater_app.h"
#include "ui/qt/window_forward.h"
#include "ui/qt_desktop/activation_tokens.h"
#include "ui/qt_desktop/logind_session_hold.h"
#include "ui/qt_desktop/one_window_per_session.h"
#include "update/history/file_update_history.h"
#include "update/session_hold.h"
#include "update/update_history.h"

namespace {

constexpr int plugDelayMs = 2000;
constexpr char demoBusName[] = "de.zelmarin.miralo60updater.Demo";

// Waits as the program does; the screenshot run may skip the waiting, but not the serving
// of the windows.
class DemoClock final : public Clock {
public:
    void pause(std::uint32_t milliseconds) override {
        if (screenshots != nullptr) screenshots->onUpdatePause();
        if (fast) {
            keepWindowAlive();
        } else {
            waitingClock().pause(milliseconds);
        }
    }
    bool fast = false;
    DemoScreenshots* screenshots = nullptr;
};

std::uint32_t numberFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? 0 : static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
}

}  // namespace

int main(int argc, char** argv) {
    const ActivationTokens tokens = activationTokensFromEnvironment();
    QApplication application(argc, argv);
    OneWindowPerSession session(QLatin1String(demoBusName), bringProgramWindowForward);
    if (session.start(tokens) == SessionStart::forwarded) return 0;
    LogindSessionHold sessionHold(QStringLiteral("miralo60-updater-demo"));
    useSessionHold(&sessionHold);
    FileUpdateHistory history("miralo60-updater-demo");
    useUpdateHistory(&history);

    SimTransport transport;
    transport.logReports = false;
    // Knobs for the screenshot script; the real program has none.
    addDemoUnit(transport, numberFromEnvironment("MIRALO_DEMO_FAIL_AT_BLOCK"),
                numberFromEnvironment("MIRALO_DEMO_SILENT_AT_BLOCK"));
    // A unit that goes silent keeps the program waiting for the whole bounded time.
    transport.waitOutReplyTimeout = true;
    useHidTransport(&transport);

    DemoClock clock;
    clock.fast = numberFromEnvironment("MIRALO_DEMO_FAST") != 0;
    useClock(&clock);

    std::unique_ptr<DemoScreenshots> screenshots;
    UpdaterRunHooks hooks;
    if (const char* directory = std::getenv("MIRALO_DEMO_SCREENSHOTS")) {
        const char* prefix = std::getenv("MIRALO_DEMO_SCREENSHOT_PREFIX");
        screenshots = std::make_unique<DemoScreenshots>(QString::fromLocal8Bit(directory),
                                                        QString::fromLocal8Bit(prefix ? prefix : "demo"));
        clock.screenshots = screenshots.get();
        hooks.context = screenshots.get();
        hooks.beforeInit = [](MainDialogWindow& dialog, QtWindowPort&, void* context) {
            static_cast<DemoScreenshots*>(context)->attach(dialog);
        };
    }

    DemoNotifications notifications(transport, plugDelayMs);
    DemoOtherProgram otherProgram(transport);
    DemoSignals outsideSignals(transport, otherProgram);
    const int exitCode = runUpdaterDialog(notifications, hooks);
    useClock(nullptr);
    useHidTransport(nullptr);
    useUpdateHistory(nullptr);
    useSessionHold(nullptr);
    return exitCode;
}
