// A unit that another program holds, in the Qt dialog: the status alone in the hint box in the
// user's language, nothing to update, and the dialog's own timer trying the unit again until
// it is the dialog's, about a second after the other program lets go.
#include <QTest>
#include <QTimer>

#include "dialog_fixture.h"
#include "link/unit_connection.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/main_dialog.h"
#include "ui/qt/status_announcer.h"

namespace {

// A retry a second after the other program lets go, and the identification after it; the
// bound leaves room for a machine busy with other tests and sanitizers.
constexpr int takenWithinMs = 5000;

class UnitInUseTest : public DialogTest {
protected:
    // Another program opens the unit and claims it.
    DeviceHandle holdElsewhere() {
        const DeviceHandle other = sim.open(unitPath);
        EXPECT_EQ(sim.claimUnit(other, unitPath), UnitClaim::claimed);
        return other;
    }
};

TEST_F(UnitInUseTest, ToldAloneInTheUsersLanguageWithNothingToUpdate) {
    const struct {
        Language language;
        const char16_t* shown;
    } cases[] = {
        {Language::English,
         u"The programming unit is in use by another program. This window continues as soon as that program has "
         u"finished or is closed."},
        {Language::German,
         u"Die Programmiereinheit wird gerade von einem anderen Programm verwendet. Dieses Fenster fährt fort, sobald "
         u"das andere Programm fertig ist oder beendet wurde."},
    };
    SimInterface& unit = addReadyUnit();
    const DeviceHandle other = holdElsewhere();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.language));
        useLanguage(c.language);
        startDialog();
        EXPECT_EQ(shownText(control::hintBox), QString::fromUtf16(c.shown));
        EXPECT_EQ(dialog->announcer().announced(), QString::fromUtf16(c.shown));
        EXPECT_FALSE(control(control::updateButton)->isEnabled());
        EXPECT_EQ(text(control::unitLabel), message(msg::unitLabel));
        for (int id : {control::unitVersionField, control::bootloaderVersionField, control::escVersionField}) {
            EXPECT_EQ(text(id), u"0.0.0") << id;
            EXPECT_FALSE(control(id)->isEnabled()) << id;
        }
        EXPECT_TRUE(boxes.seen.empty());
        EXPECT_TRUE(port->claimRetryTimer().isActive());
        EXPECT_EQ(port->claimRetryTimer().interval(), 1000);
        cleanupOnClose();
        EXPECT_FALSE(port->claimRetryTimer().isActive()) << "a closed dialog tries nothing again";
    }
    EXPECT_EQ(unit.writeAttempts, 0u);
    sim.close(other);
}

TEST_F(UnitInUseTest, TheDialogsTimerTakesTheUnitOnceTheOtherProgramLetsGo) {
    SimInterface& unit = addReadyUnit();
    const DeviceHandle other = holdElsewhere();
    startDialog();
    ASSERT_EQ(text(control::hintBox), message(msg::unitInUse));

    // Still held: a try of the timer finds it so, sends nothing, and the status stands.
    const std::uint32_t opensAtStart = unit.opens;
    ASSERT_TRUE(QTest::qWaitFor([&] { return unit.opens > opensAtStart; }, takenWithinMs));
    EXPECT_EQ(text(control::hintBox), message(msg::unitInUse));
    EXPECT_EQ(unit.writeAttempts, 0u);
    EXPECT_EQ(sim.openHandleCount(), 1u) << "each try closes what it opened";

    sim.close(other);
    EXPECT_TRUE(QTest::qWaitFor([this] { return text(control::hintBox) == message(msg::ready); }, takenWithinMs));
    EXPECT_TRUE(control(control::updateButton)->isEnabled());
    EXPECT_EQ(text(control::escVersionField), u"1.5");
    EXPECT_TRUE(unitIsOpen(unitConnection));
    EXPECT_FALSE(port->claimRetryTimer().isActive()) << "the unit is the dialog's: nothing to try again";
}

}  // namespace
