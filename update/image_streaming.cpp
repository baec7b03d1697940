#include "update/image_streaming.h"

#include <cstring>

#include "link/commands.h"
#include "link/pause.h"
#include "resources/catalogue.h"
#include "ui/window_port.h"
#include "update/update_pauses.h"

namespace {

constexpr std::uint32_t wordBytes = 4;
constexpr std::uint32_t fullBlockWords = blockBytes / wordBytes;

void bringToTop(WindowPort& window, WindowRef dialog, WindowRef progress) {
    window.raiseWindow(dialog);
    if (progress != 0) window.raiseWindow(progress);
}

}  // namespace

CommandResult streamImage(const FirmwareImage& image, std::uint32_t& lastError, std::uint32_t* blocksSent) {
    WindowPort& window = windowPort();
    if (blocksSent != nullptr) *blocksSent = 0;
    const WindowRef dialog = window.mainDialog();

    // Centred on the main dialog, frame included.
    const ScreenRect dialogRect = window.windowRect(dialog);
    const std::int32_t x = dialogRect.left + (dialogRect.right - dialogRect.left) / 2 - progressWindowWidth / 2;
    const std::int32_t y = dialogRect.top + (dialogRect.bottom - dialogRect.top) / 2 - progressWindowHeight / 2;

    char16_t title[messageBufferSize];
    loadMessage(msg::progressTitle, title, messageBufferSize);
    // Without a progress window the blocks go all the same.
    const WindowRef progress = window.createProgressWindow(title, x, y, progressWindowWidth, progressWindowHeight);
    if (progress != 0) window.setProgressPosition(progress, 0);
    bringToTop(window, dialog, progress);

    std::uint32_t remaining = image.length;
    const std::uint8_t* position = image.data;
    WindowRef rememberedForeground = 0;
    while (remaining != 0) {
        CommandResult result;
        if (remaining >= blockBytes) {
            // Full blocks go straight from the image.
            result = writeDataBlock(unitConnection, position, fullBlockWords);
            remaining -= blockBytes;
            position += blockBytes;
        } else {
            // The short last block is padded with erased-flash bytes.
            std::uint8_t lastBlock[blockBytes];
            std::memset(lastBlock, 0xFF, sizeof lastBlock);
            std::memcpy(lastBlock, position, remaining);
            result = writeDataBlock(unitConnection, lastBlock, remaining / wordBytes);
            remaining = 0;
        }
        if (result != resultOk) {
            lastError = lastSystemError();
            if (progress != 0) window.destroyWindow(progress);
            return result;
        }

        if (blocksSent != nullptr) ++*blocksSent;
        const auto sent = static_cast<std::uint64_t>(image.length - remaining);
        if (progress != 0) window.setProgressPosition(progress, static_cast<int>(sent * 100 / image.length));

        // Another program may have had the foreground when the update began; once ours is in
        // front again, put the progress window above the dialog, a single time.
        if (rememberedForeground != dialog && rememberedForeground != progress) {
            const WindowRef foreground = window.foregroundWindow();
            if (foreground == dialog || foreground == progress) {
                rememberedForeground = foreground;
                bringToTop(window, dialog, progress);
                window.showWindow(dialog);
                if (progress != 0) window.showWindow(progress);
            }
        }

        pauseMs(updatePause::afterBlockMs);
    }

    if (progress != 0) window.destroyWindow(progress);
    return resultOk;
}
