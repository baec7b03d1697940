/*
 * Runs the flashing bench. It surveys the programming units the options choose and starts one
 * worker process per ready unit: this same program with --device and --worker. It then multiplexes
 * the workers' event and text streams with poll. Progress events update each running unit's line;
 * result events are echoed or summarised; a worker that ends without a result is judged by its
 * exit status and its own end event. With --repeat, newly plugged units are taken as device events
 * arrive. At the end a table is printed, and the exit status comes from the tally of the units'
 * phases.
 */
#include "ui/terminal/bench/bench_run.h"

#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/device_text.h"
#include "base/json_object.h"
#include "base/utf_text.h"
#include "link/device_table.h"
#include "resources/language.h"
#include "ui/terminal/bench/bench_screen.h"
#include "ui/terminal/bench/bench_status.h"
#include "ui/terminal/bench/bench_worker.h"
#include "ui/terminal/bench/result_line.h"
#include "ui/terminal/exit_status.h"
#include "ui/terminal/interruption.h"
#include "ui/terminal/json_events.h"
#include "ui/terminal/progress_bar.h"
#include "ui/terminal/terminal_texts.h"
#include "ui/unit_survey.h"
#include "update/firmware_image.h"
#include "update/history/history_file.h"
#include "update/history/history_line.h"
#include "update/image_streaming.h"
#include "version.h"

namespace {

// The name written into history lines and result events, and the fallback path when /proc/self/exe
// cannot be read.
constexpr char programName[] = "miralo60-flash";
// How often the lines of running units are drawn anew, for their time left.
constexpr int redrawMs = 250;

// leftAlone also covers units that were never started: units not ready, named units not found, and
// units whose worker could not start.
enum class Phase { leftAlone, running, updated, failed, cancelled };

struct BenchUnit {
    SeenUnit seen;
    // Used by the tally for the first unit left alone; for example, a unit surveyed in the wrong
    // mode gives wrongUnitMode.
    int statusAlone = flashExit::noUnit;  // the status one unit alone in this state gives
    Phase phase = Phase::leftAlone;
    std::unique_ptr<BenchWorker> worker;
    std::optional<JsonFields> result;
    std::optional<SteadyTime> startedAt;
    // The worker's last progress, and when it came.
    bool sending = false;
    int percent = 0;
    std::uint32_t blocksSent = 0;
    std::uint32_t blocksTotal = 0;
    std::uint32_t msLeft = 0;
    SteadyTime progressAt{};
    // Handed to the screen and read back on each redraw; -1 before the first.
    int lastTenthShown = -1;
    std::string workerState;  // the state a worker found, where it found the unit not ready
    int workerStatus = 0;
};

// Maps a survey state to the exit status that one unit alone in that state would give. noAnswer
// and notOpened fall through to noUnit.
int statusAloneFor(SurveyedState state) {
    switch (state) {
        case SurveyedState::ready:
            return flashExit::updated;
        case SurveyedState::noUpdatableEsc:
            return flashExit::noUpdatableEsc;
        case SurveyedState::wrongMode:
            return flashExit::wrongUnitMode;
        case SurveyedState::incompatibleEsc:
            return flashExit::incompatibleEsc;
        case SurveyedState::inUse:
            return flashExit::unitInUse;
        case SurveyedState::notPermitted:
            return flashExit::unitNotPermitted;
        case SurveyedState::noAnswer:
        case SurveyedState::notOpened:
            break;
    }
    return flashExit::noUnit;
}

// Maps a state name, from the survey or from a worker's unit event, to its text. An unknown name
// reads as no answer.
TerminalText stateText(const std::string& state) {
    const struct {
        const char* name;
        TerminalText text;
    } states[] = {
        {"ready", TerminalText::unitStateReady},
        {"no-esc", TerminalText::unitStateNoEsc},
        {"wrong-mode", TerminalText::unitStateWrongMode},
        {"incompatible", TerminalText::unitStateIncompatibleEsc},
        {"no-answer", TerminalText::unitStateNoAnswer},
        {"in-use", TerminalText::unitStateInUse},
        {"not-permitted", TerminalText::unitStateNotPermitted},
        {"not-opened", TerminalText::unitStateNotOpened},
        {"no-unit", TerminalText::benchNoUnit},
    };
    for (const auto& known : states) {
        if (state == known.name) return known.text;
    }
    return TerminalText::unitStateNoAnswer;
}

// Workers are started from this very executable. readlink adds no terminating null, so the string
// is built from the returned length.
std::string programPath() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return programName;
    return std::string(path, static_cast<std::size_t>(length));
}

