// The demo's other program on its unit: while on it holds the unit whenever it can have it, at
// once when the unit is free and before the window when the unit is plugged in, and it lets go
// when turned off or when the unit is pulled out; the window shows the unit in use meanwhile.
#include "demo/demo_other_program.h"

#include <QTest>

#include "demo/demo_unit.h"
#include "dialog_fixture.h"
#include "ui/dialog/control_ids.h"

namespace {

// The retry comes a second after the other program lets go; the bound leaves room for a busy
// machine.
constexpr int takenWithinMs = 5000;

class DemoOtherProgramTest : public DialogTest {
protected:
    void SetUp() override {
        addDemoUnit(sim, 0);
        sim.plug(demoUnitPath);
    }
    void pullOut() {
        otherProgram.unitPulledOut();
        sim.unplug(demoUnitPath);
        processPendingEvents();
    }
    void plugIn() {
        sim.plug(demoUnitPath);
        otherProgram.unitPluggedIn();
        processPendingEvents();
    }

    DemoOtherProgram otherProgram{sim};
};

TEST_F(DemoOtherProgramTest, TakesAFreeUnitAtOnceAndLetsItGoWhenTurnedOff) {
    otherProgram.turnOver();
    EXPECT_TRUE(otherProgram.on());
    EXPECT_TRUE(otherProgram.holdsUnit());
    startDialog();
    EXPECT_EQ(text(control::hintBox), message(msg::unitInUse));

    otherProgram.turnOver();
    EXPECT_FALSE(otherProgram.holdsUnit());
    EXPECT_TRUE(QTest::qWaitFor([this] { return text(control::hintBox) == message(msg::ready); }, takenWithinMs));
}

TEST_F(DemoOtherProgramTest, WaitsForTheWindowsUnitToBePluggedInAgain) {
    startDialog();
    ASSERT_EQ(text(control::hintBox), message(msg::ready));
    otherProgram.turnOver();
    EXPECT_TRUE(otherProgram.on());
    EXPECT_FALSE(otherProgram.holdsUnit()) << "the window holds the unit";

    pullOut();
    EXPECT_EQ(sim.openHandleCount(), 0u);
    plugIn();
    EXPECT_TRUE(otherProgram.holdsUnit());
    EXPECT_EQ(text(control::hintBox), message(msg::unitInUse));

    // Pulled out while the other program holds it: its dead handle is closed, and on the next
    // plug it is the first again.
    pullOut();
    EXPECT_FALSE(otherProgram.holdsUnit());
    EXPECT_EQ(sim.openHandleCount(), 0u);
    plugIn();
    EXPECT_TRUE(otherProgram.holdsUnit());
    EXPECT_EQ(text(control::hintBox), message(msg::unitInUse));
}

}  // namespace
