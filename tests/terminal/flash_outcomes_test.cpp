// Every outcome of the window's decision table but ready ends the terminal program with its
// own status, after the status message and the instructions in the user's language and the
// identification of a unit that answered.
#include <gtest/gtest.h>

#include <string>

#include "tests/terminal/support/flash_fixture.h"
#include "ui/terminal/exit_status.h"

namespace {

struct OutcomeCase {
    const char* name;
    bool unitPresent;
    bool unitLocked;
    SimUnitConfig config;
    MessageId status;
    int exitStatus;
    std::string identification;  // empty: no unit answered
    bool incompatibleBox;
};

std::vector<OutcomeCase> outcomeCases() {
    SimUnitConfig wrongMode;
    wrongMode.modeByte = 1;
    SimUnitConfig noEsc;
    noEsc.escLinkState = 0;
    noEsc.productId = tunepuckProductId;
    SimUnitConfig otherEsc;
    otherEsc.escTypeCode = 0x0F065000;
    otherEsc.escFirmwareVersion = 0xFFFF;
    // As the window's version fields would show the unit: names, the unit's version one byte
    // down when its lowest byte is unused, ten hyphens for an ESC without firmware.
    return {
        {"no unit", false, false, {}, msg::noUnit, flashExit::noUnit, "", false},
        {"unit closed to this user", true, true, {}, msg::unitNotPermitted, flashExit::unitNotPermitted, "", false},
        {"unit in the wrong mode", true, false, wrongMode, msg::wrongUnitMode, flashExit::wrongUnitMode,
         "  TUNE-CUBE       1.2\n  ESC-bootloader  0.0\n  ESC             0.0\n", false},
        {"no updatable ESC", true, false, noEsc, msg::noUpdatableEsc, flashExit::noUpdatableEsc,
         "  TUNEPUCK        2.3\n  ESC-bootloader  0.0\n  ESC             0.0\n", false},
        {"incompatible ESC", true, false, otherEsc, msg::incompatibleEsc, flashExit::incompatibleEsc,
         "  TUNE-CUBE       2.3\n  ESC-bootloader  1.3\n  ESC             ----------\n", true},
    };
}

TEST_F(FlashTest, EveryOutcomeButReadyEndsWithItsStatusMessageAndStatus) {
    for (Language language : {Language::English, Language::German}) {
        for (const OutcomeCase& c : outcomeCases()) {
            SCOPED_TRACE(std::string(c.name) + (language == Language::German ? " (de)" : " (en)"));
            SimTransport& stage = newStage();
            if (c.unitPresent) {
                SimInterface& unit = addUnit(c.config);
                unit.openFails = c.unitLocked;
            }
            const std::size_t errBefore = err().size();
            const std::size_t outBefore = out().size();

            EXPECT_EQ(run({"--yes", "--lang", language == Language::German ? "de" : "en"}), c.exitStatus);

            useLanguage(language);
            const std::string printed = out().substr(outBefore);
            const std::string hint = message(c.status) + "\n\n" + message(msg::instructions) + "\n";
            if (c.identification.empty()) {
                EXPECT_EQ(printed, hint);
            } else if (language == Language::English) {
                EXPECT_EQ(printed, "Installed firmware version\n" + c.identification + hint);
            } else {
                EXPECT_EQ(printed.rfind("Installierte Firmware Versionen\n", 0), 0u) << printed;
                EXPECT_EQ(printed.substr(printed.size() - hint.size()), hint);
            }
            const std::string told = err().substr(errBefore);
            if (c.incompatibleBox) {
                EXPECT_EQ(told.rfind(message(msg::incompatibleCaption) + "\n", 0), 0u) << told;
                EXPECT_NE(told.find("'MIRALO 60'"), std::string::npos) << told;
            } else {
                EXPECT_EQ(told, "");
            }
            EXPECT_TRUE(updateCommandsSent().empty());
            EXPECT_EQ(stage.openHandleCount(), 0u);
        }
    }
}

}  // namespace
