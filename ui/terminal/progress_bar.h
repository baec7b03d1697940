// The update's progress on a terminal: the progress window's title, then on a terminal one
// line drawn over again with a bar, the percentage, the blocks sent and the time left;
// elsewhere (a log, a pipe) a line at every tenth. The bar begins as soon as the update waits
// for the first time, so that the erase, a third of the update, does not pass in silence.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "ui/terminal/update_pace.h"
#include "update/update_progress.h"

class ProgressBar final : public UpdateProgress {
public:
    ProgressBar(std::ostream& err, bool oneLine, UpdatePace& pace) : err_(err), oneLine_(oneLine), pace_(pace) {}

    // A new update: the bar may begin again.
    void reset();
    // The title and the bar at 0; once per update, whichever of the first wait and the
    // progress window comes first.
    void begin(const std::u16string& title, std::uint32_t totalBlocks);
    // While the update waits: the time left drawn anew when it changes.
    void tick();
    // A position of the streaming, with the blocks the unit has accepted so far.
    void show(int percent, std::uint32_t blocksSent);

    // The update's progress: begun with the progress window's title (unless a wait began it
    // already) and shown at 0, each block shown, and the line ended.
    void begin(std::uint32_t totalBlocks) override;
    void blockSent(std::uint32_t blocksSent, int percent) override { show(percent, blocksSent); }
    void end() override { finish(); }
    // Draws the bar again on a new line, after a notice printed over it.
    void redraw();
    // Ends the bar's line; nothing more is drawn for this update.
    void finish();

private:
    enum class State { idle, drawing, finished };
    void draw();

    std::ostream& err_;
    bool oneLine_;
    UpdatePace& pace_;
    State state_ = State::idle;
    std::uint32_t totalBlocks_ = 0;
    std::uint32_t blocksSent_ = 0;
    int percent_ = 0;
    int lastTenth_ = -1;
    std::string drawn_;
};

// The progress window's title, which heads the bar.
std::u16string progressTitle();
// "[###############---------------]  50 %  246/491 blocks  0:05 left"
std::string progressBarLine(int percent, std::uint32_t blocksSent, std::uint32_t totalBlocks, std::uint32_t msLeft);
// " 50 %  246/491 blocks"
std::string progressLogLine(int percent, std::uint32_t blocksSent, std::uint32_t totalBlocks);
// Rounded to whole seconds, as m:ss.
std::string minutesAndSeconds(std::uint32_t milliseconds);
