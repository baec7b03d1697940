// Every outcome of the window's decision table but ready ends the terminal program with its
// own status, after the status message and the instructions (their last step in the
// terminal's words) in the user's language and the identification of a unit that answered.
#include <gtest/gtest.h>

#include <string>

#include "sim/outcome_units.h"
#include "tests/terminal/support/flash_fixture.h"
#include "ui/terminal/exit_status.h"
#include "ui/terminal/status_texts.h"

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
    const SimUnitConfig wrongMode = unitInWrongMode();
    SimUnitConfig noEsc = unitWithoutReadyEsc();
    noEsc.productId = tunepuckProductId;
    SimUnitConfig otherEsc = unitWithOtherEsc();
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
            stage.listsIds = true;  // the terminal runs on hidraw, which lists the ids
            if (c.unitPresent) {
                SimInterface& unit = addUnit(c.config);
                unit.openFails = c.unitLocked;
            }
            const std::size_t errBefore = err().size();
            const std::size_t outBefore = out().size();

            EXPECT_EQ(run({"--yes", "--lang", language == Language::German ? "de" : "en"}), c.exitStatus);

            useLanguage(language);
            EXPECT_EQ(out().size(), outBefore) << "no update, no summary line";
            const std::string told = err().substr(errBefore);
            const std::string hint = message(c.status) + "\n\n" + terminalInstructions(false) + "\n";
            ASSERT_GE(told.size(), hint.size()) << told;
            EXPECT_EQ(told.substr(told.size() - hint.size()), hint);
            const std::string before = told.substr(0, told.size() - hint.size());
            if (c.identification.empty()) {
                EXPECT_EQ(before, "");
            } else if (language == Language::English) {
                EXPECT_EQ(before.rfind("Installed firmware version\n" + c.identification, 0), 0u) << before;
            } else {
                EXPECT_EQ(before.rfind("Installierte Firmware Versionen\n", 0), 0u) << before;
            }
            // The information box of an incompatible ESC comes between the versions and the hint.
            const std::string box = message(msg::incompatibleCaption) + "\n";
            EXPECT_EQ(occurrences(before, box), c.incompatibleBox ? 1u : 0u) << before;
            EXPECT_EQ(occurrences(before, "'MIRALO 60'"), c.incompatibleBox ? 1u : 0u) << before;
            EXPECT_TRUE(updateCommandsSent().empty());
            EXPECT_EQ(stage.openHandleCount(), 0u);
        }
    }
}

}  // namespace
