// Statuses read out by screen readers without the keyboard focus moving: a hidden child of the
// dialog that assistive technology sees as a notification, named by the status and shown to
// it anew for each one. Qt 6.4 has no announcement event; over AT-SPI a notification coming
// into view (object:state-changed:showing) is what screen readers present wherever the focus
// is, and they read it by its name.
#pragma once

#include <QString>
#include <QWidget>

class StatusAnnouncer : public QWidget {
public:
    explicit StatusAnnouncer(QWidget* dialog);

    // Until the dialog has first been activated a status waits, and only the last one is
    // told: before that the screen reader is busy presenting the new window.
    void announce(const QString& text);
    // The status last told; empty before the first.
    QString announced() const { return accessibleName(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present(const QString& text);

    QString waiting_;
    bool hasWaiting_ = false;
    bool dialogActivated_ = false;
};