// 0 when standard error is not a terminal or its size cannot be read.
std::size_t terminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

// How a worker ended, for the user: "SIGKILL", "status 70".
std::string workerEndText(const WorkerEnd& end) {
    if (end.exited) return "status " + std::to_string(end.status);
    // sigabbrev_np gives the name without "SIG", so signal 9 yields "SIGKILL". A number it does
    // not know yields, for example, "signal 99".
    const char* name = ::sigabbrev_np(end.status);
    return name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(end.status);
}

class Bench {
public:
    // The screen gets a column width only when standard error is a terminal.
    Bench(const FlashOptions& options, Console& console, FlashSystem& system)
        : options_(options),
          console_(console),
          system_(system),
          screen_(console.err, console.errIsTerminal, console.errIsTerminal ? terminalColumns() : 0),
          program_(programPath()) {}

    // The run, and with --json its end event, on every way it ends.
    int run();

private:
    int runUnits();
    // The units plugged in now that the options choose and that are not in hand already,
    // surveyed; with the units named but not found, the first time.
    void takeUnits(bool first);
    void reportUnit(const BenchUnit& unit);
    void startWorker(BenchUnit& unit);
    // Waits for the workers' output, a signal and (with --repeat) device events; false once
    // the run is over.
    bool serve();
    void readWorker(BenchUnit& unit);
    void takeEvent(BenchUnit& unit, const std::string& line);
    void workerEnded(BenchUnit& unit);
    // A worker that ended without a result while it may have sent: its unit's update failed.
    void giveLostResult(BenchUnit& unit, const WorkerEnd& end);
    void writeResult(BenchUnit& unit, const std::string& json);
    void onSignal();
    bool anyRunning() const;
    void redraw();
    std::string nameOf(const BenchUnit& unit) const;
    std::string serialOf(const BenchUnit& unit) const;
    void printTable();
    BenchTally tally() const;

    const FlashOptions& options_;
    Console& console_;
    FlashSystem& system_;
    BenchScreen screen_;
    std::string program_;
    // Held through unique_ptr because serve keeps raw pointers to units while takeUnits may grow
    // the vector in the same pass.
    std::vector<std::unique_ptr<BenchUnit>> units_;
    // The nodes plugged in that have been taken since their plug (--repeat: once per plug).
    std::set<std::string> taken_;
    // Set by the first noted signal. From then on the wake descriptor is not polled and --repeat
    // takes no new units.
    bool signalled_ = false;
    // The waiting notice is said once per idle stretch; new device events clear this again.
    bool waitingAnnounced_ = false;
    // Set when a worker starts or ends, to force a redraw on the next pass whatever the time.
    bool linesChanged_ = false;
    SteadyTime lastDrawn_{};
};

// A unit is named by its USB port when the port is known, otherwise by its node.
std::string Bench::nameOf(const BenchUnit& unit) const {
    return unit.seen.usb.port.empty() ? deviceTextForTerminal(unit.seen.node)
                                      : deviceTextForTerminal(unit.seen.usb.port);
}

std::string Bench::serialOf(const BenchUnit& unit) const {
    return unit.seen.usb.serial.empty() ? "-" : deviceTextForTerminal(unit.seen.usb.serial);
}

