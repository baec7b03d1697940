// What the main dialog shows after each discovery, and how it follows units plugged in and out.
#include "ui/dialog/connection_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/device_table.h"
#include "sim/outcome_units.h"
#include "tests/core/support/core_fixture.h"
#include "ui/dialog/control_ids.h"

namespace {

// The three version fields and the three labels that are enabled or greyed together with the unit.
constexpr int versionControls[] = {control::unitVersionField, control::bootloaderVersionField, control::escVersionField,
                                   control::unitLabel,        control::bootloaderLabel,        control::escLabel};

// Builds a record for the decision alone, with an invalid handle so nothing counts as open. The
// type code goes into escTypeBlock low byte first: 0x12345678 gives the bytes 78, 56, 34, 12.
UnitConnection identified(std::uint8_t bootMode, std::uint16_t linkState, std::uint32_t typeCode) {
    UnitConnection connection{};
    connection.handle = invalidDeviceHandle;
    connection.unitBootMode = bootMode;
    connection.escLinkState = linkState;
    for (int i = 0; i < 4; ++i) connection.escTypeBlock[i] = static_cast<std::uint8_t>(typeCode >> (8 * i));
    return connection;
}

// Rows are in order of precedence. A failed discovery gives NoUnit whatever the other fields hold.
// A nonzero boot mode gives WrongUnitMode even with a ready ESC. A link state other than
// escLinkReady gives NoUpdatableEsc even with an accepted type. Only then does an unaccepted type
// give IncompatibleEsc, and anything else is Ready.
TEST(DecideConnectionOutcome, FirstRowThatHoldsDecides) {
    const struct {
        CommandResult discovery;
        std::uint8_t bootMode;
        std::uint16_t linkState;
        std::uint32_t typeCode;
        ConnectionOutcome outcome;
    } cases[] = {
        {resultUnitNotFound, 0, escLinkReady, acceptedEscModels[0].typeCode, ConnectionOutcome::NoUnit},
        {resultNoUnit, 0, escLinkReady, acceptedEscModels[0].typeCode, ConnectionOutcome::NoUnit},
        {resultReadFailed, 1, 0, 0, ConnectionOutcome::NoUnit},
        {resultOk, 1, escLinkReady, acceptedEscModels[0].typeCode, ConnectionOutcome::WrongUnitMode},
        {resultOk, 0x80, 0, 0, ConnectionOutcome::WrongUnitMode},
        {resultOk, 0, 0, acceptedEscModels[0].typeCode, ConnectionOutcome::NoUpdatableEsc},
        {resultOk, 0, 2, 0, ConnectionOutcome::NoUpdatableEsc},
        {resultOk, 0, 0x0103, acceptedEscModels[1].typeCode, ConnectionOutcome::NoUpdatableEsc},
        {resultOk, 0, escLinkReady, 0, ConnectionOutcome::IncompatibleEsc},
        {resultOk, 0, escLinkReady, 0x0F065047, ConnectionOutcome::IncompatibleEsc},
        {resultOk, 0, escLinkReady, acceptedEscModels[0].typeCode, ConnectionOutcome::Ready},
        {resultOk, 0, escLinkReady, acceptedEscModels[1].typeCode, ConnectionOutcome::Ready},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decideConnectionOutcome(c.discovery, identified(c.bootMode, c.linkState, c.typeCode)), c.outcome)
            << "discovery " << c.discovery << " mode " << int(c.bootMode) << " link " << c.linkState << " type "
            << std::hex << c.typeCode;
    }
}

class ConnectionStateTest : public CoreTest {
protected:
    // The state shown without a unit: nothing open, the update button greyed, every version field
    // reset to 0.0.0 and all six version controls disabled.
    void expectNoUnitShown() {
        EXPECT_FALSE(unitIsOpen(unitConnection));
        EXPECT_FALSE(window.isEnabled(control::updateButton));
        for (int id : {control::unitVersionField, control::bootloaderVersionField, control::escVersionField})
            EXPECT_EQ(window.text(id), u"0.0.0") << id;
        for (int id : versionControls) EXPECT_FALSE(window.isEnabled(id)) << id;
    }
};

