/*
 * Builds the main dialog as Qt widgets from the template and sizes it by dialog units, grown until
 * its texts fit. The constructor sets the dialog font and measures its base units. It then creates
 * one widget per template control, recorded in controls_ and texts_, places them at the template's
 * size, and measures each fixed text in its widget's own font. The widgets are placed again if
 * dialogScaleFor returns a larger scale. Button clicks, Escape and the window's close command all
 * go to handleDialogCommand; setControlText keeps texts_ and the widget in step, and paintEvent
 * draws the logo beside the group box.
 */
#include "ui/qt/main_dialog_window.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <vector>

#include "resources/catalogue.h"
#include "resources/dialog_template.h"
#include "ui/dialog/control_ids.h"
#include "ui/dialog/dialog_fit.h"
#include "ui/dialog/main_dialog.h"
#include "ui/qt/logo_painter.h"
#include "ui/qt/status_announcer.h"
#include "ui/qt/user_input_blocker.h"

namespace {

// Window styles of the template that the layout follows.
constexpr std::uint32_t styleDisabled = 0x08000000;
// Template style bit: a control without it gets only click focus, and the first control with it
// takes the initial focus.
constexpr std::uint32_t styleTabStop = 0x00010000;
// The low four bits of a button's style give its kind; the group box kind and the default push
// button kind are the two told apart here.
constexpr std::uint32_t buttonTypeMask = 0x0000000F;
constexpr std::uint32_t buttonGroupBox = 0x00000007;
constexpr std::uint32_t buttonDefault = 0x00000001;
// Extended style bit that right-aligns a label's text.
constexpr std::uint32_t extendedRightAligned = 0x00001000;

// A null template text becomes an empty QString.
QString qtText(const char16_t* text) { return text == nullptr ? QString() : QString::fromUtf16(text); }

}  // namespace

QFont dialogFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The system's general font at 8 points; the base units measured from it drive every size in
    // the layout.
    font.setPointSize(8);
    return font;
}

QString displayText(const std::u16string& text) {
    QString shown = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    // Catalogue texts may carry CR LF pairs; each becomes a single LF before a Qt widget shows it.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

MainDialogWindow::MainDialogWindow() : QDialog(nullptr) {
    setObjectName(QStringLiteral("mainDialog"));
    // Fixed size with a title and a close command only: no minimise, maximise or sizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    setFont(dialogFont());
    // Measured after setFont, so the base units come from the dialog font and not from the
    // application's default font.
    baseUnits_ = dialogBaseUnitsOf(font());

    // A copy of the dialog palette with red text for the active and inactive groups only, so the
    // disabled group keeps its grey.
    redFieldPalette_ = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        redFieldPalette_.setColor(group, QPalette::WindowText, QColor(255, 0, 0));
    }

    const DialogTemplate& layout = mainDialogTemplate;
    const bool german = currentLanguage() == Language::German;
    setWindowTitle(qtText(german ? layout.captionGerman : layout.captionEnglish));
    // The order matters: fitLayoutToTexts measures the widgets that createControls makes, and the
    // buddies can only be set once those widgets exist.
    createControls();
    fitLayoutToTexts();
    tieLabelsToControls();
    announcer_ = new StatusAnnouncer(this);
}

