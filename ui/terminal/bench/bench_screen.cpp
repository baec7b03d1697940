/*
 * Keeps a bench's unit lines on the error stream. On a terminal, show erases the lines drawn
 * before by moving the cursor up over them, redraws the new ones, and keeps a copy in drawn_. That
 * copy lets say print notices above the units and then put the same lines back below them. leave
 * forgets the drawn lines, so the next erase leaves them in place. Without a terminal, show prints
 * a log line for each unit that reaches a new tenth.
 */
#include "ui/terminal/bench/bench_screen.h"

#include <algorithm>

#include "ui/terminal/progress_bar.h"
#include "ui/terminal/terminal_texts.h"
#include "ui/terminal/text_width.h"

namespace {}  // namespace

// Continuation bytes (10xxxxxx) are skipped, so only lead bytes count. For example, width 3 on
// "héllo" returns "hél": the cut comes when the fourth character's lead byte, at byte 4, is
// reached.
std::string cutToWidth(const std::string& text, std::size_t width) {
    if (width == 0) return text;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((text[at] & 0xC0) == 0x80) continue;
        if (characters++ == width) return text.substr(0, at);
    }
    return text;
}

std::string benchLineText(const BenchLine& line, std::size_t nameWidth, std::size_t serialWidth) {
    std::string text = paddedTo(line.name, nameWidth) + "  " + paddedTo(line.serial, serialWidth) + "  ";
    // A unit that is not sending shows only its state, unpadded and without a bar.
    if (!line.sending) return text + line.state;
    return text + paddedTo(line.state, 12) + "  " +
           progressBarLine(line.percent, line.blocksSent, line.blocksTotal, line.msLeft);
}

void BenchScreen::say(const std::string& text, const std::string& name) {
    erase();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (!name.empty()) err_ << name << ": ";
        err_ << text.substr(start, end - start) << "\n";
        start = end + 1;
    }
    draw(drawn_);
    err_.flush();
}

void BenchScreen::show(std::vector<BenchLine>& lines) {
    if (terminal_) {
        erase();
        draw(lines);
        drawn_ = lines;
        err_.flush();
        return;
    }
    std::size_t nameWidth = 0;
    for (const BenchLine& line : lines) nameWidth = std::max(nameWidth, shownWidth(line.name));
    for (BenchLine& line : lines) {
        if (!line.sending) continue;
        // For example, 37 percent gives tenth 3. It is printed once, then skipped until 40. Since
        // lastTenthShown starts at -1, 0 percent prints too.
        const int tenth = line.percent / 10;
        if (tenth <= line.lastTenthShown) continue;
        line.lastTenthShown = tenth;
        err_ << paddedTo(line.name, nameWidth) << "  " << line.serial << " "
             << progressLogLine(line.percent, line.blocksSent, line.blocksTotal) << "  "
             << formatTerminalText(TerminalText::timeLeft, minutesAndSeconds(line.msLeft)) << "\n";
    }
    err_.flush();
}

void BenchScreen::leave() {
    drawnCount_ = 0;
    drawn_.clear();
}

void BenchScreen::erase() {
    if (!terminal_ || drawnCount_ == 0) return;
    // Up to the first unit's line, and everything below it cleared.
    err_ << "\x1b[" << drawnCount_ << "A\r\x1b[J";
    drawnCount_ = 0;
}

void BenchScreen::draw(const std::vector<BenchLine>& lines) {
    if (!terminal_) return;
    std::size_t nameWidth = 0;
    std::size_t serialWidth = 0;
    for (const BenchLine& line : lines) {
        nameWidth = std::max(nameWidth, shownWidth(line.name));
        serialWidth = std::max(serialWidth, shownWidth(line.serial));
    }
    for (const BenchLine& line : lines) {
        // Cutting to one less than the width keeps the line out of the last column, so it cannot
        // wrap and throw off the count that erase moves up by. With 0 or 1 columns, nothing is
        // cut.
        err_ << "\r\x1b[K" << cutToWidth(benchLineText(line, nameWidth, serialWidth), columns_ > 1 ? columns_ - 1 : 0)
             << "\n";
    }
    drawnCount_ = lines.size();
}

std::string benchTable(const std::vector<std::string>& heading, const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths(heading.size(), 0);
    for (std::size_t column = 0; column < heading.size(); ++column) widths[column] = shownWidth(heading[column]);
    for (const auto& row : rows) {
        for (std::size_t column = 0; column < row.size() && column < widths.size(); ++column)
            widths[column] = std::max(widths[column], shownWidth(row[column]));
    }
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t column = 0; column < widths.size(); ++column) {
            const std::string cell = column < cells.size() ? cells[column] : std::string();
            // The last column is not padded, so rows carry no trailing spaces. Cells beyond the
            // heading's count are dropped, and a short row gets empty cells.
            text += column + 1 < widths.size() ? paddedTo(cell, widths[column]) + "  " : cell;
        }
        return text + "\n";
    };
    std::string table = line(heading);
    for (const auto& row : rows) table += line(row);
    return table;
}
