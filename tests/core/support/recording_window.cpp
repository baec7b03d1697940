/*
 * Stands in for the dialog window in tests. Each override appends one text line to calls and keeps
 * what the call left behind: control texts, enabled flags, boxes, progress windows and dialog
 * results. Boxes and foreground queries take their answers from front-popped queues and fall back
 * to fixed defaults when a queue is empty. The whileBoxOpen hook runs inside messageBox, so a test
 * can act while the code under test is waiting on a modal box. Progress windows get references
 * counting up from 10, and clearRecord starts that count again.
 */
#include "tests/core/support/recording_window.h"

#include <algorithm>

#include "base/utf_text.h"

namespace {

const char* buttonsName(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::Ok:
            return "ok";
        case BoxButtons::OkCancel:
            return "okcancel";
        case BoxButtons::YesNo:
            return "yesno";
    }
    // Reached only for a value that matches no enumerator; the call line then shows "?".
    return "?";
}

const char* iconName(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Warning:
            return "warning";
        case BoxIcon::Error:
            return "error";
        case BoxIcon::Information:
            return "information";
    }
    return "?";
}

}  // namespace

std::string toUtf8(const std::u16string& text) { return printableUtf8(text); }

std::u16string RecordingWindow::text(int controlId) const {
    const auto found = texts.find(controlId);
    return found == texts.end() ? std::u16string() : found->second;
}

bool RecordingWindow::isEnabled(int controlId) const {
    const auto found = enabled.find(controlId);
    return found != enabled.end() && found->second;
}

std::vector<std::string> RecordingWindow::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> matching;
    for (const std::string& call : calls) {
        // rfind anchored at position 0 is a prefix test: "enable 1002 0" matches "enable ".
        if (call.rfind(prefix, 0) == 0) matching.push_back(call);
    }
    return matching;
}

void RecordingWindow::clearRecord() {
    // Control texts, enabled flags, the title, registration, the retry interval and all scripted
    // answers survive, so the state from an earlier evaluation stays visible once its calls have
    // been cleared.
    calls.clear();
    boxes.clear();
    progressWindows.clear();
    endDialogResults.clear();
    announcements.clear();
    // Reference numbering starts over, so the first progress window after a clear is 10 again.
    nextProgressRef_ = 10;
}

void RecordingWindow::setControlText(int controlId, const char16_t* text) {
    texts[controlId] = text;
    calls.push_back("text " + std::to_string(controlId) + " " + toUtf8(text));
}

int RecordingWindow::controlTextLength(int controlId) {
    calls.push_back("textlength " + std::to_string(controlId));
    // A length in UTF-16 code units; it is 0 for a control that was never set.
    return static_cast<int>(text(controlId).size());
}

int RecordingWindow::getControlText(int controlId, char16_t* buffer, int capacity) {
    calls.push_back("gettext " + std::to_string(controlId) + " " + std::to_string(capacity));
    // With no room even for the terminator, nothing is written to the buffer.
    if (capacity <= 0) return 0;
    const std::u16string current = text(controlId);
    // One slot is kept for the terminator: "Hello" with capacity 3 copies "He" and returns 2.
    const int copied = std::min(static_cast<int>(current.size()), capacity - 1);
    std::copy_n(current.begin(), copied, buffer);
    buffer[copied] = u'\0';
    return copied;
}

void RecordingWindow::enableControl(int controlId, bool enable) {
    enabled[controlId] = enable;
    calls.push_back("enable " + std::to_string(controlId) + " " + (enable ? "1" : "0"));
}

void RecordingWindow::setDialogTitle(const char16_t* newTitle) {
    title = newTitle;
    calls.push_back("title " + toUtf8(newTitle));
}

void RecordingWindow::announceControlText(int controlId) {
    announcements.emplace_back(controlId, text(controlId));
    calls.push_back("announce " + std::to_string(controlId));
}