void MainDialogWindow::createControls() {
    const DialogTemplate& layout = mainDialogTemplate;
    const bool german = currentLanguage() == Language::German;
    QWidget* firstTabStop = nullptr;
    for (int i = 0; i < layout.controlCount; ++i) {
        const DialogControlTemplate& item = layout.controls[i];
        // Class names are compared in lower case, so any casing of button or edit matches; every
        // other class becomes a label.
        const QString className = QString::fromLatin1(item.className).toLower();
        const char16_t* text = german ? item.textGerman : item.textEnglish;
        QWidget* widget = nullptr;
        if (className == QLatin1String("button") && (item.style & buttonTypeMask) == buttonGroupBox) {
            auto* box = new QGroupBox(this);
            box->setTitle(qtText(text));
            box->setFocusPolicy(Qt::NoFocus);
            widget = box;
        } else if (className == QLatin1String("button")) {
            auto* button = new QPushButton(qtText(text), this);
            // As on Windows: the focused push button takes Enter, otherwise the default one does.
            button->setAutoDefault(true);
            button->setDefault((item.style & buttonTypeMask) == buttonDefault);
            const int id = item.id;
            connect(button, &QPushButton::clicked, this, [this, id] {
                if (id == control::updateButton) {
                    // The update runs here to its end; input aimed at this window meanwhile is
                    // dropped, not replayed afterwards.
                    UserInputBlocker blocker(this);
                    // The whole update runs before this returns; discardQueuedInput then drops the
                    // input queued meanwhile, before the blocker goes out of scope.
                    handleDialogCommand(id);
                    blocker.discardQueuedInput();
                } else {
                    handleDialogCommand(id);
                }
            });
            widget = button;
        } else if (className == QLatin1String("edit")) {
            auto* edit = new QPlainTextEdit(this);
            edit->setReadOnly(true);
            // The scroll bar is always shown and lines wrap at the widget's width, so a long hint
            // scrolls only vertically.
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            edit->setTabChangesFocus(true);
            // Still not editable, but a caret that the arrow keys move, so that a screen reader
            // can read the text line by line.
            edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            widget = edit;
        } else {
            auto* label = new QLabel(this);
            label->setTextFormat(Qt::PlainText);
            label->setText(qtText(text));
            const Qt::Alignment horizontal =
                (item.extendedStyle & extendedRightAligned) ? Qt::AlignRight : Qt::AlignLeft;
            label->setAlignment(horizontal | Qt::AlignTop);
            if (item.id == control::escLabel || item.id == control::escVersionField) {
                // Red text drawn transparently on the face behind it (the group box's), as the
                // face colour shows under these fields on Windows; greyed when disabled.
                label->setPalette(redFieldPalette_);
                // No background fill, so the group box's face shows through behind the red text.
                label->setAutoFillBackground(false);
            }
            widget = label;
        }
        // Group boxes and labels keep their own focus policy; any other control without the tab
        // stop style can still be focused by a click.
        if (!(item.style & styleTabStop) && !qobject_cast<QGroupBox*>(widget) && !qobject_cast<QLabel*>(widget)) {
            widget->setFocusPolicy(Qt::ClickFocus);
        }
        if ((item.style & styleTabStop) && firstTabStop == nullptr) firstTabStop = widget;
        widget->setEnabled(!(item.style & styleDisabled));
        widget->setObjectName(QStringLiteral("control%1").arg(item.id));
        controls_[item.id] = widget;
        // texts_ keeps the raw catalogue text, CR LF pairs included, and controlText hands it back
        // unchanged.
        texts_[item.id] = text == nullptr ? std::u16string() : std::u16string(text);
    }
    // The group box is only a frame: keep it beneath the labels it surrounds.
    if (QWidget* box = control(control::versionGroupBox)) box->lower();
    // The initial focus goes to the first tab-stop control in template order.
    if (firstTabStop != nullptr) firstTabStop->setFocus();
}

void MainDialogWindow::placeControls() {
    const DialogTemplate& layout = mainDialogTemplate;
    // The client area is the template's size mapped at the current scale, and it is fixed, so the
    // user cannot resize it.
    setFixedSize(dialogUnitsToPixels(0, 0, layout.width, layout.height, baseUnits_, scale_).size());
    for (int i = 0; i < layout.controlCount; ++i) {
        const DialogControlTemplate& item = layout.controls[i];
        if (QWidget* widget = control(item.id)) {
            // Each widget is placed from its template rectangle, so a new scale moves and grows
            // all controls together.
            widget->setGeometry(dialogUnitsToPixels(item.x, item.y, item.width, item.height, baseUnits_, scale_));
        }
    }
}

QRect pushButtonTextRect(QPushButton& button, const QString& text) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = text;
    // The area inside the button's frame and margins for this text, as the widget's style reports
    // it.
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
}

QRect groupBoxCaptionRect(QGroupBox& box, const QString& caption) {
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = caption;
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    // Asks the style where the caption label sits for this caption text.
    return box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
}

