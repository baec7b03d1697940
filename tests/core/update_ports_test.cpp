// The update through its two small ports alone: the questions it asks and when, the progress
// it tells, and that it touches no window on the way. The dialog's boxes and progress window
// over the same ports are the dialog's own tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/unit_identity.h"
#include "tests/core/support/core_fixture.h"
#include "tests/core/support/update_figures.h"
#include "update/update_procedure.h"

namespace {

// Answers from a script and notes each question in the timeline; a hook runs while the first
// question is open, as a device notice would arrive under a box.
class ScriptedQuestions final : public UpdateQuestions {
public:
    // The timeline is held by reference; in the fixture it is window.calls, which the base fixture
    // constructs before these members.
    explicit ScriptedQuestions(std::vector<std::string>& timeline) : timeline_(timeline) {}
    bool confirmUpdate() override {
        timeline_.push_back("ask update");
        // The hook runs before the answer is returned, so a removal under the box has already
        // happened when the update reads the answer.
        if (whileAsked) whileAsked();
        return answerUpdate;
    }
    bool confirmOverNewerFirmware() override {
        timeline_.push_back("ask over-newer");
        return answerOverNewer;
    }

    bool answerUpdate = true;
    bool answerOverNewer = true;
    std::function<void()> whileAsked;

private:
    std::vector<std::string>& timeline_;
};

// Notes what it is told in the timeline: "begin 491", "block 1 0", ..., "end".
class NotedProgress final : public UpdateProgress {
public:
    explicit NotedProgress(std::vector<std::string>& timeline) : timeline_(timeline) {}
    // The total is noted with the word, e.g. "begin 491" for the shipped image.
    void begin(std::uint32_t blocksTotal) override { timeline_.push_back("begin " + std::to_string(blocksTotal)); }
    void blockSent(std::uint32_t blocksSent, int percent) override {
        timeline_.push_back("block " + std::to_string(blocksSent) + " " + std::to_string(percent));
    }
    void end() override {
        timeline_.push_back("end");
        // Called after "end" is noted, so a test can act at the very moment the progress closes.
        if (atEnd) atEnd();
    }

    std::function<void()> atEnd;

private:
    std::vector<std::string>& timeline_;
};

class UpdatePortsTest : public CoreTest {
protected:
    std::vector<std::string> linesStartingWith(const std::string& prefix) const {
        std::vector<std::string> lines;
        // rfind from position 0 only matches at the start, so this is a starts-with test.
        for (const std::string& call : window.calls)
            if (call.rfind(prefix, 0) == 0) lines.push_back(call);
        return lines;
    }

    // Every line of the timeline that is not a request, a pause, a question or a progress
    // report: a call made to the window.
    std::vector<std::string> windowCalls() const {
        std::vector<std::string> calls;
        for (const std::string& call : window.calls) {
            bool ours = false;
            // "end" has no trailing space because that line is exactly "end"; anything matching
            // none of these prefixes came from the window.
            for (const char* prefix : {"send ", "pause ", "ask ", "begin ", "block ", "end"})
                ours = ours || call.rfind(prefix, 0) == 0;
            if (!ours) calls.push_back(call);
        }
        return calls;
    }

