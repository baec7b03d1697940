// --json: standard output holds one JSON object per line and nothing else, each event with its
// schema and kind; the keys are the same in every language; nothing is ever asked, so without
// --yes nothing is sent and the run ends with status 8.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/json_object.h"
#include "link/commands.h"
#include "tests/terminal/support/flash_fixture.h"
#include "ui/terminal/exit_status.h"

namespace {

struct Event {
    std::string kind;
    JsonFields fields;
};

// Every line of the output as an event; a line that is not one fails the test.
std::vector<Event> eventsIn(const std::string& out) {
    std::vector<Event> events;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto fields = readFlatJsonObject(line);
        EXPECT_TRUE(fields.has_value()) << "not a JSON object: " << line;
        if (!fields) continue;
        EXPECT_EQ(jsonNumber(*fields, "schema"), 1) << line;
        events.push_back({jsonString(*fields, "event"), *fields});
    }
    EXPECT_TRUE(out.empty() || out.back() == '\n') << "the last object is not a whole line";
    return events;
}

std::vector<Event> ofKind(const std::vector<Event>& events, const std::string& kind) {
    std::vector<Event> chosen;
    for (const Event& event : events) {
        if (event.kind == kind) chosen.push_back(event);
    }
    return chosen;
}

// The keys of each kind of event, in the order they came.
std::vector<std::string> keysByKind(const std::vector<Event>& events) {
    std::vector<std::string> keys;
    for (const Event& event : events) {
        std::string line = event.kind + ":";
        for (const auto& [key, value] : event.fields) line += " " + key;
        keys.push_back(line);
    }
    return keys;
}

TEST_F(FlashTest, JsonCarriesTheUnitTheProgressTheResultAndTheEnd) {
    addUnit();
    EXPECT_EQ(run({"--json", "--yes"}), flashExit::updated);
    const std::vector<Event> events = eventsIn(out());
    ASSERT_FALSE(events.empty());

    const std::vector<Event> units = ofKind(events, "unit");
    ASSERT_FALSE(units.empty());
    EXPECT_EQ(jsonString(units.front().fields, "node"), "/dev/hidraw-unit-0");
    EXPECT_EQ(jsonString(units.front().fields, "model"), "TUNE-CUBE");
    EXPECT_EQ(jsonString(units.front().fields, "esc-before"), "1.5");
    EXPECT_EQ(jsonString(units.front().fields, "state"), "ready");

    const std::vector<Event> progress = ofKind(events, "progress");
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(jsonNumber(progress.front().fields, "percent"), 0);
    EXPECT_EQ(jsonNumber(progress.back().fields, "percent"), 100);
    EXPECT_EQ(jsonNumber(progress.back().fields, "blocks"), 491);
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_GT(jsonNumber(progress[i].fields, "percent"), jsonNumber(progress[i - 1].fields, "percent"))
            << "at most one event per percent";

    const std::vector<Event> results = ofKind(events, "result");
    ASSERT_EQ(results.size(), 1u);
    const JsonFields& result = results.front().fields;
    EXPECT_EQ(jsonString(result, "result"), "ok");
    EXPECT_EQ(jsonString(result, "blocks"), "491/491");
    EXPECT_EQ(jsonString(result, "program"), "miralo60-flash");
    EXPECT_EQ(result.at("duration-ms").kind, JsonValue::Kind::number);
    EXPECT_EQ(result.at("removed").kind, JsonValue::Kind::boolean);
    EXPECT_EQ(result.at("serial").kind, JsonValue::Kind::null) << "a unit that tells no serial";

    ASSERT_EQ(events.back().kind, "end") << "the end comes last";
    EXPECT_EQ(ofKind(events, "end").size(), 1u);
    EXPECT_EQ(jsonNumber(events.back().fields, "status"), flashExit::updated);
    EXPECT_EQ(jsonNumber(events.back().fields, "updated"), 1);
    EXPECT_EQ(jsonNumber(events.back().fields, "units"), 1);
    // The human text stays on the error stream.
    EXPECT_NE(err().find("blocks"), std::string::npos) << err();
}

TEST_F(FlashTest, JsonKeysAreTheSameInEveryLanguage) {
    std::vector<std::string> keys[2];
    const char* languages[] = {"en", "de"};
    for (int i = 0; i < 2; ++i) {
        newStage();
        SimInterface& unit = addUnit();
        // A failure too, so that the error key is compared as well.
        unit.simUnit().addFault(SimFault::errorAt(command::setWriteAddress, 0xDEADBEEF));
        const std::size_t before = out().size();
        EXPECT_EQ(run({"--json", "--yes", "--lang", languages[i]}), flashExit::updateFailed);
        keys[i] = keysByKind(eventsIn(out().substr(before)));
    }
    EXPECT_FALSE(keys[0].empty());
    EXPECT_EQ(keys[0], keys[1]);
}

// A terminal that could answer is not asked: a script that did not say --yes gets nothing sent.
TEST_F(FlashTest, JsonAsksNothingAndWithoutYesSendsNothing) {
    interactive = true;
    errIsTerminal = true;
    addUnit();
    EXPECT_EQ(run({"--json"}), flashExit::notConfirmed);
    EXPECT_TRUE(updateCommandsSent().empty());
    EXPECT_EQ(err().find("[y/N]"), std::string::npos) << err();
    const std::vector<Event> events = eventsIn(out());
    EXPECT_TRUE(ofKind(events, "result").empty());
    EXPECT_TRUE(ofKind(events, "progress").empty());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, "end");
    EXPECT_EQ(jsonNumber(events.back().fields, "status"), flashExit::notConfirmed);
    EXPECT_EQ(jsonNumber(events.back().fields, "not-ready"), 1);
}

TEST_F(FlashTest, JsonWithoutAUnitEndsWithItsStatusAndNoUnit) {
    EXPECT_EQ(run({"--json", "--yes"}), flashExit::noUnit);
    const std::vector<Event> events = eventsIn(out());
    ASSERT_EQ(events.size(), 1u) << out();
    EXPECT_EQ(events.front().kind, "end");
    EXPECT_EQ(jsonNumber(events.front().fields, "status"), flashExit::noUnit);
    EXPECT_EQ(jsonNumber(events.front().fields, "units"), 0);
}

}  // namespace
