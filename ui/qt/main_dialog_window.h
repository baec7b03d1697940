// The main dialog as a Qt window, laid out from dialog template 110: its controls by id,
// the texts they were given, the red ESC fields, the logo and the close paths.
#pragma once

#include <QDialog>
#include <QPalette>
#include <map>
#include <string>

#include "ui/qt/dialog_units.h"

class QGroupBox;
class QPushButton;
class StatusAnnouncer;

class MainDialogWindow : public QDialog {
public:
    MainDialogWindow();

    QWidget* control(int controlId) const;
    void setControlText(int controlId, const std::u16string& text);
    // Exactly what was last set, "\r\n" included.
    const std::u16string& controlText(int controlId) const;

    // Has screen readers read the text out without the keyboard focus moving.
    void announce(const std::u16string& text);
    StatusAnnouncer& announcer() const { return *announcer_; }

    DialogBaseUnits baseUnits() const { return baseUnits_; }
    // How far the template's layout was grown for the texts, in 64ths (64: not at all).
    int layoutScale() const { return scale_; }
    // Places the dialog in the middle of its screen.
    void centreOnScreen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void tieLabelsToControls();
    // Grows the whole layout until every text any control shows fits it in this font.
    void fitLayoutToTexts();
    void placeControls();
    // What a control needs across to show `text` whole: the text's width and the control's frame.
    int pixelsNeededFor(QWidget* widget, const QString& text) const;

    DialogBaseUnits baseUnits_{};
    int scale_ = dialogScaleUnit;
    QPalette redFieldPalette_;
    std::map<int, QWidget*> controls_;
    std::map<int, std::u16string> texts_;
    StatusAnnouncer* announcer_ = nullptr;
};

// Where the style draws a push button's text, and a group box's caption, for this text.
QRect pushButtonTextRect(QPushButton& button, const QString& text);
QRect groupBoxCaptionRect(QGroupBox& box, const QString& caption);

// The system's UI font at the dialog's 8 points.
QFont dialogFont();
// "\r\n" as the line breaks Qt shows.
QString displayText(const std::u16string& text);
