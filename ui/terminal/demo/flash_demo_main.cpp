// miralo60-flash with simulated TUNE-CUBEs behind the link instead of hidraw, for trying the
// terminal program without hardware: with --wait or --repeat two units are plugged in and
// pulled out one after the other, otherwise one is there from the start. The pauses are real.
#include <unistd.h>

#include <iostream>
#include <memory>

#include "sim/sim_transport.h"
#include "ui/terminal/demo/plug_script.h"
#include "ui/terminal/flash_program.h"
#include "ui/terminal/interruption.h"
#include "ui/terminal/timer_slack.h"
#include "ui/unit_status.h"
#include "update/history/file_update_history.h"

namespace {

constexpr char16_t firstUnit[] = u"/dev/hidraw-demo0";
constexpr char16_t secondUnit[] = u"/dev/hidraw-demo1";
constexpr std::uint32_t plugDelayMs = 2000;
constexpr std::uint32_t pullOutDelayMs = 1500;

SimUnitConfig olderFirmware(std::uint16_t escFirmwareVersion) {
    SimUnitConfig config;
    config.escFirmwareVersion = escFirmwareVersion;
    return config;
}

}  // namespace

int main(int argc, char** argv) {
    const FlashOptions options = parseFlashOptions(argc, argv, std::cout, std::cerr);
    if (options.exitAt >= 0) return options.exitAt;
    catchInterruptions();
    wakeOnTime();

    SimTransport transport;
    transport.logReports = false;
    transport.waitOutReplyTimeout = true;
    transport.addUnit(firstUnit, olderFirmware(0x0105));
    transport.addUnit(secondUnit, olderFirmware(0x0104));
    transport.unplug(secondUnit);
    if (options.wait) transport.unplug(firstUnit);
    useHidTransport(&transport);
    PlugScript script(transport, {{plugDelayMs, firstUnit, true},
                                  {pullOutDelayMs, firstUnit, false},
                                  {plugDelayMs, secondUnit, true},
                                  {pullOutDelayMs, secondUnit, false}});

    const bool errIsTerminal = isatty(STDERR_FILENO) != 0;
    Console console{STDIN_FILENO, !options.json && errIsTerminal && isatty(STDIN_FILENO) != 0, std::cout, std::cerr,
                    errIsTerminal};
    const std::unique_ptr<RunReport> report =
        options.json ? jsonReport(std::cout, "miralo60-flash-demo") : summaryLineReport(std::cout);
    // The demo's updates are kept as the program's are, under a name of their own.
    FileUpdateHistory history("miralo60-flash-demo");
    useUpdateHistory(&history);
    FlashSystem system{waitingClock(), steadyTimer(), &script, claimRetryIntervalMs, history.file()};
    const int status = runFlashProgram(options, console, system, *report);
    report->runEnded(status);
    useUpdateHistory(nullptr);

    useHidTransport(nullptr);
    releaseInterruptions();
    return status;
}