void Bench::takeUnits(bool first) {
    std::vector<SurveyedUnit> found = findProgrammingUnits(hidTransport());
    std::vector<SurveyedUnit> chosen;
    std::set<std::string> present;
    for (SurveyedUnit& unit : found) {
        const std::string node = printableUtf8(unit.path);
        present.insert(node);
        const bool wanted =
            options_.all ||
            std::find(options_.devices.begin(), options_.devices.end(), node) != options_.devices.end() ||
            (!unit.usb.port.empty() &&
             std::find(options_.ports.begin(), options_.ports.end(), unit.usb.port) != options_.ports.end());
        // A node already taken is skipped, so one plug yields one unit even across several device
        // events.
        if (wanted && taken_.count(node) == 0) chosen.push_back(std::move(unit));
    }
    // A node that went is taken again when it comes back.
    for (auto it = taken_.begin(); it != taken_.end();) it = present.count(*it) == 0 ? taken_.erase(it) : std::next(it);

    // Only the chosen units are surveyed. Each becomes one entry of units_, and its node is
    // recorded in taken_.
    surveyUnits(hidTransport(), chosen);
    for (const SurveyedUnit& surveyed : chosen) {
        auto unit = std::make_unique<BenchUnit>();
        unit->seen = seenUnitOf(surveyed);
        unit->statusAlone = statusAloneFor(surveyed.state);
        taken_.insert(unit->seen.node);
        units_.push_back(std::move(unit));
    }
    if (first) {
        // Units named on the command line that are not there are reported as such.
        const auto missing = [&](const std::string& node, const std::string& port) {
            auto unit = std::make_unique<BenchUnit>();
            unit->seen.node = node;
            unit->seen.usb.port = port;
            unit->seen.state = "no-unit";
            units_.push_back(std::move(unit));
        };
        for (const std::string& node : options_.devices) {
            // A named node that is not present becomes a no-unit entry.
            if (present.count(node) == 0) missing(node, "");
        }
        // A port counts as found if any unit in units_, including those just surveyed, sits on it.
        // With --repeat a named port may still get its unit later, so it is not reported missing.
        for (const std::string& port : options_.ports) {
            const bool there = std::any_of(units_.begin(), units_.end(),
                                           [&](const auto& unit) { return unit->seen.usb.port == port; });
            if (!there && !options_.repeat) missing("", port);
        }
    }
}

void Bench::reportUnit(const BenchUnit& unit) {
    if (options_.json) {
        console_.out << unitEventJson(unit.seen) << "\n";
        console_.out.flush();
    }
    // Said on the screen even with --json, where the unit event also goes to standard output.
    screen_.say(terminalText(stateText(unit.seen.state)), nameOf(unit) + "  " + serialOf(unit));
}

// The worker updates one device, answers yes by itself, speaks the bench's language, and gets
// --force passed on.
void Bench::startWorker(BenchUnit& unit) {
    std::vector<std::string> arguments = {
        "--device", unit.seen.node, "--worker", "--yes", "--lang", currentLanguage() == Language::German ? "de" : "en"};
    if (options_.force) arguments.emplace_back("--force");
    std::string whyNot;
    unit.worker = BenchWorker::start(program_, arguments, whyNot);
    // A worker that cannot start leaves its unit alone with updateFailed as its status, which the
    // tally then reports.
    if (!unit.worker) {
        screen_.say(formatTerminalText(TerminalText::benchWorkerNotStarted, whyNot), nameOf(unit));
        unit.phase = Phase::leftAlone;
        unit.statusAlone = flashExit::updateFailed;
        return;
    }
    unit.phase = Phase::running;
    unit.startedAt = system_.timer.now();
    linesChanged_ = true;
}

// All event lines are handled before the end check, so a result written just before the streams
// closed still counts.
void Bench::readWorker(BenchUnit& unit) {
    std::vector<std::string> lines;
    unit.worker->readEvents(lines);
    unit.worker->readText();
    for (const std::string& line : lines) takeEvent(unit, line);
    if (unit.worker->streamsEnded()) workerEnded(unit);
}

