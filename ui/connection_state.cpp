#include "ui/connection_state.h"

#include <memory>

#include "base/wide_text.h"
#include "link/device_table.h"
#include "link/discovery.h"
#include "link/keep_alive.h"
#include "link/unit_identity.h"
#include "resources/catalogue.h"
#include "ui/control_ids.h"
#include "ui/version_fields.h"
#include "ui/window_port.h"

namespace {

constexpr char16_t statusSeparator[] = u"\r\n\r\n";
constexpr char16_t noVersionText[] = u"0.0.0";

// The unit another program holds, while the dialog says so and tries it again.
std::u16string unitInUsePath;

// The three version fields and their labels are always greyed or shown together, in this order.
constexpr int versionControls[] = {control::unitVersionField, control::bootloaderVersionField, control::escVersionField,
                                   control::unitLabel,        control::bootloaderLabel,        control::escLabel};

// Replaces the hint with the status message and a blank line, then appends the instructions.
void showStatusWithInstructions(MessageId status) {
    char16_t text[messageBufferSize];
    loadMessage(status, text, messageBufferSize);
    appendBounded(text, messageBufferSize, statusSeparator);
    windowPort().setControlText(control::hintBox, text);
    loadMessage(msg::instructions, text, messageBufferSize);
    appendHint(text, control::hintBox);
}

void showIncompatibleEscBox() {
    char16_t caption[messageBufferSize];
    char16_t format[messageBufferSize];
    char16_t text[messageBufferSize];
    loadMessage(msg::incompatibleCaption, caption, messageBufferSize);
    loadMessage(msg::incompatibleText, format, messageBufferSize);
    formatMessageText(text, messageBufferSize, format, escModelName);
    windowPort().messageBox(text, caption, BoxButtons::Ok, BoxIcon::Information);
}

// Every outcome but ready: nothing stays open, and the user is told why and what to do.
void applyNotReady(MessageId status, bool incompatibleEsc) {
    forgetHeldUnit();
    windowPort().enableControl(control::updateButton, false);
    resetConnection(unitConnection);
    // The record is already empty while the box is open, so a removal delivered meanwhile is
    // ignored and an arrival is evaluated in full.
    if (incompatibleEsc) showIncompatibleEscBox();
    showStatusWithInstructions(status);
    refreshVersionFields();
    announceHint();
}

// Another program talks to the unit: said plainly, nothing is sent, and the unit is tried again
// until this program has it. The same status again is not shown (nor announced) anew.
void applyUnitInUse(const std::u16string& path) {
    windowPort().enableControl(control::updateButton, false);
    resetConnection(unitConnection);
    if (!unitInUsePath.empty() && unitInUsePath == path) return;
    unitInUsePath = path;
    char16_t text[messageBufferSize];
    loadMessage(msg::unitInUse, text, messageBufferSize);
    windowPort().setControlText(control::hintBox, text);
    refreshVersionFields();
    announceHint();
    windowPort().startClaimRetry(claimRetryIntervalMs);
}

void applyReady() {
    forgetHeldUnit();
    char16_t text[messageBufferSize];
    loadMessage(msg::ready, text, messageBufferSize);
    windowPort().setControlText(control::hintBox, text);
    windowPort().enableControl(control::updateButton, true);
    refreshVersionFields();
    announceHint();
}

}  // namespace

ConnectionOutcome decideConnectionOutcome(CommandResult discoveryResult, const UnitConnection& connection) {
    if (discoveryResult != resultOk) return ConnectionOutcome::NoUnit;
    if (connection.unitBootMode != 0) return ConnectionOutcome::WrongUnitMode;
    if (connection.escLinkState != escLinkReady) return ConnectionOutcome::NoUpdatableEsc;
    if (findAcceptedEsc(escTypeCode(connection)) == nullptr) return ConnectionOutcome::IncompatibleEsc;
    return ConnectionOutcome::Ready;
}

std::optional<ConnectionOutcome> evaluateConnectionState(bool firstEvaluation) {
    DiscoveryNotes notes;
    const CommandResult discoveryResult = findAndOpenUnit(unitConnection, &notes);
    return presentDiscovery(discoveryResult, notes, firstEvaluation);
}

