// The demo's unit: absent at start, plugged in by a timer, its arrival reaching the dialog
// through the event loop; the failure knob makes the update fail at the chosen block.
#include "demo/demo_unit.h"

#include <QPushButton>

#include "dialog_fixture.h"
#include "link/unit_connection.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/main_dialog.h"

namespace {

struct DemoRun {
    explicit DemoRun(std::uint32_t failAtBlock) : notifications(transport, 0) {
        addDemoUnit(transport, failAtBlock);
        emptyConnection(unitConnection);
        useHidTransport(&transport);
        useLanguage(Language::English);
        useWindowPort(&port);
        dialogWidget = &dialog;
    }
    ~DemoRun() {
        if (!port.dialogEnded()) cleanupOnClose();
        useWindowPort(nullptr);
        useHidTransport(nullptr);
    }

    SimTransport transport;
    CountingClock clock;
    ScopedClock scopedClock{clock};
    MainDialogWindow dialog;
    DemoNotifications notifications;
    QtWindowPort port{dialog, notifications};
    QWidget* dialogWidget = nullptr;
    BoxAnswerer boxes{dialogWidget, answerYes};
};

}  // namespace

TEST(DemoUnit, StartsAbsentThenArrivesReady) {
    DemoRun demo(0);
    initMainDialog();
    EXPECT_EQ(demo.dialog.controlText(control::hintBox), statusWithInstructions(msg::noUnit));
    // The plug timer (no delay here), then the arrival it queues.
    EXPECT_TRUE(processEventsUntil([&] { return demo.dialog.controlText(control::hintBox) == message(msg::ready); }));
    EXPECT_EQ(demo.dialog.controlText(control::unitLabel), u"TUNE-CUBE");
    EXPECT_TRUE(demo.dialog.control(control::updateButton)->isEnabled());
}

TEST(DemoUnit, FailureKnobStopsTheUpdateAtItsBlock) {
    DemoRun demo(3);
    initMainDialog();
    ASSERT_TRUE(processEventsUntil([&] { return demo.dialog.control(control::updateButton)->isEnabled(); }));
    static_cast<QPushButton*>(demo.dialog.control(control::updateButton))->click();
    ASSERT_EQ(demo.boxes.seen.size(), 2u);
    EXPECT_EQ(demo.boxes.seen[1].caption, message(msg::updateFailedCaption));
    EXPECT_EQ(demo.transport.find(demoUnitPath)->simUnit().blocksWritten(), 2u);
    EXPECT_EQ(demo.dialog.controlText(control::hintBox), message(msg::updateFailedHint));
}