void Bench::takeEvent(BenchUnit& unit, const std::string& line) {
    const std::optional<JsonFields> event = readFlatJsonObject(line);
    // Lines that are not a flat JSON object, or that carry another schema, are ignored.
    if (!event || jsonNumber(*event, "schema", 0) != jsonSchema) return;
    const std::string kind = jsonString(*event, "event");
    if (kind == "progress") {
        unit.sending = true;
        // Worker values are clamped: the percent to 0..100, and the counts and time left to at
        // least 0. A percent of 130 shows as 100.
        unit.percent = static_cast<int>(std::clamp<std::int64_t>(jsonNumber(*event, "percent"), 0, 100));
        unit.blocksSent = static_cast<std::uint32_t>(std::max<std::int64_t>(0, jsonNumber(*event, "blocks")));
        unit.blocksTotal = static_cast<std::uint32_t>(std::max<std::int64_t>(0, jsonNumber(*event, "blocks-total")));
        unit.msLeft = static_cast<std::uint32_t>(std::max<std::int64_t>(0, jsonNumber(*event, "ms-left")));
        unit.progressAt = system_.timer.now();
        if (options_.json) {
            console_.out << line << "\n";
            console_.out.flush();
        }
    } else if (kind == "result") {
        // writeResult parses the line again, stores the result and ends the sending state.
        unit.result = event;
        writeResult(unit, line);
    } else if (kind == "unit") {
        const std::string state = jsonString(*event, "state");
        // The unit as the worker found it, where that is news: no longer ready, say.
        if (state != "ready" && state != unit.workerState) {
            unit.workerState = state;
            if (options_.json) {
                console_.out << line << "\n";
                console_.out.flush();
            }
        }
    } else if (kind == "end") {
        // The status the worker reported itself; workerEnded compares it with the process's exit
        // status.
        unit.workerStatus = static_cast<int>(jsonNumber(*event, "status"));
    }
}

void Bench::writeResult(BenchUnit& unit, const std::string& json) {
    const std::optional<JsonFields> result = readFlatJsonObject(json);
    if (!result) return;
    unit.result = result;
    unit.sending = false;
    if (options_.json) {
        console_.out << json << "\n";
    } else if (const std::optional<std::string> line = summaryLineOfResult(*result, unit.seen.usb)) {
        console_.out << *line << "\n";
    }
    console_.out.flush();
}

// Judged in this order. A result decides updated or failed. Otherwise, an exit in the signal range
// that matches the worker's own end event is a cancel. Otherwise, a matching end with any status
// but updateFailed means the unit was not ready. Anything else is a lost worker, and a failed
// result is written for it.
void Bench::workerEnded(BenchUnit& unit) {
    // Reaps the process; reached only once both of its streams have ended.
    const WorkerEnd end = unit.worker->wait();
    const std::string text = unit.worker->takeText();
    unit.worker.reset();
    unit.sending = false;
    linesChanged_ = true;
    if (unit.result) {
        const bool ok = jsonString(*unit.result, "result") == "ok";
        unit.phase = ok ? Phase::updated : Phase::failed;
        if (!ok) screen_.say(text, nameOf(unit));
        screen_.say(terminalText(ok ? TerminalText::benchResultUpdated : TerminalText::benchResultFailed),
                    nameOf(unit) + "  " + serialOf(unit));
        return;
    }
    // Exit statuses from signalBase + 1 through signalBase + 64 count as ended by a signal; signal
    // 2 gives signalBase + 2.
    const bool cancelled = end.exited && end.status > flashExit::signalBase && end.status < flashExit::signalBase + 65;
    // The exit status is believed only when the worker's end event named that very status.
    const bool toldItsEnd = end.exited && unit.workerStatus == end.status;
    if (cancelled && toldItsEnd) {
        unit.phase = Phase::cancelled;
        screen_.say(text, nameOf(unit));
        return;
    }
    // A worker that told its end without an update found the unit not ready: left alone as
    // one unit alone would be.
    if (toldItsEnd && end.status != flashExit::updateFailed) {
        unit.phase = Phase::leftAlone;
        unit.statusAlone = end.status;
        if (!unit.workerState.empty()) unit.seen.state = unit.workerState;
        screen_.say(text, nameOf(unit));
        return;
    }
    screen_.say(text, nameOf(unit));
    giveLostResult(unit, end);
}