int MainDialogWindow::pixelsNeededFor(QWidget* widget, const QString& text) const {
    const QFontMetrics metrics(widget->font());
    const int textWidth = metrics.horizontalAdvance(text);
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // The text goes inside the button's frame and margins: what they take stays the same
        // however wide the button is.
        return button->width() - pushButtonTextRect(*button, text).width() + textWidth;
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        // The caption sits in the top frame line, as far from the right edge as from the left.
        const QRect caption = groupBoxCaptionRect(*box, text);
        // Example: a caption that starts 8 pixels in and is 90 pixels wide needs 16 + 90 = 106
        // pixels.
        return 2 * caption.left() + std::max(caption.width(), textWidth);
    }
    // For labels and the edit box, the widget's width less its contents width is the frame, and
    // the text's advance is added to it.
    return widget->width() - widget->contentsRect().width() + textWidth;
}

void MainDialogWindow::fitLayoutToTexts() {
    // Placed at the template's size first, so the widget widths that pixelsNeededFor uses are the
    // unscaled ones.
    placeControls();
    std::vector<TextNeed> needs;
    for (const FixedText& fixed : mainDialogFixedTexts(currentLanguage())) {
        // Texts whose id has no widget are left out of the needs.
        if (QWidget* widget = control(fixed.controlId)) {
            needs.push_back({fixed.controlWidthDialogUnits, pixelsNeededFor(widget, displayText(fixed.text))});
        }
    }
    scale_ = dialogScaleFor(needs, baseUnits_.x);
    // Placed again only when the scale grew; at the template's scale the first placement stands.
    if (scale_ != dialogScaleUnit) placeControls();
}

void MainDialogWindow::tieLabelsToControls() {
    // Each caption names the control beside it for assistive technology (a labelled-by
    // relation, and the hint box's name), and keeps doing so when its text changes.
    const struct {
        int label;
        int labelled;
    } pairs[] = {{control::unitLabel, control::unitVersionField},
                 {control::bootloaderLabel, control::bootloaderVersionField},
                 {control::escLabel, control::escVersionField},
                 {control::hintCaption, control::hintBox}};
    for (const auto& pair : pairs) {
        auto* label = qobject_cast<QLabel*>(control(pair.label));
        // A caption that is missing or is not a label is skipped; the buddy is set on the widget
        // itself, so it stays when the label's text changes.
        if (label != nullptr) label->setBuddy(control(pair.labelled));
    }
}

// Hands the text, with LF line ends, to the StatusAnnouncer made in the constructor.
void MainDialogWindow::announce(const std::u16string& text) { announcer_->announce(displayText(text)); }

QWidget* MainDialogWindow::control(int controlId) const {
    const auto found = controls_.find(controlId);
    return found == controls_.end() ? nullptr : found->second;
}

void MainDialogWindow::setControlText(int controlId, const std::u16string& text) {
    QWidget* widget = control(controlId);
    if (widget == nullptr) return;
    // The raw text is stored before the widget is touched, so controlText returns it exactly as it
    // was given.
    texts_[controlId] = text;
    const QString shown = displayText(text);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
        edit->setPlainText(shown);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(shown);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->setText(shown);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(shown);
    }
}

const std::u16string& MainDialogWindow::controlText(int controlId) const {
    // A static empty string, so an unknown id still yields a reference that outlives the call.
    static const std::u16string none;
    const auto found = texts_.find(controlId);
    return found == texts_.end() ? none : found->second;
}

void MainDialogWindow::centreOnScreen() {
    const QScreen* target = screen();
    if (target == nullptr) return;
    const QRect available = target->availableGeometry();
    // Uses the outer frame's size, so the whole window, title bar included, is centred within the
    // screen's available area.
    const QSize outer = frameGeometry().size();
    move(available.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

void MainDialogWindow::paintEvent(QPaintEvent* event) {
    // The logo is drawn after the dialog's own painting, over it; without a version group box no
    // logo is drawn.
    QDialog::paintEvent(event);
    QWidget* box = control(control::versionGroupBox);
    if (box == nullptr) return;
    QPainter painter(this);
    paintLogo(painter, *this, *box);
}

// Escape arrives here and is treated as the Close button, so it is refused in the same way while a
// wait of the link serves the window.
void MainDialogWindow::reject() { handleDialogCommand(control::closeButton); }

void MainDialogWindow::closeEvent(QCloseEvent* event) {
    // The window's close command ends the program like the Close button, through command 2.
    event->ignore();
    handleDialogCommand(control::closeButton);
}
