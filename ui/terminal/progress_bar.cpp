/*
 * Draws the progress of one update on the error stream. In one-line mode a bar with the
 * percentage, the blocks and the pace's time left is redrawn in place with a carriage return and
 * an erase to the line's end. Otherwise a plain line is written at each new tenth. State moves
 * from idle to drawing in begin and from drawing to finished in finish, and only reset brings it
 * back to idle, so each update begins the bar once. drawn_ holds the last line written, so that an
 * identical line is not written again.
 */
#include "ui/terminal/progress_bar.h"

#include <algorithm>
#include <cstdio>

#include "resources/catalogue.h"
#include "ui/terminal/console.h"
#include "ui/terminal/terminal_texts.h"

namespace {

constexpr int barWidth = 30;
// Back to the line's start; the rest of an earlier, longer line cleared after it.
constexpr char lineStart[] = "\r";
constexpr char clearToEnd[] = "\x1b[K";

}  // namespace

std::string minutesAndSeconds(std::uint32_t milliseconds) {
    // Rounded to the nearest second: 1499 ms gives 0:01, 1500 ms gives 0:02, and 75000 ms gives
    // 1:15.
    const std::uint32_t seconds = (milliseconds + 500) / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    return text;
}

std::string progressLogLine(int percent, std::uint32_t blocksSent, std::uint32_t totalBlocks) {
    char text[96];
    std::snprintf(text, sizeof text, "%3d %%  %u/%u %s", percent, blocksSent, totalBlocks,
                  terminalText(TerminalText::blocks));
    return text;
}

std::string progressBarLine(int percent, std::uint32_t blocksSent, std::uint32_t totalBlocks, std::uint32_t msLeft) {
    // A percentage outside 0..100 is clamped for the bar only, while the printed number stays as
    // given. For 50 %, 50*30/100 gives 15 hashes and 15 dashes; for 33 %, 990/100 gives 9 hashes.
    const int filled = std::clamp(percent, 0, 100) * barWidth / 100;
    std::string line = "[";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(barWidth - filled), '-');
    line += "] ";
    line += progressLogLine(percent, blocksSent, totalBlocks);
    line += "  ";
    line += formatTerminalText(TerminalText::timeLeft, minutesAndSeconds(msLeft));
    return line;
}

void ProgressBar::reset() {
    state_ = State::idle;
    drawn_.clear();
}

void ProgressBar::begin(const std::u16string& title, std::uint32_t totalBlocks) {
    // A second begin, from the first wait and then from the progress window, does nothing until
    // reset.
    if (state_ != State::idle) return;
    state_ = State::drawing;
    totalBlocks_ = totalBlocks;
    blocksSent_ = 0;
    percent_ = 0;
    // At -1, the first show at 0 % (tenth 0) writes a log line as well.
    lastTenth_ = -1;
    err_ << terminalLines(title) << "\n";
    if (oneLine_) draw();
    err_.flush();
}

std::u16string progressTitle() {
    char16_t title[messageBufferSize];
    loadMessage(msg::progressTitle, title, messageBufferSize);
    return title;
}

void ProgressBar::begin(std::uint32_t totalBlocks) {
    begin(progressTitle(), totalBlocks);
    // The streaming starts at 0, also when a wait began the bar.
    show(0, 0);
}

void ProgressBar::tick() {
    // In log mode a tick writes nothing: the time left appears only in the redrawn bar.
    if (state_ == State::drawing && oneLine_) draw();
}

void ProgressBar::show(int percent, std::uint32_t blocksSent) {
    if (state_ != State::drawing) return;
    blocksSent_ = blocksSent;
    percent_ = percent;
    if (oneLine_) {
        draw();
        return;
    }
    // E.g. from 19 % to 20 % the tenth goes from 1 to 2 and one line is written; a fall in percent
    // writes nothing.
    const int tenth = percent / 10;
    if (tenth > lastTenth_) {
        lastTenth_ = tenth;
        err_ << progressLogLine(percent, blocksSent_, totalBlocks_) << "\n";
        err_.flush();
    }
}

void ProgressBar::redraw() {
    // Forgetting the drawn line makes draw write it again even when it has not changed.
    drawn_.clear();
    tick();
}

void ProgressBar::finish() {
    if (state_ != State::drawing) return;
    state_ = State::finished;
    // The bar's line has no newline of its own, so one is written here to move later output below
    // it.
    if (oneLine_) err_ << "\n";
    err_.flush();
}

void ProgressBar::draw() {
    const std::string line = progressBarLine(percent_, blocksSent_, totalBlocks_, pace_.msLeft());
    // A tick where neither the counts nor the rounded time left changed writes nothing.
    if (line == drawn_) return;
    drawn_ = line;
    err_ << lineStart << line << clearToEnd;
    err_.flush();
}
