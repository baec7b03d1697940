// A unit that another program has claimed: the terminal program names its node on one line and
// sends it nothing. Without --wait it ends with status 10; with --wait it tries the unit again
// as the window does, and goes on once it has it. The other program is a second handle of the
// simulated transport that claimed the unit first.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/terminal/support/flash_fixture.h"
#include "ui/terminal/demo/plug_script.h"
#include "ui/terminal/exit_status.h"
#include "ui/terminal/status_texts.h"
#include "ui/terminal/terminal_texts.h"

namespace {

constexpr char inUseLine[] =
    "The programming unit at /dev/hidraw-unit-0 is in use by another program. Nothing was sent to it.\n";

class FlashUnitInUseTest : public FlashTest {
protected:
    // The unit on the bench, claimed by another program before this one starts.
    SimInterface& addHeldUnit(SimTransport& stage) {
        stage.listsIds = true;  // the terminal runs on hidraw, which lists the ids
        SimInterface& unit = addUnit();
        otherProgram_ = stage.open(unitPath);
        EXPECT_EQ(stage.claimUnit(otherProgram_, unitPath), UnitClaim::claimed);
        return unit;
    }
    void otherProgramEnds(SimTransport& stage) {
        if (otherProgram_ != invalidDeviceHandle) stage.close(otherProgram_);
        otherProgram_ = invalidDeviceHandle;
    }

    DeviceHandle otherProgram_ = invalidDeviceHandle;
};

TEST_F(FlashUnitInUseTest, TheNodeIsNamedOnOneLineNothingIsSentAndTheStatusIs10) {
    const struct {
        const char* language;
        std::string line;
    } cases[] = {
        {"en", inUseLine},
        {"de",
         "Die Programmiereinheit an /dev/hidraw-unit-0 wird gerade von einem anderen Programm verwendet. Es wurde "
         "nichts an sie gesendet.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        SimTransport& stage = newStage();
        addHeldUnit(stage);
        const std::size_t errBefore = err().size();

        EXPECT_EQ(run({"--yes", "--lang", c.language}), flashExit::unitInUse);

        EXPECT_EQ(err().substr(errBefore), c.line);
        EXPECT_EQ(out(), "") << "no update, no summary line";
        EXPECT_TRUE(stage.requests().empty());
        otherProgramEnds(stage);
        EXPECT_EQ(stage.openHandleCount(), 0u) << "the program closed what it opened";
    }
}

TEST_F(FlashUnitInUseTest, WaitTriesTheUnitAgainAndUpdatesItOnceTheOtherProgramLetsGo) {
    SimTransport& stage = sim();
    SimInterface& unit = addHeldUnit(stage);
    constexpr char16_t mousePath[] = u"/dev/hidraw-mouse";
    stage.addDevice(mousePath, 0x046D, 0xB010);
    stage.unplug(mousePath);
    // Another device arrives while the unit is held: the same status is not told again.
    PlugScript bench(stage, {{0, mousePath, true}});
    // The arrival's discovery tries the claim once; the next try is a retry, and gets it.
    int claimsAfterArrival = 0;
    std::size_t requestsWhileHeld = 0;
    transport.beforeClaim = [&] {
        if (!bench.finished() || ++claimsAfterArrival != 2) return;
        requestsWhileHeld = stage.requests().size();
        otherProgramEnds(stage);
    };

    EXPECT_EQ(run({"--wait", "--yes"}, &bench), flashExit::updated);

    EXPECT_EQ(claimsAfterArrival, 2);
    EXPECT_EQ(requestsWhileHeld, 0u) << "something was sent to the unit while another program held it";
    EXPECT_EQ(unit.simUnit().writtenImage(), shippedImage());
    EXPECT_EQ(err().rfind(std::string(inUseLine) + terminalText(TerminalText::waitingForClaim) + "\n", 0), 0u) << err();
    EXPECT_EQ(occurrences(err(), inUseLine), 1u) << err();
    EXPECT_NE(err().find("Installed firmware version\n"), std::string::npos) << err();
    EXPECT_NE(out().find(" esc-before=1.5 image=2.0 result=ok step=none blocks=491/491 port=- serial=- removed=no\n"),
              std::string::npos)
        << out();
}

TEST_F(FlashUnitInUseTest, AHeldUnitPulledOutWhileWaitingIsToldAsNoUnit) {
    SimTransport& stage = sim();
    addHeldUnit(stage);
    PlugScript quiet(stage, {});
    int claims = 0;
    transport.beforeClaim = [&] {
        if (++claims == 2) stage.unplug(unitPath);
    };
    // Ctrl-C once the status has changed, while the program waits for a unit.
    const std::string noUnitTold = message(msg::noUnit) + "\n\n" + terminalInstructions(true) + "\n";
    errText.watchFor(noUnitTold, [] { raise(SIGINT); });

    EXPECT_EQ(run({"--wait", "--yes"}, &quiet), flashExit::signalBase + SIGINT);

    EXPECT_EQ(err().rfind(std::string(inUseLine) + terminalText(TerminalText::waitingForClaim) + "\n" + noUnitTold, 0),
              0u)
        << err();
    EXPECT_TRUE(stage.requests().empty());
    otherProgramEnds(stage);
}

}  // namespace
