// The main dialog as it opens in this process's font, language and screen, read back from its
// controls: for every text a control ever shows, the width the font needs for it and the width
// the control gives its text. One line each, for dialog_text_fit_test:
//   font FAMILY|POINTS|PIXELS       dpi LOGICAL DPR      scale N      dialog WIDTH HEIGHT
//   text ID NEEDED GIVEN TEXT
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <cstdio>

#include "resources/language.h"
#include "ui/dialog/dialog_fit.h"
#include "ui/qt/main_dialog_window.h"

namespace {

// The width of the rectangle in which the control draws `text`.
int widthGivenToText(QWidget* widget, const QString& text) {
    if (auto* button = qobject_cast<QPushButton*>(widget)) return pushButtonTextRect(*button, text).width();
    // From where the caption starts to as far from the right edge.
    if (auto* box = qobject_cast<QGroupBox*>(widget)) return box->width() - 2 * groupBoxCaptionRect(*box, text).left();
    return widget->contentsRect().width();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    useLanguage(languageFromEnvironment());
    MainDialogWindow dialog;
    dialog.show();
    QApplication::processEvents();

    const QFontInfo font(dialog.font());
    std::printf("font %s|%g|%d\n", qPrintable(font.family()), font.pointSizeF(), font.pixelSize());
    std::printf("dpi %d %g\n", dialog.logicalDpiX(), dialog.devicePixelRatioF());
    std::printf("scale %d\n", dialog.layoutScale());
    std::printf("dialog %d %d\n", dialog.width(), dialog.height());
    for (const FixedText& fixed : mainDialogFixedTexts(currentLanguage())) {
        QWidget* widget = dialog.control(fixed.controlId);
        if (widget == nullptr) {
            std::printf("missing %d\n", fixed.controlId);
            continue;
        }
        dialog.setControlText(fixed.controlId, fixed.text);
        const QString text = displayText(fixed.text);
        const int needed = QFontMetrics(widget->font()).horizontalAdvance(text);
        std::printf("text %d %d %d %s\n", fixed.controlId, needed, widthGivenToText(widget, text), qPrintable(text));
    }
    return 0;
}
