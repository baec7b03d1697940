// --wait and --repeat: units plugged in and pulled out on a script, as udev would tell them;
// one update per unit with a ready ESC, a summary line each, until Ctrl-C while none runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/core/support/update_figures.h"
#include "tests/terminal/support/flash_fixture.h"
#include "ui/terminal/demo/plug_script.h"
#include "ui/terminal/exit_status.h"
#include "ui/terminal/status_texts.h"
#include "ui/terminal/terminal_texts.h"

namespace {

constexpr char16_t firstPath[] = u"/dev/hidraw-bench0";
constexpr char16_t secondPath[] = u"/dev/hidraw-bench1";

// The script's steps at once, then a Ctrl-C when the program waits for more.
class ScriptThenSignal final : public DeviceEvents {
public:
    ScriptThenSignal(SimTransport& transport, std::vector<PlugStep> steps) : script_(transport, std::move(steps)) {}
    int descriptor() override {
        if (script_.finished() && !raised_) {
            raised_ = true;
            raise(SIGINT);
        }
        return script_.descriptor();
    }
    void take(std::vector<DeviceEvent>& events) override { script_.take(events); }

private:
    PlugScript script_;
    bool raised_ = false;
};

SimUnitConfig escWith(std::uint16_t version) {
    SimUnitConfig config;
    config.escFirmwareVersion = version;
    return config;
}

// The summary line of a whole update of an ESC with this firmware before, after its time.
std::string okLine(const std::string& escBefore) {
    return "unit=TUNE-CUBE unit-version=2.3 esc-before=" + escBefore +
           " image=2.0 result=ok step=none blocks=491/491 port=- serial=- removed=no";
}

std::vector<std::string> summaryLines(const std::string& printed) {
    static const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d{4} (unit=.*)\n)");
    std::vector<std::string> lines;
    for (std::sregex_iterator it(printed.begin(), printed.end(), line), end; it != end; ++it) lines.push_back((*it)[1]);
    return lines;
}

class FlashWaitTest : public FlashTest {
protected:
    // Two units on the bench, both pulled out at the start.
    void SetUp() override {
        FlashTest::SetUp();
        first = &addUnit(escWith(0x0105), firstPath);
        second = &addUnit(escWith(0x0104), secondPath);
        sim().unplug(firstPath);
        sim().unplug(secondPath);
    }

    const std::vector<PlugStep> twoUnitsOneAfterTheOther = {
        {0, firstPath, true}, {0, firstPath, false}, {0, secondPath, true}, {0, secondPath, false}};
    SimInterface* first = nullptr;
    SimInterface* second = nullptr;
};

TEST_F(FlashWaitTest, RepeatUpdatesTwoUnitsOneAfterTheOther) {
    ScriptThenSignal bench(sim(), twoUnitsOneAfterTheOther);

    EXPECT_EQ(run({"--repeat", "--yes"}, &bench), flashExit::updated);

    EXPECT_EQ(first->simUnit().writtenImage(), shippedImage());
    EXPECT_EQ(second->simUnit().writtenImage(), shippedImage());
    EXPECT_EQ(clock.totalMs, 2 * updatePausesMs(shippedImageLength()));
    EXPECT_EQ(summaryLines(out()), (std::vector<std::string>{okLine("1.5"), okLine("1.4")}));
    // No unit at the start: told once with the instructions; then waiting, before and after each update.
    EXPECT_EQ(err().rfind(message(msg::noUnit) + "\n\n" + terminalInstructions(true) + "\n", 0), 0u) << err();
    EXPECT_EQ(occurrences(err(), terminalText(TerminalText::waiting)), 3u) << err();
    EXPECT_EQ(occurrences(err(), terminalText(TerminalText::cancelled)), 0u);
}

TEST_F(FlashWaitTest, ARepeatRunWithAFailedUpdateEndsWithStatus1) {
    first->simUnit().addFault(SimFault::errorAtBlock(10, 0x77));
    ScriptThenSignal bench(sim(), twoUnitsOneAfterTheOther);

    EXPECT_EQ(run({"--repeat", "--yes"}, &bench), flashExit::updateFailed);

    EXPECT_EQ(second->simUnit().writtenImage(), shippedImage());
    const std::vector<std::string> lines = summaryLines(out());
    ASSERT_EQ(lines.size(), 2u) << out();
    EXPECT_EQ(lines[0].rfind("unit=TUNE-CUBE unit-version=2.3 esc-before=1.5 image=2.0 result=failed step=write-block "
                             "error=0x00000077-0x",
                             0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find(" blocks=9/491 port=- serial=- removed=no"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], okLine("1.4"));
}

TEST_F(FlashWaitTest, WaitUpdatesTheFirstReadyUnitAndEnds) {
    ScriptThenSignal bench(sim(), twoUnitsOneAfterTheOther);

    EXPECT_EQ(run({"--wait", "--yes"}, &bench), flashExit::updated);

    EXPECT_EQ(first->simUnit().writtenImage(), shippedImage());
    EXPECT_EQ(second->simUnit().blocksWritten(), 0u);
    EXPECT_EQ(summaryLines(out()).size(), 1u);
}

// A unit whose ESC is not ready yet is told about and waited past; the instructions come once.
TEST_F(FlashWaitTest, AUnitNotReadyIsToldAndTheWaitGoesOn) {
    SimInterface& notReady = addUnit(
        [] {
            SimUnitConfig config;
            config.escLinkState = 0;
            return config;
        }(),
        u"/dev/hidraw-bench2");
    sim().unplug(u"/dev/hidraw-bench2");
    ScriptThenSignal bench(sim(), {{0, u"/dev/hidraw-bench2", true},
                                   {0, u"/dev/hidraw-bench2", false},
                                   {0, firstPath, true},
                                   {0, firstPath, false}});

    EXPECT_EQ(run({"--repeat", "--yes"}, &bench), flashExit::updated);

    EXPECT_EQ(notReady.simUnit().requestCount(0x0B), 0u);
    EXPECT_EQ(first->simUnit().writtenImage(), shippedImage());
    EXPECT_EQ(occurrences(err(), terminalInstructions(true)), 1u);
    EXPECT_NE(err().find("\n" + message(msg::noUpdatableEsc) + "\n"), std::string::npos) << err();
    EXPECT_EQ(summaryLines(out()).size(), 1u);
}

}  // namespace