struct EvaluationCase {
    const char* name;
    SimUnitConfig config;
    MessageId status;  // 0: ready
    // Only the incompatible-ESC case expects a message box; every other case expects none.
    bool incompatibleBox;
};

std::vector<EvaluationCase> evaluationCases() {
    const SimUnitConfig wrongMode = unitInWrongMode();
    const SimUnitConfig noEsc = unitWithoutReadyEsc();
    const SimUnitConfig otherEsc = unitWithOtherEsc();
    const SimUnitConfig readyA = unitWithAcceptedEsc(0);
    const SimUnitConfig readyB = unitWithAcceptedEsc(1);
    // The order here matters to EvaluationReturnsWhatItShowed, whose rows array pairs with these
    // entries by index.
    return {{"wrong unit mode", wrongMode, msg::wrongUnitMode, false},
            {"no updatable ESC", noEsc, msg::noUpdatableEsc, false},
            {"incompatible ESC", otherEsc, msg::incompatibleEsc, true},
            {"ready, first type code", readyA, 0, false},
            {"ready, second type code", readyB, 0, false}};
}

// Each outcome is checked both from evaluateConnectionState(true) and from an arrival event, and
// both must show the same.
TEST_F(ConnectionStateTest, EveryOutcomeShowsTheSameAtStartAndAtArrival) {
    for (bool first : {true, false}) {
        for (const EvaluationCase& c : evaluationCases()) {
            SCOPED_TRACE(std::string(c.name) + (first ? " (first evaluation)" : " (arrival)"));
            // Each case on its own unit, same window.
            CaseTransport stage(transport, window.calls);
            SimTransport& fresh = stage.sim;
            fresh.addUnit(unitPath, c.config);
            window.clearRecord();
            // Texts and enabled flags are cleared too, so a value left by the previous case cannot
            // pass for this case's result.
            window.texts.clear();
            window.enabled.clear();
            if (first) {
                evaluateConnectionState(true);
            } else {
                // The arrival handler must return 1 for the event it handled.
                EXPECT_EQ(deliver(0x8000, unitPath), 1);
            }

            if (c.status == 0) {
                EXPECT_EQ(window.text(control::hintBox), message(msg::ready));
                EXPECT_TRUE(window.isEnabled(control::updateButton));
                EXPECT_TRUE(unitIsOpen(unitConnection));
                for (int id : versionControls) EXPECT_TRUE(window.isEnabled(id)) << id;
                EXPECT_EQ(window.text(control::unitVersionField), u"2.3");
                EXPECT_EQ(window.text(control::bootloaderVersionField), u"1.3");
                EXPECT_EQ(window.text(control::escVersionField), u"1.5");
                EXPECT_EQ(window.text(control::unitLabel), u"TUNE-CUBE");
                EXPECT_TRUE(window.boxes.empty());
            } else {
                EXPECT_EQ(window.text(control::hintBox), statusWithInstructions(c.status));
                expectNoUnitShown();
                // A unit that is not ready is closed again after identification, leaving no open
                // handle.
                EXPECT_EQ(fresh.openHandleCount(), 0u);
                ASSERT_EQ(window.boxes.size(), c.incompatibleBox ? 1u : 0u);
                if (c.incompatibleBox) {
                    EXPECT_EQ(window.boxes[0].caption, u"ESC incompatible");
                    EXPECT_NE(window.boxes[0].text.find(u"MIRALO 60"), std::u16string::npos);
                    EXPECT_EQ(window.boxes[0].text.find(u"%s"), std::u16string::npos);
                    EXPECT_EQ(window.boxes[0].buttons, BoxButtons::Ok);
                    EXPECT_EQ(window.boxes[0].icon, BoxIcon::Information);
                }
            }
            // Closing the connection after each case lets the next case's evaluation open its own
            // unit.
            resetConnection(unitConnection);
            // An empty violation report means the simulated transport saw no misuse during the
            // case.
            EXPECT_EQ(fresh.violationReport(), "");
        }
    }
}

