#include "ui/dialog/connection_state.h"

#include <memory>

#include "base/wide_text.h"
#include "link/discovery.h"
#include "link/keep_alive.h"
#include "link/unit_identity.h"
#include "resources/catalogue.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/dialog_update.h"
#include "ui/dialog/window_port.h"
#include "ui/unit_session.h"
#include "ui/version_fields.h"

namespace {

constexpr char16_t statusSeparator[] = u"\r\n\r\n";
constexpr char16_t noVersionText[] = u"0.0.0";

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
    char16_t text[messageBufferSize];
    formatIncompatibleEscBox(caption, text, messageBufferSize);
    windowPort().messageBox(text, caption, BoxButtons::Ok, BoxIcon::Information);
}

// Another program talks to the unit: said plainly, and the unit is tried again until this
// program has it. The same status again is not shown (nor announced) anew.
void showUnitInUse(const UnitStatus& status) {
    WindowPort& window = windowPort();
    window.enableControl(control::updateButton, false);
    if (status.heldUnitAgain) return;
    char16_t text[messageBufferSize];
    loadMessage(msg::unitInUse, text, messageBufferSize);
    window.setControlText(control::hintBox, text);
    refreshVersionFields();
    announceHint();
    window.startClaimRetry(claimRetryIntervalMs);
}

void showReady() {
    WindowPort& window = windowPort();
    char16_t text[messageBufferSize];
    loadMessage(msg::ready, text, messageBufferSize);
    window.setControlText(control::hintBox, text);
    window.enableControl(control::updateButton, true);
    refreshVersionFields();
    announceHint();
}

// Every outcome but ready: the user is told why and what to do. The record is already empty
// while the incompatible ESC's box is open.
void showNotReady(ConnectionOutcome outcome) {
    windowPort().enableControl(control::updateButton, false);
    if (outcome == ConnectionOutcome::IncompatibleEsc) showIncompatibleEscBox();
    showStatusWithInstructions(statusMessageFor(outcome));
    refreshVersionFields();
    announceHint();
}

// The open unit pulled out: said so, with the instructions.
void showRemoval() {
    windowPort().enableControl(control::updateButton, false);
    refreshVersionFields();
    showStatusWithInstructions(msg::unitRemoved);
    announceHint();
}

// The dialog as its unit session's view.
class DialogView final : public UnitView {
public:
    void showStatus(const UnitStatus& status) override {
        if (status.unitRemoved) {
            showRemoval();
            return;
        }
        if (status.outcome == ConnectionOutcome::UnitInUse) {
            showUnitInUse(status);
            return;
        }
        if (status.claimRetryEnded) windowPort().stopClaimRetry();
        if (status.outcome == ConnectionOutcome::Ready) {
            showReady();
        } else {
            showNotReady(status.outcome);
        }
    }
    void showUpdateEnd(const UpdateOutcome& outcome) override { ::showUpdateEnd(outcome); }
};

DialogView view;
// The dialog's unit: what is open, and the unit another program holds while the dialog says so.
UnitSession session(view);

}  // namespace

std::optional<ConnectionOutcome> evaluateConnectionState(bool firstEvaluation) {
    return session.discover(firstEvaluation);
}

std::optional<ConnectionOutcome> presentDiscovery(CommandResult discoveryResult, const DiscoveryNotes& notes,
                                                  bool firstEvaluation) {
    return session.takeDiscovery(discoveryResult, notes, firstEvaluation);
}

void retryHeldUnit() {
    // A tick inside a wait of the link (the update, a discovery) or inside another tick's
    // discovery acts on nothing.
    if (servingWindowFromWait()) return;
    if (session.heldUnitPath().empty() || unitIsOpen(unitConnection)) {
        forgetHeldUnit();
        return;
    }
    session.retryHeldUnit();
}

const std::u16string& heldUnitPath() { return session.heldUnitPath(); }

void forgetHeldUnit() {
    if (session.forgetHeldUnit()) windowPort().stopClaimRetry();
}

void handleDeviceChange(const DeviceEvent& event) {
    // Delivered while a wait of the link serves the window (during the update, or a discovery
    // already running): nothing is done in the middle of that work.
    if (servingWindowFromWait()) return;
    session.follow(event);
}

UnitSession& dialogSession() { return session; }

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
