// For the screenshot script only: drives the demo through its states by itself (presses
// Update when ready, answers every box affirmatively, closes at the end) and saves a picture
// of the screen at each state as <directory>/<prefix>-<state>.png.
#pragma once

#include <QObject>
#include <QString>
#include <set>

class MainDialogWindow;
class QTimer;

class DemoScreenshots : public QObject {
public:
    DemoScreenshots(QString directory, QString prefix);

    // Starts watching the dialog once it exists.
    void attach(MainDialogWindow& dialog);
    // Called on each pause of the update: pictures the progress window midway.
    void onUpdatePause();

private:
    void tick();
    void shoot(const QString& state);

    QString directory_;
    QString prefix_;
    MainDialogWindow* dialog_ = nullptr;
    QTimer* timer_ = nullptr;
    std::set<QString> taken_;
    int boxesSeen_ = 0;
    int ticksSinceBox_ = 0;
    int ticksShown_ = 0;
    bool updatePressed_ = false;
    bool updateFinished_ = false;
};
