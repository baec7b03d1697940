#include "ui/terminal/flash_session.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "base/utf_text.h"
#include "link/discovery.h"
#include "resources/dialog_template.h"
#include "ui/terminal/exit_status.h"
#include "ui/terminal/interruption.h"
#include "ui/terminal/named_node.h"
#include "ui/terminal/status_texts.h"
#include "ui/terminal/terminal_texts.h"
#include "ui/terminal/text_width.h"
#include "ui/version_fields.h"
#include "update/failure_text.h"
#include "update/firmware_image.h"
#include "update/image_streaming.h"
#include "update/update_procedure.h"

namespace {

// The version group box's caption, as the dialog template has it.
std::string versionGroupCaption() {
    return printableUtf8(groupBoxCaption(mainDialogTemplate, currentLanguage() == Language::German));
}

}  // namespace

FlashSession::FlashSession(const FlashOptions& options, Console& console, Clock& clock, WaitTimer& timer,
                           RunReport& report)
    : console_(console),
      report_(report),
      device_(options.device),
      waiting_(options.wait),
      pace_(clock, timer),
      barStream_(options.worker ? nullptr : console.err.rdbuf()),
      bar_(barStream_, console.errIsTerminal, pace_),
      confirmation_(console, options.yes, options.force),
      unit_(*this) {
    useWindowKeeper(&keeper_);
    useClock(&pace_);
    pace_.onPause = [this] {
        bar_.begin(progressTitle(), blocksTotal_);
        whileUpdateWaits();
    };
    // An affirmative answer may be the last before the first command: the update's pace starts,
    // and a signal is told about from then on, unless a question still comes to cancel at.
    confirmation_.onConfirmed = [this] {
        const std::uint32_t imageLength = loadFirmwareImage().length;
        blocksTotal_ = imageBlocks(imageLength);
        pace_.begin(imageLength);
    };
}

FlashSession::~FlashSession() {
    resetConnection(unitConnection);
    useClock(nullptr);
    useWindowKeeper(nullptr);
}

std::optional<ConnectionOutcome> FlashSession::evaluate(bool firstEvaluation) {
    return shownFor(unit_.discover(firstEvaluation));
}

bool FlashSession::waitsForClaim() const { return !unit_.heldUnitPath().empty() && !unitIsOpen(unitConnection); }

std::optional<ConnectionOutcome> FlashSession::retryHeldUnit() { return shownFor(unit_.retryHeldUnit()); }

std::optional<ConnectionOutcome> FlashSession::shownFor(std::optional<ConnectionOutcome> decided) const {
    return decided ? shown_ : std::nullopt;
}

void FlashSession::showStatus(const UnitStatus& status) {
    // The removal of the open unit closes it, as in the window; the terminal says nothing then.
    if (status.unitRemoved) return;
    reportUnit(status);
    // What the window's version fields show of the unit, read from the record before an
    // outcome other than ready closed it again.
    if (status.unit) printIdentification(*status.unit);
    if (status.outcome == ConnectionOutcome::IncompatibleEsc) printIncompatibleEsc();
    shown_ = status.outcome;
    waitingAnnounced_ = false;
    updateOffered_ = status.outcome == ConnectionOutcome::Ready;
    if (status.outcome == ConnectionOutcome::UnitInUse) {
        // The window's text speaks of the window: the terminal names the node instead.
        if (heldUnitNamed_ == status.heldUnitPath) return;
        heldUnitNamed_ = status.heldUnitPath;
        console_.err << formatTerminalText(TerminalText::unitInUse, printableUtf8(heldUnitNamed_)) << "\n";
        console_.err.flush();
        return;
    }
    heldUnitNamed_.clear();
    if (!device_.empty() &&
        (status.outcome == ConnectionOutcome::NoUnit || status.outcome == ConnectionOutcome::UnitNotPermitted)) {
        if (const std::optional<ConnectionOutcome> node = presentNamedNode()) {
            shown_ = node;
            return;
        }
    }
    printStatus(status.outcome);
}

