/*
 * Reads the probe's command line. No argument means the default listing, and exactly one of the
 * four known options picks help, version, the support report or the JSON report. Anything else,
 * including two options together, writes the usage line and a hint to the error stream and ends
 * with status 2.
 */
#include "tools/probe/probe_options.h"

#include <cstring>

#include "version.h"

namespace {

constexpr char usage[] = "Usage: miralo60-probe [--report | --json | --help | --version]\n";

constexpr char help[] =
    "Lists the HID interfaces of this computer, one line each (PATH VVVV:PPPP in=N out=M,\n"
    "or PATH open-failed: REASON), then identifies the TUNEPUCK or TUNE-CUBE programming unit\n"
    "that the MIRALO 60 firmware updater would take, and the ESC behind it.\n"
    "It sends the unit nothing but what identification sends, and changes nothing; a unit\n"
    "that another program has claimed is listed as in use and sent nothing at all.\n"
    "\n"
    "  --report   print a support report instead: the program and the firmware it carries\n"
    "             (version, size, SHA-256), the distribution, kernel, Qt and session, the\n"
    "             udev rule, every HID interface and whether this user may open it, a unit\n"
    "             in use by another program, and the newest 20 lines of the update history;\n"
    "             it sends nothing to any unit\n"
    "  --json     print the interfaces and the units as one JSON object on one line instead:\n"
    "             each interface's node, ids, report lengths, USB port and serial and whether\n"
    "             it opens; each unit's node, port, serial, model, versions, ESC type and state\n"
    "             (ready, no-esc, wrong-mode, incompatible, no-answer, in-use, not-permitted,\n"
    "             not-opened); the keys are the same in every language\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when a unit was identified (--report: always; --json: when the interfaces\n"
    "could be listed), 1 when none was found or identification failed, 2 for a wrong argument.\n";

}  // namespace

ProbeOptions parseProbeOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    // No arguments gives default options with exitAt -1, so main goes on to the listing and
    // identification.
    if (argc <= 1) return {};
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        out << usage << help;
        // exitAt 0 with both flags false, so main returns 0 at once.
        return {0};
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        out << "miralo60-probe " << miraloVersion << "\n";
        return {0};
    }
    // The aggregate order is exitAt, report, json, so this asks for the support report and lets
    // main go on.
    if (argc == 2 && std::strcmp(argv[1], "--report") == 0) return {-1, true, false};
    if (argc == 2 && std::strcmp(argv[1], "--json") == 0) return {-1, false, true};
    // A known option given together with any other argument also ends here, because each option is
    // matched only when argc is 2.
    err << usage << "Try 'miralo60-probe --help' for more information.\n";
    return {2};
}