    // Both ports write into window.calls, so questions, progress reports, sent commands and pauses
    // interleave in one ordered timeline.
    ScriptedQuestions questions{window.calls};
    NotedProgress progress{window.calls};
};

TEST_F(UpdatePortsTest, ASuccessTellsEveryBlockAndTouchesNoWindow) {
    SimInterface& unit = openReadyUnit();
    const std::uint32_t length = shippedImageLength();
    // Runs the update with the scripted questions and noted progress as its two ports.
    const UpdateOutcome outcome = runUpdate(questions, progress);

    EXPECT_EQ(outcome.result, UpdateResult::succeeded);
    // No window call at all: the ports alone carry every question and every progress report.
    EXPECT_EQ(windowCalls(), std::vector<std::string>{});
    EXPECT_EQ(linesStartingWith("ask "), std::vector<std::string>{"ask update"});
    const std::uint32_t blocks = blocksFor(length);
    // The prefix "b" takes both "begin" and "block" lines; a "box" line would match too, but the
    // window-call check above has already ruled those out.
    const std::vector<std::string> told = linesStartingWith("b");
    // One begin and one report per block: 492 lines for 491 blocks.
    ASSERT_EQ(told.size(), blocks + 1);
    EXPECT_EQ(told[0], "begin " + std::to_string(blocks));
    for (std::uint32_t block = 1; block <= blocks; ++block)
        ASSERT_EQ(told[block], "block " + std::to_string(block) + " " + std::to_string(progressAfter(block, length)));
    EXPECT_EQ(linesStartingWith("end"), std::vector<std::string>{"end"});
    // The progress begins after the write address, and only the closing steps follow its end.
    const auto at = [this](const std::string& line) {
        // The index of the first line equal to the given one, or the timeline's size when it is
        // absent.
        return std::find(window.calls.begin(), window.calls.end(), line) - window.calls.begin();
    };
    // The progress begins only after "send 1f" has gone.
    EXPECT_LT(at("send 1f"), at("begin " + std::to_string(blocks)));
    std::vector<std::string> sentAfterEnd;
    // Scans from the "end" line onward and keeps only the requests sent after it.
    for (auto call = window.calls.begin() + at("end"); call != window.calls.end(); ++call)
        if (call->rfind("send ", 0) == 0) sentAfterEnd.push_back(*call);
    EXPECT_EQ(sentAfterEnd, (std::vector<std::string>{"send 20", "send 0b"}));
    // The connection's record already holds the version just written.
    EXPECT_EQ(escFirmwareVersion(unitConnection), 0x0200) << "the record holds the new version";
    EXPECT_EQ(unit.simUnit().writtenImage().size(), length);
}

TEST_F(UpdatePortsTest, TheSecondQuestionOnlyOverTheSameOrANewerFirmware) {
    // The second question is asked only when the installed firmware is the same as the image or
    // newer; an answer for a question never asked has no effect, as the "older, confirmed" row
    // shows with its unused false.
    const struct {
        const char* name;
        std::uint16_t installed;
        bool answerUpdate;
        bool answerOverNewer;
        std::vector<std::string> asked;
        UpdateResult result;
    } cases[] = {
        {"older, confirmed", 0x0105, true, false, {"ask update"}, UpdateResult::succeeded},
        {"older, declined", 0x0105, false, true, {"ask update"}, UpdateResult::notConfirmed},
        {"same, declined at the warning",
         0x0200,
         true,
         false,
         {"ask update", "ask over-newer"},
         UpdateResult::notConfirmed},
        {"newer, confirmed twice", 0x0301, true, true, {"ask update", "ask over-newer"}, UpdateResult::succeeded},
        {"declined first, never warned", 0x0301, false, true, {"ask update"}, UpdateResult::notConfirmed},
        {"no firmware", noFirmwareVersion, true, false, {"ask update"}, UpdateResult::succeeded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaseTransport stage(transport, window.calls);
        SimUnitConfig config;
        config.escFirmwareVersion = c.installed;
        SimInterface& unit = openReadyUnit(stage, config);
        // Writes made while opening the unit are taken as the baseline, so a declined update must
        // add none.
        const std::uint32_t writesBefore = unit.writes;
        questions.answerUpdate = c.answerUpdate;
        questions.answerOverNewer = c.answerOverNewer;

        const UpdateOutcome outcome = runUpdate(questions, progress);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(linesStartingWith("ask "), c.asked);
        if (c.result == UpdateResult::notConfirmed) {
            EXPECT_EQ(unit.writes, writesBefore) << "nothing was sent";
            EXPECT_TRUE(linesStartingWith("begin").empty());
            EXPECT_TRUE(unitIsOpen(unitConnection));
        }
        EXPECT_EQ(windowCalls(), std::vector<std::string>{});
        // Empties the timeline so the next case's question and window checks see only that case's
        // lines.
        window.clearRecord();
    }
}

TEST_F(UpdatePortsTest, ARemovalWhileAskedEmptiesTheRecordAndTheLockStepFailsWithoutErrorLine) {
    SimUnitConfig config;
    config.escFirmwareVersion = 0x0200;  // would be warned about, were the record still full
    openReadyUnit(config);
    // Unplugs and reports the removal while the first question is open, before any command is
    // sent.
    questions.whileAsked = [this] {
        sim.unplug(unitPath);
        remove();
    };
    const UpdateOutcome outcome = runUpdate(questions, progress);

    EXPECT_EQ(linesStartingWith("ask "), std::vector<std::string>{"ask update"});
    EXPECT_EQ(outcome.result, UpdateResult::failed);
    EXPECT_EQ(outcome.failedStep, UpdateStep::lock);
    // The lock step fails with the no-unit result rather than a transport error, since nothing was
    // written.
    EXPECT_EQ(outcome.commandResult, resultNoUnit);
    EXPECT_FALSE(outcome.errorLineShown);
    EXPECT_TRUE(outcome.unitRemoved);
    EXPECT_TRUE(linesStartingWith("begin").empty());
    EXPECT_TRUE(linesStartingWith("send ").empty()) << "nothing reached the unit";
}

TEST_F(UpdatePortsTest, AFailedBlockKeepsTheLastErrorReadBeforeTheProgressEnds) {
    SimInterface& unit = openReadyUnit();
    // A lost reply at block 3 leaves blocks 1 and 2 accepted, hence two sent and two block
    // reports.
    SimFault fault = SimFault::atBlock(SimFaultKind::readFails, 3);
    fault.errorCode = 1234;
    unit.simUnit().addFault(fault);
    // Whatever the front end does at the end leaves an error of its own behind.
    progress.atEnd = [this] { primeLastError(); };

    const UpdateOutcome outcome = runUpdate(questions, progress);
    EXPECT_EQ(outcome.failedStep, UpdateStep::writeBlock);
    EXPECT_EQ(outcome.commandResult, resultReadFailed);
    // 1234 survives because the outcome's last error is taken before the progress ends, before the
    // hook primes an error of its own.
    EXPECT_EQ(outcome.lastError, 1234u);
    EXPECT_EQ(outcome.blocksSent, 2u);
    EXPECT_EQ(linesStartingWith("end"), std::vector<std::string>{"end"});
    EXPECT_EQ(linesStartingWith("block ").size(), 2u);
    // The failure empties the connection's record before the update returns.
    EXPECT_FALSE(unitIsOpen(unitConnection)) << "the record is empty by the time the outcome is shown";
    EXPECT_EQ(windowCalls(), std::vector<std::string>{});
}

}  // namespace