std::optional<ConnectionOutcome> FlashSession::presentNamedNode() {
    const NamedNode node = examineNamedNode(hidTransport(), utf16FromUtf8(device_));
    if (node.kind == NamedNodeKind::unit) return std::nullopt;
    console_.err << namedNodeLine(node, device_) << "\n";
    console_.err.flush();
    return node.kind == NamedNodeKind::notPermitted ? ConnectionOutcome::UnitNotPermitted : ConnectionOutcome::NoUnit;
}

std::optional<ConnectionOutcome> FlashSession::follow(const DeviceEvent& event) {
    // As in the window, an arrival leads to a discovery only while no unit is open.
    const std::optional<ConnectionOutcome> decided = unit_.follow(event);
    return event.change == DeviceChange::arrived ? shownFor(decided) : std::nullopt;
}

bool FlashSession::updateOffered() const { return unitIsOpen(unitConnection) && updateOffered_; }

UpdateEnd FlashSession::update() {
    confirmation_.reset();
    noticeShown_ = false;
    bar_.reset();

    const UpdateOutcome outcome = unit_.update(confirmation_, progress_);
    if (confirmation_.refusal() == Refusal::interrupted) return UpdateEnd::cancelled;
    if (outcome.result == UpdateResult::notConfirmed) {
        printRefusal(confirmation_.refusal());
        return UpdateEnd::notConfirmed;
    }
    return outcome.result == UpdateResult::succeeded ? UpdateEnd::succeeded : UpdateEnd::failed;
}

void FlashSession::showUpdateEnd(const UpdateOutcome& outcome) {
    bar_.finish();
    pace_.end();
    waitingAnnounced_ = false;
    // A declined update says why once the caller knows whether a signal declined it.
    if (outcome.result == UpdateResult::notConfirmed) return;
    // As in the window: a declined update may be asked for again, an update that ran may not.
    updateOffered_ = false;
    const bool succeeded = outcome.result == UpdateResult::succeeded;
    if (!succeeded) printFailure(outcome);
    // What the window says now: the success, or its advice after the failure box.
    console_.err << catalogueLines(succeeded ? msg::updateSucceeded : msg::updateFailedHint) << "\n";
    console_.err.flush();
    report_.updateEnded(nodeOfOpenUnit(), outcome, std::time(nullptr));
}

std::string FlashSession::nodeOfOpenUnit() const {
    if (unitConnection.devicePath != nullptr) return printableUtf8(unitConnection.devicePath);
    return device_;
}

void FlashSession::reportUnit(const UnitStatus& status) {
    SeenUnit seen;
    seen.state = connectionOutcomeName(status.outcome);
    if (status.outcome == ConnectionOutcome::UnitInUse) {
        seen.node = printableUtf8(status.heldUnitPath);
        seen.usb = hidTransport().usbNamesOf(status.heldUnitPath);
    } else {
        seen.node = nodeOfOpenUnit();
        // Nothing at all was found: there is no unit to report.
        if (seen.node.empty()) return;
    }
    if (status.unit) {
        seen.identified = true;
        seen.snapshot = *status.unit;
        seen.productId = status.unit->productId;
        seen.usb = status.unit->usb;
    } else if (unitConnection.devicePath != nullptr) {
        seen.productId = unitConnection.productId;
        seen.usb = hidTransport().usbNamesOf(unitConnection.devicePath);
    }
    report_.unitSeen(seen);
}

void FlashSession::Progress::begin(std::uint32_t blocksTotal) {
    lastPercent_ = -1;
    node_ = session_.nodeOfOpenUnit();
    usb_ = hidTransport().usbNamesOf(utf16FromUtf8(node_));
    session_.bar_.begin(blocksTotal);
    blockSent(0, 0);
}

void FlashSession::Progress::blockSent(std::uint32_t blocksSent, int percent) {
    if (blocksSent > 0) session_.bar_.blockSent(blocksSent, percent);
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    UnitProgress progress;
    progress.node = node_;
    progress.usb = usb_;
    progress.percent = percent;
    progress.blocksSent = blocksSent;
    progress.blocksTotal = session_.blocksTotal_;
    progress.msLeft = session_.pace_.msLeft();
    session_.report_.progress(progress);
}

