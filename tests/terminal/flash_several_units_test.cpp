// More than one unit plugged in and none named: the program picks none. It lists each unit's
// node, model and state and ends with status 2, having claimed every unit it identified and let
// it go again, and sent nothing at all to a unit that another program holds. --repeat takes
// the units one after another instead, and --device names the one.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "link/commands.h"
#include "sim/outcome_units.h"
#include "tests/terminal/support/flash_fixture.h"
#include "ui/terminal/demo/plug_script.h"
#include "ui/terminal/exit_status.h"
#include "ui/terminal/terminal_texts.h"

namespace {

class FlashSeveralUnitsTest : public FlashTest {
protected:
    // A bench of units in every state the list tells, the third one held by another program.
    void addBench(SimTransport& stage) {
        stage.listsIds = true;  // the terminal runs on hidraw, which lists the ids
        addUnit({}, u"/dev/hidraw2");
        SimUnitConfig puck = unitWithoutReadyEsc();
        puck.productId = tunepuckProductId;
        addUnit(puck, u"/dev/hidraw5");
        addUnit({}, u"/dev/hidraw6");
        otherProgram_ = stage.open(u"/dev/hidraw6");
        EXPECT_EQ(stage.claimUnit(otherProgram_, u"/dev/hidraw6"), UnitClaim::claimed);
        addUnit(unitInWrongMode(), u"/dev/hidraw7");
        addUnit(unitWithOtherEsc(), u"/dev/hidraw8");
        stage.addDevice(u"/dev/hidraw9", 0x046D, 0xC077);
        SimInterface& closed = addUnit({}, u"/dev/hidraw10");
        closed.openFails = true;
        SimInterface& silent = addUnit({}, u"/dev/hidraw11");
        silent.simUnit().addFault(SimFault::at(SimFaultKind::readFails, command::queryIdentity));
    }
    void otherProgramEnds(SimTransport& stage) {
        stage.close(otherProgram_);
        otherProgram_ = invalidDeviceHandle;
    }

