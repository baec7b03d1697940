// A unit that another program holds, in the real main dialog: the status says so, the dialog's
// own timer tries the unit again (WM_TIMER with the claim retry timer's id, as the system
// delivers it), and once the other program lets go the next tick shows the unit ready and stops
// the timer. The ticks are sent here, not waited for.
// clang-format off
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include "sim/counting_clock.h"
#include "tests/win32/support/dialog_fixture.h"
#include "ui/dialog/control_ids.h"
#include "ui/win32/win32_window.h"

namespace {

class UnitHeldWin32Test : public Win32DialogTest {
protected:
    // Another program opens the unit and claims it.
    DeviceHandle holdElsewhere() {
        const DeviceHandle other = sim.open(simulatedUnitPath);
        EXPECT_EQ(sim.claimUnit(other, simulatedUnitPath), UnitClaim::claimed);
        return other;
    }
    void tick(UINT_PTR timerId = claimRetryTimerId) { SendMessageW(dialog, WM_TIMER, timerId, 0); }

    CountingClock clock;
    ScopedClock clockInUse{clock};
};

TEST_F(UnitHeldWin32Test, AHeldUnitStartsTheDialogsRetryTimer) {
    sim.addUnit(simulatedUnitPath);
    holdElsewhere();
    openDialog();
    EXPECT_EQ(controlText(dialog, control::hintBox), message(msg::unitInUse));
    EXPECT_FALSE(enabled(control::updateButton));
    EXPECT_TRUE(KillTimer(dialog, claimRetryTimerId)) << "the retry timer runs on the dialog";
}

TEST_F(UnitHeldWin32Test, TheTimersTicksTryTheUnitUntilTheOtherProgramLetsGo) {
    SimInterface& unit = sim.addUnit(simulatedUnitPath);
    const DeviceHandle other = holdElsewhere();
    openDialog();
    const std::uint32_t opensBefore = unit.openAttempts;

    tick();
    EXPECT_EQ(unit.openAttempts, opensBefore + 1) << "the held unit tried again";
    EXPECT_EQ(controlText(dialog, control::hintBox), message(msg::unitInUse));
    EXPECT_EQ(unit.writes, 0u) << "nothing sent to a unit another program holds";
    tick(claimRetryTimerId + 1);
    EXPECT_EQ(unit.openAttempts, opensBefore + 1) << "another timer's tick tries nothing";

    sim.close(other);
    tick();
    EXPECT_EQ(controlText(dialog, control::hintBox), message(msg::ready));
    EXPECT_TRUE(enabled(control::updateButton));
    EXPECT_EQ(controlText(dialog, control::escVersionField), u"1.5");
    EXPECT_FALSE(KillTimer(dialog, claimRetryTimerId)) << "the timer stopped once the unit was had";
    EXPECT_EQ(sim.violationReport(), "");
}

}  // namespace
