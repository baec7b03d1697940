/*
 * Two ways of reporting a run on standard output behind the one RunReport interface. The
 * summary-line report writes one line per ended update and ignores every other event. The JSON
 * report writes every event as one flushed line and also counts for the end event: the last state
 * of each node seen, the nodes whose update ended, and the successes and failures. runEnded
 * derives the unit and not-ready counts from those sets.
 */
#include "ui/terminal/run_report.h"

#include <set>

#include "ui/terminal/json_events.h"
#include "ui/terminal/summary_line.h"

namespace {

class SummaryLineReport final : public RunReport {
public:
    explicit SummaryLineReport(std::ostream& out) : out_(out) {}
    void unitSeen(const SeenUnit&) override {}
    void progress(const UnitProgress&) override {}
    void updateEnded(const std::string&, const UpdateOutcome& outcome, std::time_t finished) override {
        out_ << summaryLine(outcome, finished) << "\n";
        out_.flush();
    }
    void runEnded(int) override {}

private:
    std::ostream& out_;
};

class JsonReport final : public RunReport {
public:
    JsonReport(std::ostream& out, std::string program) : out_(out), program_(std::move(program)) {}

    void unitSeen(const SeenUnit& unit) override {
        // Keyed by node, so a unit seen again is counted once and keeps its latest state.
        lastState_[unit.node] = unit.state;
        write(unitEventJson(unit));
    }
    void progress(const UnitProgress& progress) override { write(progressEventJson(progress)); }
    void updateEnded(const std::string& node, const UpdateOutcome& outcome, std::time_t finished) override {
        updatedNodes_.insert(node);
        // Results other than succeeded or failed add to neither count.
        if (outcome.result == UpdateResult::succeeded) ++counts_.updated;
        if (outcome.result == UpdateResult::failed) ++counts_.failed;
        write(resultEventJson(node, outcome, program_, finished));
    }
    void runEnded(int status) override {
        RunCounts counts = counts_;
        counts.units = static_cast<int>(lastState_.size());
        // A seen node without an updateEnded counts as not ready, while a node that ended an
        // update without being seen counts in neither units nor not-ready. For example, three seen
        // nodes with one updated give units 3 and not-ready 2.
        for (const auto& [node, state] : lastState_) counts.notReady += updatedNodes_.count(node) == 0 ? 1 : 0;
        write(endEventJson(counts, status));
    }

private:
    // Each event is flushed as it is written, so that a reader of a pipe receives it at once.
    void write(const std::string& line) {
        out_ << line << "\n";
        out_.flush();
    }

    std::ostream& out_;
    std::string program_;
    RunCounts counts_;
    std::map<std::string, std::string> lastState_;
    std::set<std::string> updatedNodes_;
};

}  // namespace

std::unique_ptr<RunReport> summaryLineReport(std::ostream& out) { return std::make_unique<SummaryLineReport>(out); }

std::unique_ptr<RunReport> jsonReport(std::ostream& out, std::string program) {
    return std::make_unique<JsonReport>(out, std::move(program));
}