TEST_F(ConnectionStateTest, NotReadyStepsComeInOrderAndTheBoxOpensOnAnEmptyRecord) {
    SimUnitConfig otherEsc;
    otherEsc.escTypeCode = 0x12345678;
    addUnit(otherEsc);
    bool openWhileBoxShown = true;
    // The hook runs while the box is up; expecting false there shows the unit is closed before the
    // box appears.
    window.whileBoxOpen = [&](const RecordedBox&) { openWhileBoxShown = unitIsOpen(unitConnection); };
    evaluateConnectionState(true);
    EXPECT_FALSE(openWhileBoxShown);

    std::vector<std::string> windowCalls;
    for (const std::string& call : window.calls) {
        if (call.rfind("send", 0) != 0) windowCalls.push_back(call);
    }
    // The hint is written in two steps: first the status with two blank lines after it, then
    // appendHint reads the length, gets the text and writes status plus instructions. The box
    // comes before all of this, and the announcement comes last.
    const std::string status = toUtf8(message(msg::incompatibleEsc)) + "\r\n\r\n";
    const std::string full = status + toUtf8(message(msg::instructions));
    const std::vector<std::string> expected = {
        "enable 1002 0",
        "box ok information ESC incompatible | " + toUtf8(window.boxes.at(0).text),
        "text 40004 " + status,
        "textlength 40004",
        "gettext 40004 " + std::to_string(full.size() + 1),
        "text 40004 " + full,
        "text 40013 0.0.0",
        "text 40014 0.0.0",
        "text 40015 0.0.0",
        "enable 40013 0",
        "enable 40014 0",
        "enable 40015 0",
        "enable 40010 0",
        "enable 1005 0",
        "enable 40011 0",
        "announce 40004",
    };
    EXPECT_EQ(windowCalls, expected);
}

TEST_F(ConnectionStateTest, ReadyStepsComeInOrder) {
    SimUnitConfig config;
    config.productId = tunepuckProductId;
    addUnit(config);
    evaluateConnectionState(true);
    // When ready, the hint is set first, then every control is enabled, then the versions and the
    // label are filled in, and the announcement closes the sequence.
    const std::vector<std::string> expected = {
        "text 40004 " + toUtf8(message(msg::ready)),
        "enable 1002 1",
        "enable 40013 1",
        "enable 40014 1",
        "enable 40015 1",
        "enable 40010 1",
        "enable 1005 1",
        "enable 40011 1",
        "text 40013 2.3",
        "text 40014 1.3",
        "text 40015 1.5",
        "text 40010 TUNEPUCK",
        "announce 40004",
    };
    std::vector<std::string> windowCalls;
    for (const std::string& call : window.calls) {
        if (call.rfind("send", 0) != 0) windowCalls.push_back(call);
    }
    EXPECT_EQ(windowCalls, expected);
}

TEST_F(ConnectionStateTest, NoUnitAtStartIsToldButSilentAtArrival) {
    // A device with other ids is listed, so discovery finds something that is not a unit.
    sim.addDevice(u"/dev/hidraw-mouse", 0x046D, 0xC077);
    evaluateConnectionState(true);
    EXPECT_EQ(window.text(control::hintBox), statusWithInstructions(msg::noUnit));
    expectNoUnitShown();

    window.clearRecord();
    arrive(u"/dev/hidraw-mouse");
    // An arrival that still finds no unit makes no window call at all; the hint from the first
    // evaluation stays.
    EXPECT_TRUE(window.calls.empty()) << window.calls.front();
    EXPECT_EQ(window.text(control::hintBox), statusWithInstructions(msg::noUnit));
}

TEST_F(ConnectionStateTest, AUnitClosedToThisUserIsNamedAtStartAndAtArrival) {
    sim.listsIds = true;  // as hidraw lists: the ids tell a unit before it is opened
    SimInterface& locked = addUnit();
    locked.openFails = true;
    locked.openError = simError::accessDenied;
    for (bool first : {true, false}) {
        window.texts.clear();
        // The update button is set to enabled beforehand so expectNoUnitShown sees it actively
        // greyed, not just left that way.
        window.enabled[control::updateButton] = true;
        if (first) {
            evaluateConnectionState(true);
        } else {
            arrive();
        }
        EXPECT_EQ(window.text(control::hintBox), statusWithInstructions(msg::unitNotPermitted)) << first;
        expectNoUnitShown();
    }
}