    DeviceHandle otherProgram_ = invalidDeviceHandle;
};

TEST_F(FlashSeveralUnitsTest, TheyAreListedWithTheirStatesAndNoneIsUpdated) {
    const struct {
        const char* language;
        std::string list;
    } cases[] = {
        {"en",
         "More than one programming unit is plugged in. Choose one with --device PATH:\n"
         "  /dev/hidraw2   TUNE-CUBE  ready\n"
         "  /dev/hidraw5   TUNEPUCK   no ESC\n"
         "  /dev/hidraw6   TUNE-CUBE  in use\n"
         "  /dev/hidraw7   TUNE-CUBE  wrong mode\n"
         "  /dev/hidraw8   TUNE-CUBE  incompatible ESC\n"
         "  /dev/hidraw10  TUNE-CUBE  not permitted to this user\n"
         "  /dev/hidraw11  TUNE-CUBE  no answer\n"},
        {"de",
         "Es ist mehr als eine Programmiereinheit eingesteckt. Wählen Sie eine mit --device PFAD:\n"
         "  /dev/hidraw2   TUNE-CUBE  bereit\n"
         "  /dev/hidraw5   TUNEPUCK   kein Regler\n"
         "  /dev/hidraw6   TUNE-CUBE  wird verwendet\n"
         "  /dev/hidraw7   TUNE-CUBE  falscher Modus\n"
         "  /dev/hidraw8   TUNE-CUBE  Regler inkompatibel\n"
         "  /dev/hidraw10  TUNE-CUBE  für diesen Benutzer gesperrt\n"
         "  /dev/hidraw11  TUNE-CUBE  keine Antwort\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        SimTransport& stage = newStage();
        addBench(stage);
        // Each unit is claimed before anything goes to it, and only while it is looked at: as
        // each request goes, the units held are those another handle cannot claim.
        std::vector<std::vector<std::u16string>> heldAtRequest;
        transport.beforeRequest = [&](std::uint8_t) {
            heldAtRequest.emplace_back();
            for (std::size_t i = 0; i < stage.interfaceCount(); ++i) {
                SimInterface& unit = stage.at(i);
                if (unit.unit == nullptr || unit.path == u"/dev/hidraw6") continue;
                const DeviceHandle probe = stage.open(unit.path);
                if (probe == invalidDeviceHandle) continue;
                if (stage.claimUnit(probe, unit.path) == UnitClaim::heldByAnother)
                    heldAtRequest.back().push_back(unit.path);
                stage.close(probe);
            }
        };
        const std::size_t errBefore = err().size();

        EXPECT_EQ(run({"--yes", "--lang", c.language}), flashExit::severalUnits);

        transport.beforeRequest = nullptr;
        EXPECT_EQ(err().substr(errBefore), c.list);
        EXPECT_EQ(out(), "");
        EXPECT_TRUE(updateCommandsSent().empty());
        for (const SimReportRecord& request : stage.requests()) {
            EXPECT_NE(request.path, u"/dev/hidraw6") << "a report went to the unit another program holds";
        }
        const std::vector<SimReportRecord> requests = stage.requests();
        ASSERT_EQ(heldAtRequest.size(), requests.size());
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(heldAtRequest[i], std::vector<std::u16string>{requests[i].path})
                << "request " << i << " went to a unit this program had not claimed alone";
        }
        EXPECT_EQ(stage.at(0).simUnit().requestCount(command::queryIdentity), 1u);
        EXPECT_EQ(stage.openHandleCount(), 1u) << "only the other program's handle stays open";
        otherProgramEnds(stage);
    }
}

TEST_F(FlashSeveralUnitsTest, AUnitBesideOtherDevicesIsNoChoiceToMake) {
    sim().listsIds = true;
    sim().addDevice(u"/dev/hidraw0", 0x046D, 0xC077);
    SimInterface& unit = addUnit({}, u"/dev/hidraw1");
    SimInterface& closedMouse = sim().addDevice(u"/dev/hidraw3", 0x046D, 0xC52B);
    closedMouse.openFails = true;

    EXPECT_EQ(run({"--yes"}), flashExit::updated);

    EXPECT_EQ(unit.simUnit().writtenImage(), shippedImage());
    EXPECT_EQ(err().find("More than one"), std::string::npos) << err();
}

// The listing works also where the ids come only from the open interface, as on Windows.
TEST_F(FlashSeveralUnitsTest, UnitsFoundByTheirOpenIdsAreListedToo) {
    sim().addDevice(u"/dev/hidraw0", 0x046D, 0xC077);
    addUnit({}, u"/dev/hidraw1");
    addUnit(unitWithoutReadyEsc(), u"/dev/hidraw2");

    EXPECT_EQ(run({"--yes"}), flashExit::severalUnits);

    EXPECT_EQ(err(),
              "More than one programming unit is plugged in. Choose one with --device PATH:\n"
              "  /dev/hidraw1  TUNE-CUBE  ready\n"
              "  /dev/hidraw2  TUNE-CUBE  no ESC\n");
    EXPECT_EQ(sim().openHandleCount(), 0u);
}

TEST_F(FlashSeveralUnitsTest, ANamedUnitGoesAhead) {
    addBench(sim());
    EXPECT_EQ(run({"--yes", "--device", "/dev/hidraw2"}), flashExit::updated);
    EXPECT_EQ(sim().at(0).simUnit().writtenImage(), shippedImage());
    EXPECT_EQ(err().find("More than one"), std::string::npos) << err();
    otherProgramEnds(sim());
}

// A bench run takes them one after another: the first ready one at once.
TEST_F(FlashSeveralUnitsTest, RepeatGoesAhead) {
    addBench(sim());
    PlugScript quiet(sim(), {});
    errText.watchFor(terminalText(TerminalText::waiting), [] { raise(SIGINT); });

    EXPECT_EQ(run({"--yes", "--repeat"}, &quiet), flashExit::updated);

    EXPECT_EQ(sim().at(0).simUnit().writtenImage(), shippedImage());
    EXPECT_EQ(err().find("More than one"), std::string::npos) << err();
    otherProgramEnds(sim());
}

}  // namespace
