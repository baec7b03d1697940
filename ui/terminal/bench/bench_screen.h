// What a bench shows on the error stream: on a terminal one line per unit with its port, state,
// bar, percent and time left, drawn over again in place, with notices printed above them;
// elsewhere (a log, a pipe) a line per unit at every tenth. At the end, one row per unit.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct BenchLine {
    std::string name;    // the port, or the node where the port is not known
    std::string serial;  // shown as a terminal may show it; "-" for none
    std::string state;   // in the user's language
    bool sending = false;
    int percent = 0;
    std::uint32_t blocksSent = 0;
    std::uint32_t blocksTotal = 0;
    std::uint32_t msLeft = 0;
    int lastTenthShown = -1;  // without a terminal: the last tenth a line was printed for
};

class BenchScreen {
public:
    // `columns`: the terminal's width, to which each unit's line is cut so that none wraps and
    // the lines can be drawn over; 0 where unknown.
    BenchScreen(std::ostream& err, bool terminal, std::size_t columns = 0)
        : err_(err), terminal_(terminal), columns_(columns) {}

    // Whole lines of text above the units' lines; each line of `text` is headed by `name` where
    // one is given.
    void say(const std::string& text, const std::string& name = {});
    // The units' lines as they are now: drawn over on a terminal; elsewhere a line for each unit
    // that has reached a new tenth.
    void show(std::vector<BenchLine>& lines);
    // The lines stay as last drawn; what follows goes below them.
    void leave();

private:
    void erase();
    void draw(const std::vector<BenchLine>& lines);

    std::ostream& err_;
    bool terminal_;
    std::size_t columns_;
    std::vector<BenchLine> drawn_;
    std::size_t drawnCount_ = 0;
};

// `text` cut to at most `width` characters (UTF-8 counted by characters); as it is for 0.
std::string cutToWidth(const std::string& text, std::size_t width);

// One line of a unit, without the line break.
std::string benchLineText(const BenchLine& line, std::size_t nameWidth, std::size_t serialWidth);

// The table at the end: a heading of column names and one row per unit, each column as wide as
// its widest cell (counted in characters).
std::string benchTable(const std::vector<std::string>& heading, const std::vector<std::vector<std::string>>& rows);
