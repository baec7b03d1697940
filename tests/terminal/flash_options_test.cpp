// The command line: what each option sets, --help and --version as GNU tools have them, and a
// usage on the error stream with status 2 for anything wrong.
#include "ui/terminal/flash_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ui/terminal/exit_status.h"
#include "version.h"

namespace {

// Holds the options that parseFlashOptions returned together with everything it wrote to each
// stream, so a case can check the result and also that a stream stayed empty.
struct Parsed {
    FlashOptions options;
    std::string out;
    std::string err;
};

// Builds argv as main would get it, with the program name first; the c_str pointers stay valid
// because `arguments` outlives the call. The two string streams are read only after parsing has
// finished writing to them.
Parsed parse(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv = {"miralo60-flash"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    std::ostringstream out;
    std::ostringstream err;
    Parsed parsed{parseFlashOptions(static_cast<int>(argv.size()), argv.data(), out, err), "", ""};
    parsed.out = out.str();
    parsed.err = err.str();
    return parsed;
}

// The fields each case checks; a language of nullopt means that no --lang was given.
TEST(FlashOptions, EachOptionSetsWhatItSays) {
    struct Case {
        std::vector<std::string> arguments;
        std::string device;
        bool yes, force, wait, repeat;
        std::optional<Language> language;
    };
    // In the case for "--repeat", wait is expected true as well, so --repeat alone also turns on
    // waiting. The last case shows that a device path keeps its space ("/tmp/x y") when it comes
    // as the next argument.
    const Case cases[] = {
        {{}, "", false, false, false, false, std::nullopt},
        {{"--device", "/dev/hidraw3"}, "/dev/hidraw3", false, false, false, false, std::nullopt},
        {{"--device=/dev/hidraw3"}, "/dev/hidraw3", false, false, false, false, std::nullopt},
        {{"--yes", "--force"}, "", true, true, false, false, std::nullopt},
        {{"--wait"}, "", false, false, true, false, std::nullopt},
        {{"--repeat"}, "", false, false, true, true, std::nullopt},
        {{"--lang", "de"}, "", false, false, false, false, Language::German},
        {{"--lang=en", "--yes", "--repeat", "--device", "/tmp/x y"},
         "/tmp/x y",
         true,
         false,
         true,
         true,
         Language::English},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.arguments);
        SCOPED_TRACE(parsed.err);
        // exitAt of -1 means the program goes on after parsing; any other value is the status to
        // end with at once, such as 0 for --help or flashExit::usage for a wrong argument.
        EXPECT_EQ(parsed.options.exitAt, -1);
        EXPECT_EQ(parsed.options.device, c.device);
        EXPECT_EQ(parsed.options.yes, c.yes);
        EXPECT_EQ(parsed.options.force, c.force);
        EXPECT_EQ(parsed.options.wait, c.wait);
        EXPECT_EQ(parsed.options.repeat, c.repeat);
        EXPECT_EQ(parsed.options.language, c.language);
        EXPECT_EQ(parsed.out + parsed.err, "");
    }
}

// Several units at once are a bench, whichever way they are chosen; one --device alone is not.
TEST(FlashOptions, ABenchIsChosenByAllByPortsOrBySeveralNodes) {
    // A bench leaves `device` empty even when --device was given twice; a single --device together
    // with --json or --worker is no bench and keeps its path.
    const struct {
        std::vector<std::string> arguments;
        bool bench;
        std::string device;
    } cases[] = {
        {{"--all"}, true, ""},
        {{"--all", "--repeat", "--json", "--yes"}, true, ""},
        {{"--port", "1-3"}, true, ""},
        {{"--port=1-3.2", "--port", "2-1.4.1", "--repeat"}, true, ""},
        {{"--device", "/dev/hidraw1", "--device=/dev/hidraw2"}, true, ""},
        {{"--device", "/dev/hidraw1", "--port", "1-1"}, true, ""},
        {{"--device", "/dev/hidraw1", "--json"}, false, "/dev/hidraw1"},
        {{"--device", "/dev/hidraw1", "--worker", "--yes"}, false, "/dev/hidraw1"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.arguments);
        // The trace names only the first argument, which several cases share, so a failure is told
        // apart by the values printed with it.
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(parsed.options.exitAt, -1) << parsed.err;
        EXPECT_EQ(isBench(parsed.options), c.bench);
        EXPECT_EQ(parsed.options.device, c.device);
    }
    // --worker is accepted here only with --device; the wrong-argument list rejects it alone and
    // with --all. It also turns on JSON output.
    const Parsed worker = parse({"--device", "/dev/hidraw1", "--worker"});
    EXPECT_TRUE(worker.options.json) << "a worker speaks JSON to its bench";
    // Repeated --port values are kept in the order they were given.
    EXPECT_EQ(parse({"--port", "1-3.2", "--port", "1-4"}).options.ports, (std::vector<std::string>{"1-3.2", "1-4"}));
}

TEST(FlashOptions, HelpAndVersionGoToTheOutputAndEndWith0) {
    const Parsed help = parse({"--help"});
    EXPECT_EQ(help.options.exitAt, 0);
    // rfind with position 0 only matches at the start, so this checks that the help begins with
    // the usage line.
    EXPECT_EQ(help.out.rfind("Usage: miralo60-flash ", 0), 0u);
    for (const char* option :
         {"--device", "--port", "--all", "--json", "--yes", "--force", "--wait", "--repeat", "--lang", "Exit status"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.err, "");

    // The first line alone is what scripts compare; the carried image follows with the digest
    // recorded beside it.
    const Parsed version = parse({"--version"});
    EXPECT_EQ(version.options.exitAt, 0);
    // Exactly two lines: the program name with miraloVersion, then the carried firmware with its
    // recorded SHA-256.
    EXPECT_EQ(version.out, std::string("miralo60-flash ") + miraloVersion + "\nfirmware 2.0, SHA-256 " +
                               MIRALO_RECORDED_FIRMWARE_SHA256 + "\n");
    EXPECT_EQ(version.err, "");
}

TEST(FlashOptions, HistoryStandsAloneWithAnOptionalCount) {
    const struct {
        std::vector<std::string> arguments;
        std::size_t lines;
    } cases[] = {
        {{"--history"}, 20},       {{"--history", "5"}, 5},           {{"--history=1"}, 1},
        {{"--history", "007"}, 7}, {{"--history", "999999"}, 999999},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.arguments);
        SCOPED_TRACE(c.arguments.back());
        EXPECT_EQ(parsed.options.exitAt, -1) << parsed.err;
        EXPECT_EQ(parsed.options.historyLines, c.lines);
        EXPECT_EQ(parsed.out + parsed.err, "");
    }
    // historyLines of 0 means that no --history was given.
    EXPECT_EQ(parse({"--yes"}).options.historyLines, 0u) << "no history asked, none listed";
}

TEST(FlashOptions, WrongArgumentsGiveTheUsageOnTheErrorStreamAndStatus2) {
    // The ways to be wrong covered: unknown, short or bare arguments; a missing or empty value; a
    // value on a flag (--yes=1); a language not offered or in capitals; an option given twice;
    // --all with --device, --port or --wait; --help or --version with anything else; --history
    // with any other option or a count that is zero, negative, not digits, empty or above 999999.
    const std::vector<std::vector<std::string>> wrong = {
        {"--bogus"},
        {"-y"},
        {"yes"},
        {"--device"},
        {"--device="},
        {"--lang"},
        {"--lang", "fr"},
        {"--lang=EN"},
        {"--yes=1"},
        {"--device", "a", "--device", "a"},
        {"--port", "3"},
        {"--port", "1-3.", "--all"},
        {"--port=1-3", "--port", "1-3"},
        {"--all", "--device", "/dev/hidraw1"},
        {"--all", "--port", "1-2"},
        {"--all", "--wait"},
        {"--worker"},
        {"--worker", "--all"},
        {"--help", "--yes"},
        {"--version", "--help"},
        {"--lang", "en", "--lang", "de"},
        {"--history", "0"},
        {"--history", "-3"},
        {"--history", "ten"},
        {"--history", "1000000"},
        {"--history="},
        {"--history", ""},
        {"--history", "5", "--yes"},
        {"--history", "--yes"},
        {"--yes", "--history"},
        {"--lang", "de", "--history", "5"},
    };
    for (const auto& arguments : wrong) {
        const Parsed parsed = parse(arguments);
        std::string given;
        // Each argument is quoted so that an empty one, as in "--history" "", shows up in the
        // trace.
        for (const std::string& argument : arguments) given += "'" + argument + "' ";
        SCOPED_TRACE(given);
        EXPECT_EQ(parsed.options.exitAt, flashExit::usage);
        EXPECT_EQ(parsed.out, "");
        // The error must start with the program name, then hold a usage and the pointer to --help.
        EXPECT_EQ(parsed.err.rfind("miralo60-flash: ", 0), 0u) << parsed.err;
        EXPECT_NE(parsed.err.find("\nUsage: miralo60-flash "), std::string::npos) << parsed.err;
        EXPECT_NE(parsed.err.find("Try 'miralo60-flash --help'"), std::string::npos);
    }
}

}  // namespace