void Bench::giveLostResult(BenchUnit& unit, const WorkerEnd& end) {
    screen_.say(formatTerminalText(TerminalText::benchWorkerLost, workerEndText(end)), nameOf(unit));
    UpdateOutcome lost;
    lost.result = UpdateResult::failed;
    lost.failedStep = UpdateStep::workerLost;
    lost.unit = unit.seen.snapshot;
    lost.unit.usb = unit.seen.usb;
    lost.blocksSent = unit.blocksSent;
    // Without any progress, the block total is computed from the length of the bundled image.
    lost.blocksTotal = unit.blocksTotal != 0 ? unit.blocksTotal : imageBlocks(loadFirmwareImage().length);
    lost.imageVersion = imageFirmwareVersion;
    if (unit.startedAt) {
        // The duration runs from the worker's start to now, clamped at 0.
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(system_.timer.now() - *unit.startedAt);
        lost.durationMs = static_cast<std::uint32_t>(std::max<std::int64_t>(0, took.count()));
    }
    const std::time_t now = std::time(nullptr);
    // The history keeps it as every update: the worker could not write its line.
    (void)appendHistoryLine(system_.historyFile, historyLine(lost, programName, miraloVersion, now));
    writeResult(unit, resultEventJson(unit.seen.node, lost, programName, now));
    unit.phase = Phase::failed;
}

bool Bench::anyRunning() const {
    return std::any_of(units_.begin(), units_.end(), [](const auto& unit) { return unit->phase == Phase::running; });
}

void Bench::onSignal() {
    // Handled once per bench; later calls return at once.
    if (signalled_) return;
    signalled_ = true;
    const int signalNumber = interruptionSignal();
    // A worker takes the signal as one unit alone takes it: before its first command it cancels,
    // once it sends it goes on to the end. A terminal's Ctrl-C has reached it already.
    for (const auto& unit : units_) {
        if (unit->worker) unit->worker->signal(signalNumber);
    }
    const SteadyTime now = system_.timer.now();
    for (const auto& unit : units_) {
        if (unit->phase != Phase::running || !unit->sending) continue;
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - unit->progressAt).count();
        const std::uint32_t left = unit->msLeft > since ? unit->msLeft - static_cast<std::uint32_t>(since) : 0;
        // The time left is the last estimate less the time since it came. For example, 9000 ms
        // reported 2500 ms ago leaves 6500 ms, and (6500 + 500) / 1000 says 7 seconds. The figure
        // is never below 1.
        screen_.say(formatTerminalText(TerminalText::mustNotInterrupt, std::max<std::uint32_t>(1, (left + 500) / 1000)),
                    nameOf(*unit));
    }
}

// Only running units are drawn. Each line carries its unit's lastTenthShown in and back out, in
// the order of units_.
void Bench::redraw() {
    std::vector<BenchLine> lines;
    const SteadyTime now = system_.timer.now();
    for (const auto& unit : units_) {
        if (unit->phase != Phase::running) continue;
        BenchLine line;
        line.name = nameOf(*unit);
        line.serial = serialOf(*unit);
        line.sending = unit->sending;
        line.state = terminalText(unit->sending ? TerminalText::benchSending : TerminalText::unitStateReady);
        line.percent = unit->percent;
        line.blocksSent = unit->blocksSent;
        line.blocksTotal = unit->blocksTotal;
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - unit->progressAt).count();
        line.msLeft = unit->msLeft > since ? unit->msLeft - static_cast<std::uint32_t>(since) : 0;
        line.lastTenthShown = unit->lastTenthShown;
        lines.push_back(line);
    }
    screen_.show(lines);
    std::size_t at = 0;
    for (const auto& unit : units_) {
        // lines was filled in this same order, so at walks it in step with the running units.
        if (unit->phase == Phase::running) unit->lastTenthShown = lines[at++].lastTenthShown;
    }
}

