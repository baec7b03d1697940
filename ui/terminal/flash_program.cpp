#include "ui/terminal/flash_program.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <vector>

#include "link/unit_connection.h"
#include "resources/language.h"
#include "ui/terminal/bench/bench_run.h"
#include "ui/terminal/exit_status.h"
#include "ui/terminal/flash_session.h"
#include "ui/terminal/history_listing.h"
#include "ui/terminal/interruption.h"
#include "ui/terminal/terminal_texts.h"
#include "ui/terminal/unit_list.h"
#include "ui/unit_survey.h"

namespace {

// No try of a held unit is planned.
constexpr SteadyTime noRetry = SteadyTime::max();

bool due(WaitTimer& timer, SteadyTime at) { return at != noRetry && timer.now() >= at; }

// Waits for device events or a signal, and, while a held unit is shown, until `retryAt` at
// the latest; events that wait are taken also when that time has come. False when a signal came.
bool waitForEvents(DeviceEvents& source, std::vector<DeviceEvent>& events, WaitTimer& timer, SteadyTime retryAt) {
    events.clear();
    for (;;) {
        if (interruptionNoted()) return false;
        int timeoutMs = -1;
        if (retryAt != noRetry) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(retryAt - timer.now()).count();
            timeoutMs = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
        }
        pollfd waiting[2] = {{source.descriptor(), POLLIN, 0}, {interruptionWakeDescriptor(), POLLIN, 0}};
        const int ready = poll(waiting, waiting[1].fd >= 0 ? 2 : 1, timeoutMs);
        if (ready < 0 && errno != EINTR) return false;
        if (interruptionNoted()) return false;
        if (ready > 0 && waiting[0].revents != 0) source.take(events);
        if (!events.empty() || due(timer, retryAt)) return true;
    }
}

int waitForUnits(FlashSession& session, const FlashOptions& options, FlashSystem& system, bool ready) {
    bool anyFailed = false;
    // A run of --repeat that a signal ends while no update sends ends as its updates went.
    const auto endOfRun = [&] { return anyFailed ? flashExit::updateFailed : flashExit::updated; };
    std::vector<DeviceEvent> events;
    // When a unit that another program holds is tried next: a second after the last try,
    // whatever other events come meanwhile.
    SteadyTime retryAt = noRetry;
    for (;;) {
        if (ready && session.updateOffered()) {
            const UpdateEnd end = session.update();
            if (end == UpdateEnd::cancelled) {
                const int status = session.cancelled();
                return options.repeat ? endOfRun() : status;
            }
            if (!options.repeat) return exitStatusFor(end);
            anyFailed = anyFailed || end == UpdateEnd::failed;
            // A signal that came while the update sent ends the run now that it has finished.
            if (interruptionNoted()) return endOfRun();
        }
        // The unit just updated (or declined) stays open, as in the window, until it is pulled out.
        ready = false;
        session.announceWaiting();
        if (!session.waitsForClaim()) {
            retryAt = noRetry;
        } else if (retryAt == noRetry) {
            retryAt = system.timer.now() + std::chrono::milliseconds(system.claimRetryMs);
        }
        if (!waitForEvents(*system.events, events, system.timer, retryAt)) {
            if (!options.repeat) return session.cancelled();
            session.endLineAfterSignal();
            return endOfRun();
        }
        for (const DeviceEvent& event : events) {
            if (session.follow(event) == ConnectionOutcome::Ready) ready = true;
        }
        // Events never put the next try off: it comes on time, also while they keep coming.
        if (due(system.timer, retryAt)) {
            retryAt = noRetry;
            if (session.retryHeldUnit() == ConnectionOutcome::Ready) ready = true;
        }
    }
}

// Whether more than one unit is plugged in; if so they are listed, each looked at under its
// claim, and the run ends: which one to update is the user's choice.
bool listedSeveralUnits(Console& console) {
    std::vector<SurveyedUnit> units = findProgrammingUnits(hidTransport());
    if (units.size() < 2) return false;
    surveyUnits(hidTransport(), units);
    printUnitList(units, console.err);
    return true;
}

}  // namespace

int runFlashProgram(const FlashOptions& options, Console& console, FlashSystem& system, RunReport& report) {
    useLanguage(options.language.value_or(languageFromEnvironment()));
    if (options.historyLines > 0) {
        printHistory(system.historyFile, options.historyLines, console.out, console.err);
        return flashExit::updated;
    }
    if (options.wait && system.events == nullptr) {
        console.err << terminalText(TerminalText::cannotFollowDevices) << "\n";
        return flashExit::cannotWait;
    }
    emptyConnection(unitConnection);
    if (isBench(options)) return runBench(options, console, system);
    if (options.device.empty() && !options.repeat && listedSeveralUnits(console)) return flashExit::severalUnits;
    FlashSession session(options, console, system.clock, system.timer, report);

    const std::optional<ConnectionOutcome> first = session.evaluate(true);
    // Identification may have taken its time; nothing of the update has been sent.
    if (interruptionNoted()) return session.cancelled();
    const bool ready = first == ConnectionOutcome::Ready;
    if (options.wait) return waitForUnits(session, options, system, ready);
    if (!ready) return exitStatusFor(first.value_or(ConnectionOutcome::NoUnit));
    const UpdateEnd end = session.update();
    return end == UpdateEnd::cancelled ? session.cancelled() : exitStatusFor(end);
}