std::optional<ConnectionOutcome> presentDiscovery(CommandResult discoveryResult, const DiscoveryNotes& notes,
                                                  bool firstEvaluation) {
    if (discoveryResult != resultOk) {
        // A unit that another program holds is a status of its own, also at an arrival.
        if (!unitIsOpen(unitConnection) && notes.unitInUse) {
            applyUnitInUse(notes.unitInUsePath);
            return ConnectionOutcome::UnitInUse;
        }
        // A unit that is present but closed to this user is worth saying, whenever discovery
        // comes back without one; a unit it did open keeps the ordinary handling.
        if (!unitIsOpen(unitConnection) && notes.unitClosedToUser) {
            applyNotReady(msg::unitNotPermitted, false);
            return ConnectionOutcome::UnitNotPermitted;
        }
        // At an arrival a failed discovery is silent: the record stays as discovery left it.
        if (!firstEvaluation) return std::nullopt;
    }
    const ConnectionOutcome outcome = decideConnectionOutcome(discoveryResult, unitConnection);
    switch (outcome) {
        case ConnectionOutcome::NoUnit:
            applyNotReady(msg::noUnit, false);
            break;
        case ConnectionOutcome::WrongUnitMode:
            applyNotReady(msg::wrongUnitMode, false);
            break;
        case ConnectionOutcome::NoUpdatableEsc:
            applyNotReady(msg::noUpdatableEsc, false);
            break;
        case ConnectionOutcome::IncompatibleEsc:
            applyNotReady(msg::incompatibleEsc, true);
            break;
        case ConnectionOutcome::Ready:
            applyReady();
            break;
        case ConnectionOutcome::UnitNotPermitted:
        case ConnectionOutcome::UnitInUse:
            // Never decided by the table; told above.
            break;
    }
    return outcome;
}

void retryHeldUnit() {
    // A tick inside a wait of the link (the update, a discovery) or inside another tick's
    // discovery acts on nothing.
    if (servingWindowFromWait()) return;
    if (unitInUsePath.empty() || unitIsOpen(unitConnection)) {
        forgetHeldUnit();
        return;
    }
    DiscoveryNotes notes;
    const std::u16string path = unitInUsePath;
    const CommandResult result = findAndOpenUnitAt(unitConnection, path, &notes);
    if (notes.unitInUse) return;  // still held: the status stands
    forgetHeldUnit();
    // The unit was gone or failed to answer: said as at the start, not left standing silently.
    presentDiscovery(result, notes, true);
}

const std::u16string& heldUnitPath() { return unitInUsePath; }

void forgetHeldUnit() {
    if (unitInUsePath.empty()) return;
    unitInUsePath.clear();
    windowPort().stopClaimRetry();
}

void handleDeviceChange(const DeviceEvent& event) {
    // Delivered while a wait of the link serves the window (during the update, or a discovery
    // already running): nothing is done in the middle of that work.
    if (servingWindowFromWait()) return;
    if (event.change == DeviceChange::arrived) {
        // Any HID interface arriving may be a unit: a full discovery, but only while none is open.
        if (!unitIsOpen(unitConnection)) evaluateConnectionState(false);
        return;
    }
    if (!unitIsOpen(unitConnection) || !equalIgnoringAsciiCase(unitConnection.devicePath, event.path.c_str())) return;
    resetConnection(unitConnection);
    windowPort().enableControl(control::updateButton, false);
    refreshVersionFields();
    showStatusWithInstructions(msg::unitRemoved);
    announceHint();
}

void refreshVersionFields() {
    WindowPort& window = windowPort();
    if (!unitIsOpen(unitConnection)) {
        window.setControlText(control::unitVersionField, noVersionText);
        window.setControlText(control::bootloaderVersionField, noVersionText);
        window.setControlText(control::escVersionField, noVersionText);
        // The unit label keeps its last text, greyed with the rest.
        for (int id : versionControls) window.enableControl(id, false);
        return;
    }
    for (int id : versionControls) window.enableControl(id, true);

    const VersionFieldTexts texts = versionFieldTexts(snapshotOf(unitConnection));
    window.setControlText(control::unitVersionField, texts.unitVersion.c_str());
    window.setControlText(control::bootloaderVersionField, texts.bootloaderVersion.c_str());
    window.setControlText(control::escVersionField, texts.escVersion.c_str());
    window.setControlText(control::unitLabel, texts.unitName.c_str());
}

void appendHint(const char16_t* text, int controlId) {
    WindowPort& window = windowPort();
    // Sized from the box's own length, so the append always fits.
    int currentLength = window.controlTextLength(controlId);
    if (currentLength < 0) currentLength = 0;
    const int capacity = textLength(text) + currentLength + 1;
    std::unique_ptr<char16_t[]> buffer(new char16_t[capacity]);
    buffer[0] = u'\0';
    const int copied = window.getControlText(controlId, buffer.get(), capacity);
    buffer[copied >= 0 && copied < capacity ? copied : 0] = u'\0';
    appendBounded(buffer.get(), capacity, text);
    window.setControlText(controlId, buffer.get());
}

void announceHint() { windowPort().announceControlText(control::hintBox); }