// What an evaluation reports having shown is the row it presented, for front ends that act on
// it; an arrival whose discovery failed shows nothing and says so.
TEST_F(ConnectionStateTest, EvaluationReturnsWhatItShowed) {
    using Outcome = std::optional<ConnectionOutcome>;
    struct Case {
        const char* name;
        bool unitPresent;
        bool unitLocked;
        SimUnitConfig config;
        Outcome atStart;
        Outcome atArrival;
    };
    std::vector<Case> cases = {
        {"no unit", false, false, {}, ConnectionOutcome::NoUnit, std::nullopt},
        {"closed to this user",
         true,
         true,
         {},
         ConnectionOutcome::UnitNotPermitted,
         ConnectionOutcome::UnitNotPermitted},
    };
    // The outcome for each evaluationCases entry, matched by index; the two ready configurations
    // both give Ready.
    const Outcome rows[] = {ConnectionOutcome::WrongUnitMode, ConnectionOutcome::NoUpdatableEsc,
                            ConnectionOutcome::IncompatibleEsc, ConnectionOutcome::Ready, ConnectionOutcome::Ready};
    const std::vector<EvaluationCase> shown = evaluationCases();
    for (std::size_t i = 0; i < shown.size(); ++i)
        cases.push_back({shown[i].name, true, false, shown[i].config, rows[i], rows[i]});

    for (const Case& c : cases) {
        for (bool first : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (first ? " (first evaluation)" : " (arrival)"));
            CaseTransport stage(transport, window.calls);
            // With ids listed before opening, a unit that fails to open is recognised as closed to
            // this user rather than missing.
            stage.sim.listsIds = true;  // as hidraw lists them: a unit is known before it is opened
            if (c.unitPresent) {
                SimInterface& unit = stage.sim.addUnit(unitPath, c.config);
                unit.openFails = c.unitLocked;
            }
            // The first evaluation reports the outcome it showed. For an arrival that found no
            // unit it returns no value, but a unit closed to this user is reported both times.
            EXPECT_EQ(evaluateConnectionState(first), first ? c.atStart : c.atArrival);
            // Closed after each run so the arrival run discovers the unit again.
            resetConnection(unitConnection);
        }
    }
}

// The status about a closed unit is for a discovery that found none; a second unit that was
// opened and then failed identification stays open and silent at an arrival as it would alone.
TEST_F(ConnectionStateTest, AClosedUnitBesideAnOpenedOneDoesNotCloseIt) {
    sim.listsIds = true;
    // The first evaluation finds nothing and sets the no-unit hint, which the arrival below must
    // leave unchanged.
    evaluateConnectionState(true);
    SimInterface& locked = addUnit({}, u"/dev/hidraw-locked");
    locked.openFails = true;
    locked.openError = simError::accessDenied;
    SimInterface& unit = addUnit();
    // This unit opens but fails identification; the locked one beside it must not turn the arrival
    // into an unit-not-permitted status.
    unit.capabilitiesFail = true;
    window.clearRecord();

    arrive();

    EXPECT_TRUE(unitIsOpen(unitConnection));
    EXPECT_TRUE(window.calls.empty()) << window.calls.front();
    EXPECT_EQ(window.text(control::hintBox), statusWithInstructions(msg::noUnit));
}

// Where the ids come only from the open device (the Windows walk), a unit that cannot be
// opened is not known to be one: plain "no unit".
TEST_F(ConnectionStateTest, WithoutListedIdsAnUnopenableUnitIsNoUnit) {
    // listsIds is left off here, so the unit's ids are only known after a successful open.
    SimInterface& locked = addUnit();
    locked.openFails = true;
    locked.openError = simError::accessDenied;
    evaluateConnectionState(true);
    EXPECT_EQ(window.text(control::hintBox), statusWithInstructions(msg::noUnit));
}

