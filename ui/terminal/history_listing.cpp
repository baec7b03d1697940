/*
 * Prints up to count of the newest history lines to out, and tells err instead when no history
 * file is known or it holds no lines.
 */
#include "ui/terminal/history_listing.h"

#include <string>
#include <vector>

#include "ui/terminal/terminal_texts.h"
#include "update/history/history_file.h"

void printHistory(const std::filesystem::path& file, std::size_t count, std::ostream& out, std::ostream& err) {
    if (file.empty()) {
        err << terminalText(TerminalText::historyNowhere) << "\n";
        return;
    }
    const std::vector<std::string> lines = readHistoryLines(file, count);
    if (lines.empty()) err << formatTerminalText(TerminalText::historyEmpty, file.string()) << "\n";
    for (const std::string& line : lines) out << line << "\n";
    out.flush();
    err.flush();
}
