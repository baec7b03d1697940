/*
 * Parses the command line into FlashOptions in one pass. A "--name=value" argument is split at its
 * first '='. An option that takes a value and has none takes the next argument. Each option either
 * sets its field or ends the parse through wrong, which prints the reason and usage and sets
 * exitAt to the usage status. --help, --version and --history end the parse at once. After the
 * loop, combinations are checked, and a single --device outside a bench becomes the one device.
 */
#include "ui/terminal/flash_options.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "base/sha256.h"
#include "link/hidraw/sysfs_usb_names.h"
#include "resources/resource_data.h"
#include "ui/terminal/exit_status.h"
#include "ui/terminal/history_listing.h"
#include "update/firmware_image.h"
#include "version.h"

namespace {

// Printed after every argument error, and before the help.
constexpr char usage[] =
    "Usage: miralo60-flash [--device PATH] [--yes [--force]] [--wait | --repeat] [--json] [--lang en|de]\n"
    "       miralo60-flash --all | --device PATH... | --port PORT... [--yes [--force]] [--repeat]\n"
    "                      [--json] [--lang en|de]\n"
    "       miralo60-flash --history [N]\n"
    "       miralo60-flash --help | --version\n";

constexpr char help[] =
    "Writes the firmware the program carries into a MIRALO 60 ESC through a TUNEPUCK or\n"
    "TUNE-CUBE programming unit, as the window program does, from a terminal.\n"
    "\n"
    "  --device PATH  use this hidraw node only, instead of looking at every one;\n"
    "                 given more than once, update those units at once\n"
    "  --port PORT    update the unit on this USB port (as the kernel names it:\n"
    "                 1-3, 1-3.2); may be given more than once; updates at once\n"
    "  --all          update every unit plugged in at once; units that are not\n"
    "                 ready are reported and left alone\n"
    "  --json         standard output carries one JSON object per line (schema 1)\n"
    "                 and nothing else; nothing is asked\n"
    "  --yes          confirm the update without asking\n"
    "  --force        also write over firmware 2.0 or newer without asking\n"
    "  --wait         wait until a unit with a ready ESC is plugged in (or free of\n"
    "                 the program that holds it)\n"
    "  --repeat       after each update wait for the next unit, until Ctrl-C\n"
    "  --lang en|de   texts in English or German (default: from the locale)\n"
    "  --history [N]  show the newest N lines of the update history (default 20)\n"
    "                 and exit\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and the carried firmware, and exit\n"
    "\n"
    "Without a terminal to ask on, the update needs --yes, and firmware 2.0 or newer on the\n"
    "ESC needs --yes --force. Ctrl-C does not interrupt an update once it sends. With more\n"
    "than one unit plugged in, --device chooses one (--repeat takes them one after another).\n"
    "Several units at once (--all, --port, --device more than once) are a bench: each unit\n"
    "is updated by a process of its own, exactly as alone; a bench needs --yes. With\n"
    "--repeat a bench goes on, updating each unit once per plug, until Ctrl-C.\n"
    "\n"
    "Exit status: 0 updated, 1 the update failed, 2 wrong argument or more than one unit\n"
    "without --device, 3 no programming unit (or --device names none), 4 unit in the wrong\n"
    "mode, 5 no updatable ESC, 6 incompatible ESC, 7 unit not permitted to this user, 8 not\n"
    "confirmed (nothing sent), 9 --wait impossible here, 10 unit in use by another program\n"
    "(nothing sent), 11 a bench updated every ready unit but some units were not ready,\n"
    "128+N cancelled by signal N before the update began.\n"
    "A bench ends with 0 when it updated every unit, 1 when an update failed, 11 as above,\n"
    "and, when no unit was ready, with the status one such unit alone gives (3 for none).\n"
    "With --repeat, Ctrl-C while waiting ends with 0, or 1 when an update of the run failed.\n";

// A count of history lines is digits alone, never so many that they overflow.
constexpr std::size_t maxHistoryDigits = 6;

// "firmware 2.0, SHA-256 <64 hex digits>": what this program writes, to compare with the maker's.
void printCarriedFirmware(std::ostream& out) {
    // The version's high byte is the major number and its low byte the minor: 0x0200 prints "2.0".
    const ResourceBytes image = firmwareImageResource();
    out << "firmware " << (imageFirmwareVersion >> 8) << "." << (imageFirmwareVersion & 0xFF) << ", SHA-256 "
        << sha256Hex(image.data, image.length) << "\n";
}

bool isCount(std::string_view text) {
    // A count is 1 to 6 digits, so stoul never overflows (at most 999999).
    if (text.empty() || text.size() > maxHistoryDigits) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    // A count of zero is refused: "0" and "000" fail, while "020" passes and reads as 20.
    return text.find_first_not_of('0') != std::string_view::npos;
}

// The reason, told in pieces, then the usage.
FlashOptions wrong(std::ostream& err, std::initializer_list<std::string_view> why) {
    err << "miralo60-flash: ";
    for (std::string_view piece : why) err << piece;
    err << "\n" << usage << "Try 'miralo60-flash --help' for more information.\n";
    // Apart from exitAt, the returned options are defaults, so nothing parsed before the error is
    // kept.
    FlashOptions options;
    options.exitAt = flashExit::usage;
    return options;
}

}  // namespace

