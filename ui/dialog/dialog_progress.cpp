#include "ui/dialog/dialog_progress.h"

#include "resources/catalogue.h"

void DialogProgress::begin(std::uint32_t) {
    WindowPort& window = windowPort();
    dialog_ = window.mainDialog();
    rememberedForeground_ = 0;

    // Centred on the main dialog, frame included.
    const ScreenRect dialogRect = window.windowRect(dialog_);
    const std::int32_t x = dialogRect.left + (dialogRect.right - dialogRect.left) / 2 - progressWindowWidth / 2;
    const std::int32_t y = dialogRect.top + (dialogRect.bottom - dialogRect.top) / 2 - progressWindowHeight / 2;

    char16_t title[messageBufferSize];
    loadMessage(msg::progressTitle, title, messageBufferSize);
    progress_ = window.createProgressWindow(title, x, y, progressWindowWidth, progressWindowHeight);
    if (progress_ != 0) window.setProgressPosition(progress_, 0);
    bringToTop();
}

void DialogProgress::blockSent(std::uint32_t, int percent) {
    WindowPort& window = windowPort();
    if (progress_ != 0) window.setProgressPosition(progress_, percent);

    // Another program may have had the foreground when the update began; once ours is in
    // front again, put the progress window above the dialog, a single time.
    if (rememberedForeground_ != dialog_ && rememberedForeground_ != progress_) {
        const WindowRef foreground = window.foregroundWindow();
        if (foreground == dialog_ || foreground == progress_) {
            rememberedForeground_ = foreground;
            bringToTop();
            window.showWindow(dialog_);
            if (progress_ != 0) window.showWindow(progress_);
        }
    }
}

void DialogProgress::end() {
    if (progress_ != 0) windowPort().destroyWindow(progress_);
    progress_ = 0;
}

void DialogProgress::bringToTop() {
    WindowPort& window = windowPort();
    window.raiseWindow(dialog_);
    if (progress_ != 0) window.raiseWindow(progress_);
}