TEST_F(ConnectionStateTest, UnitThatFailsIdentificationAtArrivalStaysOpenSilentlyUntilRemoved) {
    evaluateConnectionState(true);
    SimInterface& unit = addUnit();
    unit.capabilitiesFail = true;
    window.clearRecord();
    // A unit that opens but fails identification at an arrival keeps its handle and makes no
    // window call.
    arrive();
    EXPECT_TRUE(unitIsOpen(unitConnection));
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(window.text(control::hintBox), statusWithInstructions(msg::noUnit));

    // Further arrivals are ignored while it is open: not even a discovery.
    unit.capabilitiesFail = false;
    arrive();
    // One open attempt in total: the second arrival did not discover again while the unit was
    // open.
    EXPECT_EQ(unit.openAttempts, 1u);
    EXPECT_TRUE(window.calls.empty());

    remove();
    // Only the removal clears it, showing the unit-removed status and closing the handle.
    EXPECT_EQ(window.text(control::hintBox), statusWithInstructions(msg::unitRemoved));
    expectNoUnitShown();
    EXPECT_EQ(sim.openHandleCount(), 0u);
}

TEST_F(ConnectionStateTest, DeviceChangesThatChangeNothing) {
    // No unit open: an arrival of something that is not a device interface is not evaluated.
    SimInterface& unit = addUnit();
    // Device type 3 is handled (returns 1) but not evaluated, as openAttempts staying at 0 shows.
    EXPECT_EQ(deliver(0x8000, unitPath, 3), 1);
    EXPECT_EQ(unit.openAttempts, 0u);
    // Removal while none is open: the hint keeps its text.
    window.texts[control::hintBox] = u"kept";
    EXPECT_EQ(deliver(0x8004, unitPath), 1);
    EXPECT_EQ(window.text(control::hintBox), u"kept");
    EXPECT_TRUE(window.calls.empty());

    arrive();
    ASSERT_TRUE(unitIsOpen(unitConnection));
    const std::size_t requestsBefore = sim.requests().size();
    window.clearRecord();

    const struct {
        const char* name;
        std::uint32_t event;
        std::u16string path;
        std::uint32_t deviceType;
        int returned;
    } cases[] = {
        {"arrival while a unit is open", 0x8000, u"/dev/hidraw-other", 5, 1},
        {"removal of another device", 0x8004, u"/dev/hidraw-other", 5, 1},
        {"removal of a longer path", 0x8004, std::u16string(unitPath) + u"0", 5, 1},
        {"removal of a shorter path", 0x8004, u"/dev/hidraw-unit-", 5, 1},
        {"removal of another device type", 0x8004, unitPath, 3, 1},
        {"another event", 0x0007, unitPath, 5, 0},
        {"query remove", 0x8001, unitPath, 5, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deliver(c.event, c.path, c.deviceType), c.returned) << c.name;
        EXPECT_TRUE(unitIsOpen(unitConnection)) << c.name;
    }
    EXPECT_TRUE(window.calls.empty());
    // None of these events sent a request or opened anything again.
    EXPECT_EQ(sim.requests().size(), requestsBefore);
    EXPECT_EQ(unit.openAttempts, 1u);
}

TEST_F(ConnectionStateTest, RemovalMatchesThePathIgnoringLetterCase) {
    const std::u16string path = u"\\\\?\\HID#VID_2F5A&PID_0002#7&2B1C&0&0000#{Aa-Zz}";
    sim.addUnit(path);
    evaluateConnectionState(true);
    ASSERT_TRUE(unitIsOpen(unitConnection));
    // The removal path differs from the opened path only in letter case, and still closes the
    // unit.
    EXPECT_EQ(deliver(0x8004, u"\\\\?\\hid#vid_2f5a&pid_0002#7&2b1c&0&0000#{aA-zZ}"), 1);
    EXPECT_EQ(window.text(control::hintBox), statusWithInstructions(msg::unitRemoved));
    expectNoUnitShown();
    EXPECT_EQ(sim.openHandleCount(), 0u);
}

TEST_F(ConnectionStateTest, RemovalDuringTheIncompatibleBoxIsIgnoredAndTheEvaluationCompletes) {
    SimUnitConfig otherEsc;
    otherEsc.escTypeCode = 0x01;
    addUnit(otherEsc);
    // A removal delivered while the incompatible box is up is ignored; the evaluation still
    // finishes with the incompatible status and no unit shown.
    window.whileBoxOpen = [&](const RecordedBox&) { remove(); };
    evaluateConnectionState(true);
    EXPECT_EQ(window.text(control::hintBox), statusWithInstructions(msg::incompatibleEsc));
    expectNoUnitShown();
}