int FlashSession::cancelled() {
    endLineAfterSignal();
    console_.err << terminalText(TerminalText::cancelled) << "\n";
    console_.err.flush();
    const int signalNumber = interruptionSignal();
    return flashExit::signalBase + signalNumber;
}

void FlashSession::endLineAfterSignal() {
    // The terminal has echoed ^C, or a question waits for its answer, on the current line.
    console_.err << "\n";
    console_.err.flush();
}

void FlashSession::announceWaiting() {
    if (waitingAnnounced_) return;
    waitingAnnounced_ = true;
    console_.err << terminalText(waitsForClaim() ? TerminalText::waitingForClaim : TerminalText::waiting) << "\n";
    console_.err.flush();
}

void FlashSession::whileUpdateWaits() {
    noticeInterruption();
    if (pace_.running()) bar_.tick();
}

void FlashSession::noticeInterruption() {
    if (noticeShown_ || !pace_.running() || !interruptionNoted()) return;
    noticeShown_ = true;
    // On its own line, also when the bar is being drawn over.
    const std::uint32_t seconds = std::max<std::uint32_t>(1, (pace_.msLeft() + 500) / 1000);
    console_.err << (console_.errIsTerminal ? "\r\x1b[K" : "")
                 << formatTerminalText(TerminalText::mustNotInterrupt, seconds) << "\n";
    console_.err.flush();
    bar_.redraw();
}

void FlashSession::printIdentification(const UnitSnapshot& unit) {
    // The rows of the version group: the unit's name, then the generic labels of the others.
    const VersionFieldTexts fields = versionFieldTexts(unit);
    const std::pair<std::string, std::string> rows[] = {
        {terminalLines(fields.unitName), terminalLines(fields.unitVersion)},
        {catalogueLines(msg::bootloaderLabel), terminalLines(fields.bootloaderVersion)},
        {catalogueLines(msg::escLabel), terminalLines(fields.escVersion)}};
    std::size_t width = 0;
    for (const auto& [label, field] : rows) width = std::max(width, shownWidth(label));
    console_.err << versionGroupCaption() << "\n";
    for (const auto& [label, field] : rows)
        console_.err << "  " << label << std::string(width - shownWidth(label) + 2, ' ') << field << "\n";
    console_.err.flush();
}

void FlashSession::printIncompatibleEsc() {
    // What the window's information box says, before the status.
    char16_t caption[messageBufferSize];
    char16_t text[messageBufferSize];
    formatIncompatibleEscBox(caption, text, messageBufferSize);
    bar_.finish();
    console_.err << terminalLines(caption) << "\n" << terminalLines(text) << "\n";
    console_.err.flush();
}

void FlashSession::printStatus(ConnectionOutcome outcome) {
    if (outcome == ConnectionOutcome::Ready) {
        console_.err << terminalText(TerminalText::ready) << "\n";
    } else {
        // The status message, and the instructions after it the first time, as the window has them.
        console_.err << catalogueLines(statusMessageFor(outcome)) << "\n";
        if (!instructionsShown_) console_.err << "\n" << terminalInstructions(waiting_) << "\n";
        instructionsShown_ = true;
    }
    console_.err.flush();
}

void FlashSession::printRefusal(Refusal refusal) {
    TerminalText why = TerminalText::declined;
    if (refusal == Refusal::noTerminal) why = TerminalText::noTerminalToAsk;
    if (refusal == Refusal::needsForce) why = TerminalText::reflashNeedsForce;
    console_.err << terminalText(why) << "\n";
    console_.err.flush();
}

void FlashSession::printFailure(const UpdateOutcome& outcome) {
    char16_t text[messageBufferSize];
    formatFailureText(outcome, text, messageBufferSize);
    console_.err << catalogueLines(msg::updateFailedCaption) << "\n" << terminalLines(text) << "\n";
    console_.err.flush();
}

int exitStatusFor(UpdateEnd end) {
    switch (end) {
        case UpdateEnd::succeeded:
            return flashExit::updated;
        case UpdateEnd::failed:
            return flashExit::updateFailed;
        case UpdateEnd::notConfirmed:
            return flashExit::notConfirmed;
        case UpdateEnd::cancelled:
            break;
    }
    return flashExit::signalBase + interruptionSignal();
}
