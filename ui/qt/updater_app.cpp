/*
 * Sets the program's window icon from the embedded icon resource and runs the main dialog. The
 * record is emptied and the language chosen first; then the dialog window, its port and the window
 * keeper are installed for global use, the optional hook sees them, and the dialog is initialised
 * and run modally. The port and keeper are removed from global use before their objects go out of
 * scope.
 */
#include "ui/qt/updater_app.h"

#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include "link/unit_connection.h"
#include "resources/catalogue.h"
#include "resources/language.h"
#include "resources/resource_data.h"
#include "ui/dialog/main_dialog.h"
#include "ui/qt/main_dialog_window.h"
#include "ui/qt/qt_window_keeper.h"
#include "ui/qt/qt_window_port.h"

void applyProgramIcon() {
    const ResourceBytes resource = iconResource();
    // Without an icon resource, Qt's default window icon stays.
    if (resource.data == nullptr || resource.length == 0) return;
    QByteArray bytes(reinterpret_cast<const char*>(resource.data), static_cast<qsizetype>(resource.length));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ICO");
    QIcon icon;
    // Every size the icon file holds, so each place picks the one that fits.
    for (int index = 0; index < reader.imageCount(); ++index) {
        if (!reader.jumpToImage(index)) break;
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    // If no image of the file could be read, the icon is null and the application icon is left as
    // it was.
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

int runUpdaterDialog(DeviceNotifications& notifications, const UpdaterRunHooks& hooks) {
    emptyConnection(unitConnection);
    useLanguage(languageFromEnvironment());
    applyProgramIcon();

    MainDialogWindow dialog;
    QtWindowPort port(dialog, notifications);
    useWindowPort(&port);
    // The link's waits keep the windows alive for the desktop.
    QtWindowKeeper keeper(notifications);
    useWindowKeeper(&keeper);
    if (hooks.beforeInit != nullptr) hooks.beforeInit(dialog, port, hooks.context);

    initMainDialog();
    // Initialisation may already have ended the dialog through the port; then the dialog is never
    // shown.
    if (!port.dialogEnded()) {
        dialog.centreOnScreen();
        dialog.exec();
    }
    // Removed in reverse order of installation, before the keeper and the port are destroyed at
    // the end of this scope, so the global uses do not outlive them.
    useWindowKeeper(nullptr);
    useWindowPort(nullptr);
    return 0;
}
