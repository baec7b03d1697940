#include "ui/dialog/main_dialog.h"

#include <cstdint>

#include "link/device_table.h"
#include "link/keep_alive.h"
#include "link/unit_connection.h"
#include "resources/catalogue.h"
#include "ui/dialog/connection_state.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/dialog_update.h"
#include "ui/dialog/window_port.h"
#include "update/firmware_image.h"

namespace {

constexpr int titleBufferSize = 256;
constexpr int dialogResultRegistrationFailed = 1;
constexpr int dialogResultClosed = 2;

bool notificationsRegistered = false;

void setLabel(int controlId, MessageId text) {
    char16_t buffer[messageBufferSize];
    loadMessage(text, buffer, messageBufferSize);
    windowPort().setControlText(controlId, buffer);
}

}  // namespace

void formatWindowTitle(char16_t* buffer, int capacity) {
    // Not from the catalogue: the same in both languages, and it carries the image's version.
    formatMessageText(buffer, capacity, u"ZELMARIN %s Firmware Updater %u.%u %s", escModelName,
                      static_cast<std::uint32_t>(imageFirmwareVersion >> 8),
                      static_cast<std::uint32_t>(imageFirmwareVersion & 0xFF), u"");
}

void initMainDialog() {
    WindowPort& window = windowPort();
    char16_t title[titleBufferSize];
    formatWindowTitle(title, titleBufferSize);
    window.setDialogTitle(title);

    setLabel(control::unitLabel, msg::unitLabel);
    setLabel(control::bootloaderLabel, msg::bootloaderLabel);
    setLabel(control::escLabel, msg::escLabel);

    notificationsRegistered = window.registerDeviceNotifications();
    if (!notificationsRegistered) {
        // Without arrival and removal notices the window could not follow the unit: end here.
        char16_t text[messageBufferSize];
        char16_t caption[messageBufferSize];
        loadMessage(msg::registrationFailed, text, messageBufferSize);
        loadMessage(msg::applicationErrorCaption, caption, messageBufferSize);
        window.messageBox(text, caption, BoxButtons::Ok, BoxIcon::Error);
        cleanupOnClose();
        window.endDialog(dialogResultRegistrationFailed);
        return;
    }
    evaluateConnectionState(true);
}

int handleDialogCommand(int controlId) {
    // A command that reaches the dialog while a wait of the link serves the window (the
    // update, or a discovery) is refused: Close must not end the program mid-flash.
    if (servingWindowFromWait()) return controlId == control::closeButton || controlId == control::updateButton ? 1 : 0;
    if (controlId == control::closeButton) {
        cleanupOnClose();
        windowPort().endDialog(dialogResultClosed);
        return 1;
    }
    if (controlId == control::updateButton) {
        runDialogUpdate();
        return 1;
    }
    return 0;
}

void cleanupOnClose() {
    forgetHeldUnit();
    if (notificationsRegistered) {
        windowPort().unregisterDeviceNotifications();
        notificationsRegistered = false;
    }
    resetConnection(unitConnection);
}
