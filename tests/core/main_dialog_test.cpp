// The main dialog's start, its commands and its end.
#include "ui/dialog/main_dialog.h"

#include <gtest/gtest.h>

#include "tests/core/support/core_fixture.h"
#include "ui/dialog/control_ids.h"

namespace {

class MainDialogTest : public CoreTest {};

// In both languages the start must run in this order: title, the three labels by control id,
// registration, and only then the first evaluation, whose hint reports that no unit is present.
TEST_F(MainDialogTest, StartSetsTitleAndLabelsThenRegistersAndEvaluates) {
    for (Language language : {Language::English, Language::German}) {
        SCOPED_TRACE(language == Language::English ? "English" : "German");
        useLanguage(language);
        window.clearRecord();
        initMainDialog();
        EXPECT_EQ(window.title, u"ZELMARIN MIRALO 60 Firmware Updater 2.0 ");
        const std::vector<std::string> expectedStart = {
            "title ZELMARIN MIRALO 60 Firmware Updater 2.0 ",
            "text 40010 " + toUtf8(message(msg::unitLabel)),
            "text 1005 " + toUtf8(message(msg::bootloaderLabel)),
            "text 40011 " + toUtf8(message(msg::escLabel)),
            "register",
        };
        ASSERT_GT(window.calls.size(), expectedStart.size());
        EXPECT_EQ(std::vector<std::string>(window.calls.begin(), window.calls.begin() + 5), expectedStart);
        // The first evaluation follows: no unit is plugged in.
        EXPECT_EQ(window.text(control::hintBox), statusWithInstructions(msg::noUnit));
        EXPECT_TRUE(window.endDialogResults.empty());
        cleanupOnClose();
    }
    // English is restored here so the labels checked below read in English.
    useLanguage(Language::English);
    EXPECT_EQ(message(msg::unitLabel), u"programming unit");
    EXPECT_EQ(message(msg::bootloaderLabel), u"ESC-bootloader");
    EXPECT_EQ(message(msg::escLabel), u"ESC");
}

// When registration is refused, the error box is shown and the dialog ends with 1 before any unit
// is opened. Since nothing was registered, nothing is unregistered and no hint is written.
TEST_F(MainDialogTest, FailedRegistrationShowsTheErrorAndEndsBeforeAnyEvaluation) {
    SimInterface& unit = addUnit();
    window.registrationFails = true;
    initMainDialog();
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, message(msg::registrationFailed));
    EXPECT_EQ(window.boxes[0].caption, message(msg::applicationErrorCaption));
    EXPECT_EQ(window.boxes[0].buttons, BoxButtons::Ok);
    EXPECT_EQ(window.boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(window.endDialogResults, std::vector<int>{1});
    EXPECT_EQ(unit.openAttempts, 0u);
    EXPECT_TRUE(window.callsStartingWith("unregister").empty());
    EXPECT_EQ(window.calls.back(), "end 1");
    EXPECT_FALSE(window.texts.count(control::hintBox));
}

// Close unregisters first and ends with 2 second, leaving no handle open. A later cleanup finds
// nothing left to release and makes no call.
TEST_F(MainDialogTest, CloseReleasesNotificationsAndTheUnitThenEnds) {
    addUnit();
    initMainDialog();
    ASSERT_TRUE(unitIsOpen(unitConnection));
    window.clearRecord();
    EXPECT_EQ(handleDialogCommand(control::closeButton), 1);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"unregister", "end 2"}));
    EXPECT_FALSE(unitIsOpen(unitConnection));
    EXPECT_EQ(sim.openHandleCount(), 0u);
    EXPECT_FALSE(window.registered);

    // A second cleanup releases nothing twice.
    window.clearRecord();
    cleanupOnClose();
    EXPECT_TRUE(window.calls.empty());
}

// Ids other than Close and Update return 0 and make no window call. Update returns 1 even when it
// fails for lack of a unit.
TEST_F(MainDialogTest, UpdateCommandRunsTheUpdateAndOtherCommandsAreNotHandled) {
    initMainDialog();
    window.clearRecord();
    EXPECT_EQ(handleDialogCommand(1), 0);
    EXPECT_EQ(handleDialogCommand(40004), 0);
    EXPECT_TRUE(window.calls.empty());
    // With no unit the update ends at once in its failure report.
    EXPECT_EQ(handleDialogCommand(control::updateButton), 1);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, message(msg::updateNoUnit));
    cleanupOnClose();
}

}  // namespace
