#include "ui/qt/window_forward.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include "ui/qt/main_dialog_window.h"
#include "ui/qt_desktop/x11_activation.h"

namespace {

MainDialogWindow* shownMainDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = dynamic_cast<MainDialogWindow*>(widget);
        if (dialog != nullptr && dialog->isVisible()) return dialog;
    }
    return nullptr;
}

}  // namespace

void bringProgramWindowForward(const ActivationTokens& tokens) {
    // Before the dialog is first shown there is nothing to bring: it comes up in front anyway.
    MainDialogWindow* dialog = shownMainDialog();
    if (dialog == nullptr) return;
    if (dialog->isMinimized()) dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* target = modal != nullptr ? modal : dialog;
    // Qt's Wayland shell integration (6.4) activates with the token it finds here and clears it.
    if (QGuiApplication::platformName() == QLatin1String("wayland") && !tokens.activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", tokens.activationToken.toUtf8());
    dialog->raise();
    if (target != dialog) target->raise();
    // Qt's own request goes with Qt's own, older time: it would only undo the launcher's.
    if (!activateWithLaunchTime(*target, tokens.desktopStartupId)) target->activateWindow();
}