FlashOptions parseFlashOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    FlashOptions options;
    bool languageGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        std::string_view value;
        bool hasValue = false;
        const auto equals = argument.find('=');
        // Only arguments starting with "--" are split. "--device=/dev/hidraw0" gives "--device"
        // and "/dev/hidraw0". "--lang=de=x" keeps "de=x" as its value, which --lang then refuses.
        if (argument.rfind("--", 0) == 0 && equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
            argument = argument.substr(0, equals);
            hasValue = true;
        }
        const bool takesValue = argument == "--device" || argument == "--port" || argument == "--lang";
        // --history is exempt because "--history=5" carries its count; "--yes=1" is refused here.
        if (!takesValue && hasValue && argument != "--history")
            return wrong(err, {"option '", argument, "' takes no value"});
        if (takesValue && !hasValue) {
            // The next argument is taken whatever it looks like: "--device --yes" makes "--yes"
            // the path.
            if (i + 1 >= argc) return wrong(err, {"option '", argument, "' needs a value"});
            value = argv[++i];
        }

        // Anywhere but alone, --help and --version reach the "stands alone" branch near the end
        // and are refused.
        if (argument == "--help" && argc == 2) {
            out << usage << help;
            options.exitAt = flashExit::updated;
            return options;
        } else if (argument == "--version" && argc == 2) {
            // The first line alone is the version, as scripts read it.
            out << "miralo60-flash " << miraloVersion << "\n";
            printCarriedFirmware(out);
            options.exitAt = flashExit::updated;
            return options;
        } else if (argument == "--history") {
            // Stands alone, with the count as its value or as the next argument.
            const int at = i;
            // The next argument counts as the value only when it does not start with '-'.
            // "--history 5" gives 5; "--history --json" leaves the count unset, and the check
            // below then refuses it.
            if (!hasValue && i + 1 < argc && argv[i + 1][0] != '-') {
                value = argv[++i];
                hasValue = true;
            }
            // at must be the first argument and i the last. For "--history 5 --json", i is 2 and
            // argc is 4, so it is refused.
            if (at != 1 || i != argc - 1) return wrong(err, {"--history stands alone"});
            if (hasValue && !isCount(value))
                return wrong(err, {"--history takes a number of lines, not '", value, "'"});
            // stoul cannot fail here, since isCount has already admitted only digits.
            options.historyLines = hasValue ? std::stoul(std::string(value)) : defaultHistoryListing;
            return options;
        } else if (argument == "--device") {
            // "--device=" gives an empty value; so does an empty next argument.
            if (value.empty()) return wrong(err, {"--device needs a path"});
            // Repeats are caught by comparing the text as given, not the node it names.
            for (const std::string& given : options.devices) {
                if (given == value) return wrong(err, {"--device '", value, "' is given twice"});
            }
            options.devices.emplace_back(value);
        } else if (argument == "--port") {
            if (!isUsbPortPath(std::string(value)))
                return wrong(err, {"--port takes a USB port path such as 1-3 or 1-3.2, not '", value, "'"});
            for (const std::string& given : options.ports) {
                if (given == value) return wrong(err, {"--port '", value, "' is given twice"});
            }
            options.ports.emplace_back(value);
        } else if (argument == "--all") {
            options.all = true;
        } else if (argument == "--json") {
            options.json = true;
        } else if (argument == "--worker") {
            // Started by a bench for one unit: not for users, so not in the help.
            options.worker = true;
            // A worker always reports in JSON, since its bench reads its events as JSON lines.
            options.json = true;
        } else if (argument == "--lang") {
            // A second --lang is refused even when it names the same language.
            if (languageGiven) return wrong(err, {"--lang is given twice"});
            if (value == "en") {
                options.language = Language::English;
            } else if (value == "de") {
                options.language = Language::German;
            } else {
                return wrong(err, {"--lang takes en or de, not '", value, "'"});
            }
            languageGiven = true;
        } else if (argument == "--yes") {
            options.yes = true;
        } else if (argument == "--force") {
            options.force = true;
        } else if (argument == "--wait") {
            options.wait = true;
        } else if (argument == "--repeat") {
            options.repeat = true;
            // --repeat implies --wait, so a single unit is waited for between updates. It also
            // lets --repeat pass the bench check below.
            options.wait = true;
        } else if (argument == "--help" || argument == "--version") {
            return wrong(err, {argument, " stands alone"});
        } else {
            // The whole argument is shown, so "--bogus=1" appears with its value.
            return wrong(err, {"unknown argument '", argv[i], "'"});
        }
    }
    // --all already takes every unit, so naming units as well is refused.
    if (options.all && (!options.devices.empty() || !options.ports.empty()))
        return wrong(err, {"--all takes every unit: it goes with neither --device nor --port"});
    // Since --repeat sets wait, a worker given --repeat is refused here too.
    if (options.worker && (options.devices.size() != 1 || !options.ports.empty() || options.all || options.wait))
        return wrong(err, {"--worker takes one --device alone"});
    // --repeat also sets wait, so this refuses only a bench given --wait without --repeat.
    if (isBench(options) && options.wait && !options.repeat)
        return wrong(err, {"a bench waits with --repeat, not --wait"});
    // "--device A" alone sets device to A. Two --device options, or one with any --port, make a
    // bench, and device stays empty.
    if (!isBench(options) && options.devices.size() == 1) options.device = options.devices.front();
    return options;
}

bool isBench(const FlashOptions& options) {
    // A bench is --all, two or more --device, or any --port: a single --port is already a bench.
    return options.all || options.devices.size() > 1 || !options.ports.empty();
}