// Rebuilds the poll set on each pass. It holds both descriptors of each live worker, with owners
// sharing their indices, then the device events (with --repeat, until a signal) and the wake
// descriptor.
bool Bench::serve() {
    std::vector<pollfd> waiting;
    std::vector<BenchUnit*> owners;
    for (const auto& unit : units_) {
        if (!unit->worker) continue;
        for (int fd : {unit->worker->eventsDescriptor(), unit->worker->textDescriptor()}) {
            if (fd < 0) continue;
            waiting.push_back({fd, POLLIN, 0});
            owners.push_back(unit.get());
        }
    }
    const bool following = options_.repeat && !signalled_ && system_.events != nullptr;
    // The index of the device events entry; meaningful only when following.
    const std::size_t eventsAt = waiting.size();
    if (following) waiting.push_back({system_.events->descriptor(), POLLIN, 0});
    // A signal once taken stays noted, and its descriptor readable: it is not waited for again.
    if (!signalled_ && interruptionWakeDescriptor() >= 0) waiting.push_back({interruptionWakeDescriptor(), POLLIN, 0});

    // The timeout is the redraw period on a terminal and one second otherwise, so the time left
    // moves even when no worker writes.
    const int ready = ::poll(waiting.data(), waiting.size(), console_.errIsTerminal ? redrawMs : 1000);
    // A poll error other than EINTR ends the run.
    if (ready < 0 && errno != EINTR) return false;
    if (interruptionNoted()) onSignal();
    for (std::size_t i = 0; i < owners.size(); ++i) {
        // The worker is checked again because an earlier entry of the same unit may already have
        // ended it.
        if (waiting[i].revents != 0 && owners[i]->worker) readWorker(*owners[i]);
    }
    // A worker whose streams both ended between two polls is seen to as well.
    for (const auto& unit : units_) {
        if (unit->worker && unit->worker->streamsEnded()) workerEnded(*unit);
    }
    if (following && waiting[eventsAt].revents != 0) {
        std::vector<DeviceEvent> events;
        system_.events->take(events);
        if (!events.empty()) {
            const std::size_t before = units_.size();
            takeUnits(false);
            // The units that takeUnits appended are reported, and the ready ones started. The
            // survey runs only when events were actually taken.
            for (std::size_t i = before; i < units_.size(); ++i) {
                reportUnit(*units_[i]);
                if (units_[i]->seen.state == "ready") startWorker(*units_[i]);
            }
            waitingAnnounced_ = false;
        }
    }
    // A terminal far away (over SSH) is not flooded: the lines are drawn anew when a unit comes
    // or goes, and otherwise a few times a second.
    const SteadyTime now = system_.timer.now();
    // Without a terminal, every pass draws.
    if (linesChanged_ || !console_.errIsTerminal || now - lastDrawn_ >= std::chrono::milliseconds(redrawMs)) {
        redraw();
        lastDrawn_ = now;
        linesChanged_ = false;
    }
    // Running units keep the loop going. Without --repeat, or after a signal, the run then ends;
    // otherwise it goes on waiting.
    if (anyRunning()) return true;
    if (!options_.repeat || signalled_) return false;
    if (!waitingAnnounced_) {
        waitingAnnounced_ = true;
        screen_.say(terminalText(TerminalText::benchWaiting));
    }
    return true;
}

// Running units are counted as left alone, together with units never started.
BenchTally Bench::tally() const {
    BenchTally tally;
    tally.repeat = options_.repeat;
    tally.signal = signalled_ ? interruptionSignal() : 0;
    for (const auto& unit : units_) {
        switch (unit->phase) {
            case Phase::updated:
                ++tally.updated;
                break;
            case Phase::failed:
                ++tally.failed;
                break;
            case Phase::cancelled:
                ++tally.cancelled;
                break;
            case Phase::leftAlone:
            case Phase::running:
                ++tally.leftAlone;
                // The status of the first such unit in the order of units_.
                if (!tally.firstLeftAloneStatus) tally.firstLeftAloneStatus = unit->statusAlone;
                break;
        }
    }
    return tally;
}