BoxAnswer RecordingWindow::messageBox(const char16_t* text, const char16_t* caption, BoxButtons buttons, BoxIcon icon) {
    const RecordedBox box{text, caption, buttons, icon};
    boxes.push_back(box);
    calls.push_back(std::string("box ") + buttonsName(buttons) + " " + iconName(icon) + " " + toUtf8(box.caption) +
                    " | " + toUtf8(box.text));
    // The box is recorded before the hook runs, so the hook can see it in boxes and can still
    // change boxAnswers before the answer is taken.
    if (whileBoxOpen) whileBoxOpen(box);
    if (!boxAnswers.empty()) {
        const BoxAnswer answer = boxAnswers.front();
        boxAnswers.pop_front();
        return answer;
    }
    // Ok is also the default for OkCancel boxes, so an unscripted confirmation is accepted.
    return buttons == BoxButtons::YesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
}

WindowRef RecordingWindow::mainDialog() { return dialogRef; }

ScreenRect RecordingWindow::windowRect(WindowRef window) {
    calls.push_back("rect " + std::to_string(window));
    if (window == dialogRef) return dialogRect;
    const RecordedProgressWindow* progress = progressWindow(window);
    if (progress != nullptr)
        return {progress->x, progress->y, progress->x + progress->width, progress->y + progress->height};
    return {0, 0, 0, 0};
}

WindowRef RecordingWindow::foregroundWindow() {
    WindowRef answer = foreground;
    if (!foregroundAnswers.empty()) {
        answer = foregroundAnswers.front();
        foregroundAnswers.pop_front();
    }
    // The line records the answer actually given, whether it came from the queue or from the
    // foreground field.
    calls.push_back("foreground " + std::to_string(answer));
    return answer;
}

void RecordingWindow::raiseWindow(WindowRef window) { calls.push_back("raise " + std::to_string(window)); }

void RecordingWindow::showWindow(WindowRef window) { calls.push_back("show " + std::to_string(window)); }

WindowRef RecordingWindow::createProgressWindow(const char16_t* progressTitle, std::int32_t x, std::int32_t y,
                                                std::int32_t width, std::int32_t height) {
    calls.push_back("create-progress " + toUtf8(progressTitle) + " " + std::to_string(x) + "," + std::to_string(y) +
                    " " + std::to_string(width) + "x" + std::to_string(height));
    // A failed creation is still logged but takes no reference number and adds no entry.
    if (progressCreationFails) return 0;
    RecordedProgressWindow progress;
    progress.ref = nextProgressRef_++;
    progress.title = progressTitle;
    progress.x = x;
    progress.y = y;
    progress.width = width;
    progress.height = height;
    progressWindows.push_back(progress);
    return progress.ref;
}

void RecordingWindow::setProgressPosition(WindowRef progress, int percent) {
    calls.push_back("progress " + std::to_string(progress) + " " + std::to_string(percent));
    RecordedProgressWindow* window = progressWindow(progress);
    // A position for an unknown reference is logged but stored nowhere. A destroyed window still
    // collects positions.
    if (window != nullptr) window->positions.push_back(percent);
}

void RecordingWindow::destroyWindow(WindowRef window) {
    calls.push_back("destroy " + std::to_string(window));
    RecordedProgressWindow* progress = progressWindow(window);
    if (progress != nullptr) progress->destroyed = true;
}

bool RecordingWindow::registerDeviceNotifications() {
    calls.push_back("register");
    // Registration succeeds unless the test set registrationFails. Unregistering clears the flag
    // whatever the script says.
    registered = !registrationFails;
    return registered;
}

void RecordingWindow::unregisterDeviceNotifications() {
    calls.push_back("unregister");
    registered = false;
}

void RecordingWindow::startClaimRetry(std::uint32_t intervalMs) {
    calls.push_back("retry-timer start " + std::to_string(intervalMs));
    claimRetryIntervalMs = intervalMs;
}

void RecordingWindow::stopClaimRetry() {
    calls.push_back("retry-timer stop");
    claimRetryIntervalMs = 0;
}

void RecordingWindow::endDialog(int result) {
    calls.push_back("end " + std::to_string(result));
    endDialogResults.push_back(result);
}

// A linear search over the windows in creation order. The returned pointer points into the vector,
// so it becomes invalid once another progress window is created.
RecordedProgressWindow* RecordingWindow::progressWindow(WindowRef ref) {
    for (RecordedProgressWindow& window : progressWindows) {
        if (window.ref == ref) return &window;
    }
    return nullptr;
}
