// miralo60-flash: the firmware update from a terminal, for machines without a window and for
// benches that flash one ESC after another. The same core as the window program runs it.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/hidraw/hidraw_stand_in.h"
#include "link/hidraw/hidraw_transport.h"
#include "ui/terminal/flash_program.h"
#include "ui/terminal/folder_events.h"
#include "ui/terminal/interruption.h"
#include "ui/terminal/sd_bus_session_hold.h"
#include "ui/terminal/terminal_texts.h"
#include "ui/terminal/timer_slack.h"
#include "ui/terminal/udev_events.h"
#include "ui/unit_status.h"
#include "update/history/file_update_history.h"
#include "update/session_hold.h"

int main(int argc, char** argv) {
    const FlashOptions options = parseFlashOptions(argc, argv, std::cout, std::cerr);
    if (options.exitAt >= 0) return options.exitAt;
    catchInterruptions();
    wakeOnTime();

    // The machine's nodes, or a folder with a sysfs tree that stands in for them.
    const std::optional<HidrawStandIn> standIn = hidrawStandInFromEnvironment();
    // A node named on the command line is the only one looked at, as a serial flasher takes its port.
    std::unique_ptr<HidrawTransport> transport;
    if (options.device.empty()) {
        transport = std::make_unique<HidrawTransport>(
            standIn ? HidrawTransport::standingInFor(standIn->folder, standIn->sysfsRoot) : HidrawTransport());
    } else {
        HidrawExtraNode node = describeHidrawNode(options.device);
        if (standIn) node.kernelName = standInKernelName(standIn->folder, options.device);
        transport = std::make_unique<HidrawTransport>(replyTimeoutMs, std::vector{node}, HidrawListing::extraOnly,
                                                      standIn ? standIn->sysfsRoot : std::string("/sys"));
    }
    useHidTransport(transport.get());
    // Listening before the first look, so that no unit plugged in meanwhile goes unheard.
    std::unique_ptr<DeviceEvents> events;
    if (options.wait) {
        if (standIn) {
            events = FolderEvents::open(standIn->folder);
        } else {
            events = UdevEvents::open();
        }
    }

    const bool errIsTerminal = isatty(STDERR_FILENO) != 0;
    // With --json nothing is asked: a script answers with --yes or not at all.
    Console console{STDIN_FILENO, !options.json && errIsTerminal && isatty(STDIN_FILENO) != 0, std::cout, std::cerr,
                    errIsTerminal};
    const std::unique_ptr<RunReport> report =
        options.json ? jsonReport(std::cout, "miralo60-flash") : summaryLineReport(std::cout);
    // From the confirmation to the last command, nothing may suspend the machine or end the session.
    SdBusSessionHold sessionHold;
    sessionHold.onNotHeld = [&console](const std::string& why) {
        console.err << formatTerminalText(TerminalText::sessionNotHeld, why) << "\n";
        console.err.flush();
    };
    useSessionHold(&sessionHold);
    // Every confirmed update leaves its line, shared with the window program's.
    FileUpdateHistory history("miralo60-flash");
    useUpdateHistory(&history);
    FlashSystem system{waitingClock(), steadyTimer(), events.get(), claimRetryIntervalMs, history.file()};
    const int status = runFlashProgram(options, console, system, *report);
    if (!isBench(options)) report->runEnded(status);
    useUpdateHistory(nullptr);
    useSessionHold(nullptr);

    events.reset();
    useHidTransport(nullptr);
    releaseInterruptions();
    return status;
}