TEST_F(ConnectionStateTest, VersionFieldsFromTheRecord) {
    const struct {
        std::uint32_t unitVersion;
        std::uint32_t bootloaderVersion;
        std::uint16_t escVersion;
        std::uint16_t productId;
        const char16_t* unitText;
        const char16_t* bootloaderText;
        const char16_t* escText;
        const char16_t* label;
    } cases[] = {
        {0x01020300, 0x01020300, 0x0200, 1, u"2.3", u"1.3.0", u"2.0", u"TUNEPUCK"},
        {0x00010200, 0x00000103, 0xFFFF, 2, u"1.2", u"1.3", u"----------", u"TUNE-CUBE"},
        {0x05000001, 0xFF00FFFF, 0x0000, 2, u"5.0.1", u"255.255.255", u"0.0", u"TUNE-CUBE"},
        {0x00000105, 0x00FF0000, 0xFFFE, 1, u"1.5", u"0.0", u"255.254", u"TUNEPUCK"},
    };
    for (const auto& c : cases) {
        CaseTransport stage(transport, window.calls);
        SimTransport& fresh = stage.sim;
        SimUnitConfig config;
        config.unitFirmwareVersion = c.unitVersion;
        config.escBootloaderVersion = c.bootloaderVersion;
        config.escFirmwareVersion = c.escVersion;
        config.productId = c.productId;
        fresh.addUnit(unitPath, config);
        evaluateConnectionState(true);
        EXPECT_EQ(window.text(control::unitVersionField), c.unitText) << std::hex << c.unitVersion;
        EXPECT_EQ(window.text(control::bootloaderVersionField), c.bootloaderText) << std::hex << c.bootloaderVersion;
        EXPECT_EQ(window.text(control::escVersionField), c.escText) << std::hex << c.escVersion;
        EXPECT_EQ(window.text(control::unitLabel), c.label);
        resetConnection(unitConnection);
    }
}

TEST_F(ConnectionStateTest, AnyProductIdButOneIsNamedTuneCube) {
    // A made-up handle and product id 7 are enough for refreshVersionFields; emptyConnection then
    // clears them from the shared record.
    unitConnection.handle = 12345;  // open as far as the presentation can tell; nothing is sent
    unitConnection.productId = 7;
    refreshVersionFields();
    EXPECT_EQ(window.text(control::unitLabel), u"TUNE-CUBE");
    emptyConnection(unitConnection);
}

TEST_F(ConnectionStateTest, UnitLabelKeepsTheLastUnitShownGreyedAfterRemoval) {
    SimUnitConfig puck;
    puck.productId = tunepuckProductId;
    addUnit(puck);
    evaluateConnectionState(true);
    sim.unplug(unitPath);
    // After removal the label keeps the last product name but is greyed; the next unit's arrival
    // replaces and enables it.
    remove();
    EXPECT_EQ(window.text(control::unitLabel), u"TUNEPUCK");
    EXPECT_FALSE(window.isEnabled(control::unitLabel));

    SimUnitConfig cube;
    cube.productId = tuneCubeProductId;
    sim.addUnit(u"/dev/hidraw-unit-1", cube);
    arrive(u"/dev/hidraw-unit-1");
    EXPECT_EQ(window.text(control::unitLabel), u"TUNE-CUBE");
    EXPECT_TRUE(window.isEnabled(control::unitLabel));
}

TEST_F(ConnectionStateTest, AppendHintSizesItsBufferFromTheBox) {
    window.texts[control::hintBox] = u"first";
    // "first" plus " and second" is 16 characters, so the box is asked for 17, the length plus
    // one.
    appendHint(u" and second", control::hintBox);
    EXPECT_EQ(window.text(control::hintBox), u"first and second");
    EXPECT_EQ(window.callsStartingWith("gettext"), std::vector<std::string>{"gettext 40004 17"});

    // A 5000-character hint is appended to in full, so the buffer follows the box's length rather
    // than a fixed size.
    const std::u16string longText(5000, u'x');
    window.texts[control::hintBox] = longText;
    appendHint(u"!", control::hintBox);
    EXPECT_EQ(window.text(control::hintBox), longText + u"!");
}

}  // namespace
