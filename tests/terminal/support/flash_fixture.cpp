/*
 * Runs the terminal flash program inside a test against a simulated HID bench. Each stage is a
 * fresh `SimTransport` that the shared transport switches to; every stage is kept so that
 * `TearDown` can check all of them for protocol violations. `run` parses arguments the way the
 * program does and feeds typed answers through a pipe. It then runs the program with the fixture's
 * clock, time and optional device events, and reports either as JSON or as summary lines. Error
 * output goes through `WatchedText`, which can fire a callback once when the text written so far
 * ends with a chosen string.
 */
#include "tests/terminal/support/flash_fixture.h"

#include <unistd.h>

#include <memory>
#include <ostream>

#include "link/commands.h"
#include "link/unit_connection.h"
#include "resources/resource_data.h"
#include "ui/terminal/console.h"
#include "ui/terminal/flash_options.h"
#include "ui/terminal/flash_program.h"
#include "ui/terminal/interruption.h"

// Only one watch is held at a time: a later call replaces the needle and callback of an earlier
// one.
void WatchedText::watchFor(const std::string& needle, std::function<void()> then) {
    needle_ = needle;
    then_ = std::move(then);
}

// Single characters arrive here; `eof` is not text, so it is passed back without being stored or
// checked.
int WatchedText::overflow(int c) {
    if (c != traits_type::eof()) {
        text_.push_back(static_cast<char>(c));
        check();
    }
    return c;
}

// Whole runs of characters arrive here, so a needle is found only if it ends the text just after a
// write.
std::streamsize WatchedText::xsputn(const char* s, std::streamsize n) {
    text_.append(s, static_cast<std::size_t>(n));
    check();
    return n;
}

// Compares the tail of everything written with the needle, e.g. text "...Waiting\n" and needle
// "Waiting\n" match. The needle is cleared before the callback runs, so the watch fires once and
// the callback may set a new one.
void WatchedText::check() {
    if (needle_.empty() || text_.size() < needle_.size()) return;
    if (text_.compare(text_.size() - needle_.size(), needle_.size(), needle_) != 0) return;
    needle_.clear();
    if (then_) then_();
}

// Each test starts on its own stage, with an empty connection, the fixture's transport installed
// and interruptions caught and cleared.
void FlashTest::SetUp() {
    newStage();
    emptyConnection(unitConnection);
    useHidTransport(&transport);
    catchInterruptions();
    clearInterruption();
}

// Undoes the set-up in reverse and resets the language. Every stage made during the test, not only
// the last, must report no violations.
void FlashTest::TearDown() {
    resetConnection(unitConnection);
    useHidTransport(nullptr);
    releaseInterruptions();
    useLanguage(Language::English);
    for (const auto& stage : stages_) EXPECT_EQ(stage->violationReport(), "");
}

// The connection and any pending Ctrl-C are reset first, so that a run on the new stage never sees
// the state of the one before.
SimTransport& FlashTest::newStage() {
    resetConnection(unitConnection);
    clearInterruption();
    stages_.push_back(std::make_unique<SimTransport>());
    stages_.back()->logReports = true;
    transport.use(*stages_.back());
    return *stages_.back();
}

SimInterface& FlashTest::addUnit(const SimUnitConfig& config, const std::u16string& path) {
    return sim().addUnit(path, config);
}

int FlashTest::run(const std::vector<std::string>& arguments, DeviceEvents* events) {
    std::vector<const char*> argv = {"miralo60-flash"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    std::ostream err(&errText);
    const FlashOptions options = parseFlashOptions(static_cast<int>(argv.size()), argv.data(), out_, err);
    // Options such as `--help` or a bad argument end the run here with their own status, before
    // any console or device is made.
    if (options.exitAt >= 0) return options.exitAt;

    int input[2];
    // The answers are written and the write end closed before the run, so the console reads them
    // and then end-of-input. Clearing `typed_` keeps them from reaching a later run.
    if (pipe(input) != 0) ADD_FAILURE() << "no pipe for the answers";
    if (!typed_.empty()) {
        EXPECT_EQ(write(input[1], typed_.data(), typed_.size()), ssize_t(typed_.size()));
    }
    typed_.clear();
    close(input[1]);
    // As the program: with --json nothing is asked, and the report tells the run's end.
    Console console{input[0], interactive && !options.json, out_, err, errIsTerminal};
    FlashSystem system{clock, time, events, claimRetryMs, historyFile};
    const std::unique_ptr<RunReport> report =
        options.json ? jsonReport(out_, "miralo60-flash") : summaryLineReport(out_);
    const int status = runFlashProgram(options, console, system, *report);
    // The report is told the status only after `runFlashProgram` returns.
    report->runEnded(status);
    close(input[0]);
    return status;
}

// Takes the second byte of each logged request as its command code.
std::vector<std::uint8_t> FlashTest::commandsSent() {
    std::vector<std::uint8_t> codes;
    for (const SimReportRecord& request : sim().requests()) codes.push_back(request.bytes[1]);
    return codes;
}

// Leaves out the four identification and reading commands, so that only the commands of the update
// itself remain, in the order they were sent.
std::vector<std::uint8_t> FlashTest::updateCommandsSent() {
    std::vector<std::uint8_t> codes;
    for (std::uint8_t code : commandsSent()) {
        if (code != command::queryIdentity && code != command::readEscInfo && code != command::readEscType &&
            code != command::readUnitInfo)
            codes.push_back(code);
    }
    return codes;
}

std::string FlashTest::message(MessageId id) { return catalogueLines(id); }

// Formats the catalogue's error-code line with both numbers and breaks it into terminal lines, so
// tests compare against the text the program prints.
std::string FlashTest::errorLine(std::uint32_t result, std::uint32_t lastError) {
    char16_t format[messageBufferSize];
    char16_t line[messageBufferSize];
    loadMessage(msg::errorCodeLine, format, messageBufferSize);
    formatMessageText(line, messageBufferSize, format, result, lastError);
    return terminalLines(line);
}

std::vector<std::uint8_t> FlashTest::shippedImage() {
    const ResourceBytes image = firmwareImageResource();
    return std::vector<std::uint8_t>(image.data, image.data + image.length);
}

// Counts matches that do not overlap: the search restarts after each match, so "aa" is found twice
// in "aaaa".
std::size_t occurrences(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++count;
    return count;
}