void Bench::printTable() {
    if (units_.empty()) return;
    std::vector<std::string> heading;
    const std::string names = terminalText(TerminalText::benchTableHeading);
    // Splits the heading text at each '|': "Unit|Serial" gives two names. When no bar is left,
    // substr with npos takes the rest.
    for (std::size_t start = 0;;) {
        const std::size_t bar = names.find('|', start);
        heading.push_back(names.substr(start, bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<std::vector<std::string>> rows;
    for (const auto& unit : units_) {
        std::string escBefore = "-";
        // The ESC version before the update is shown only for an identified unit.
        if (unit->seen.identified) escBefore = escFirmwareText(unit->seen.snapshot.escFirmwareVersion);
        std::string result;
        std::string step = "-";
        std::string codes = "-";
        std::string time = "-";
        switch (unit->phase) {
            case Phase::updated:
                result = terminalText(TerminalText::benchResultUpdated);
                break;
            case Phase::failed:
                result = terminalText(TerminalText::benchResultFailed);
                break;
            case Phase::cancelled:
                result = terminalText(TerminalText::benchResultCancelled);
                break;
            case Phase::leftAlone:
            case Phase::running:
                result = terminalText(TerminalText::benchResultLeftAlone) + std::string(" (") +
                         terminalText(stateText(unit->seen.state)) + ")";
                break;
        }
        if (unit->result) {
            // The step is shown only for failures; codes and time appear for every unit with a
            // result.
            if (unit->phase == Phase::failed) step = deviceTextForTerminal(jsonString(*unit->result, "step", "-"));
            codes = deviceTextForTerminal(jsonString(*unit->result, "error", "-"));
            time = minutesAndSeconds(
                static_cast<std::uint32_t>(std::max<std::int64_t>(0, jsonNumber(*unit->result, "duration-ms"))));
        }
        rows.push_back({nameOf(*unit), serialOf(*unit), escBefore, result, step, codes, time});
    }
    // The screen is left before the table is written below it on standard error.
    screen_.leave();
    console_.err << "\n" << benchTable(heading, rows);
    console_.err.flush();
}

int Bench::run() {
    const int status = runUnits();
    if (options_.json) {
        const BenchTally counted = tally();
        RunCounts counts;
        counts.units = static_cast<int>(units_.size());
        counts.updated = counted.updated;
        counts.failed = counted.failed;
        // The end event counts cancelled units together with the not-ready ones.
        counts.notReady = counted.leftAlone + counted.cancelled;
        console_.out << endEventJson(counts, status) << "\n";
        console_.out.flush();
    }
    return status;
}

int Bench::runUnits() {
    takeUnits(true);
    for (const auto& unit : units_) reportUnit(*unit);
    const bool anyReady =
        std::any_of(units_.begin(), units_.end(), [](const auto& unit) { return unit->seen.state == "ready"; });
    // Without --yes, a bench with a ready unit, or with --repeat, stops before any worker starts.
    // Units that are not ready need no confirmation and go straight on to the table.
    if (!options_.yes && (anyReady || options_.repeat)) {
        // Nothing is asked of a bench: it updates with --yes or not at all.
        screen_.say(terminalText(TerminalText::benchNeedsYes));
        return flashExit::notConfirmed;
    }
    // A signal noted during the survey cancels before any worker starts.
    if (interruptionNoted()) {
        console_.err << terminalText(TerminalText::cancelled) << "\n";
        return flashExit::signalBase + interruptionSignal();
    }
    for (const auto& unit : units_) {
        if (unit->seen.state == "ready") startWorker(*unit);
    }
    // serve does all the work of a pass and returns false once the run is over.
    while (serve()) {
    }
    printTable();
    return benchExitStatus(tally());
}

}  // namespace

// One Bench per call; its run also writes the --json end event.
int runBench(const FlashOptions& options, Console& console, FlashSystem& system) {
    Bench bench(options, console, system);
    return bench.run();
}
