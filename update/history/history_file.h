// The update history on disk: one line per confirmed update, appended by every program that
// updates (several may at once), the newest historyKeepLines kept.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

constexpr std::size_t historyKeepLines = 1000;

// Linux: $XDG_STATE_HOME/miralo60-updater/history.log (~/.local/state by default); Windows:
// %LOCALAPPDATA%\ZELMARIN\MIRALO 60 Firmware Updater\history.log. Empty when no place is known.
std::filesystem::path defaultHistoryPath();

// Appends one line, making the folder where needed, and drops the oldest lines beyond `keep`.
// Two programs appending at once never mix within a line, and a line left torn by a crash
// stays a line of its own. False when it could not be written: nothing else follows from it,
// and it never waits long for another writer.
bool appendHistoryLine(const std::filesystem::path& file, const std::string& line, std::size_t keep = historyKeepLines);

// Where the newest `keep` lines of a history's text begin, what follows the last line break
// counted with the last line; npos when the text holds no more lines than that. Each platform's
// append keeps the text from there.
std::size_t newestLinesStart(const std::string& text, std::size_t keep);

// The newest `count` lines, oldest first; lines that are not whole history lines (torn by a
// crash) are left out.
std::vector<std::string> readHistoryLines(const std::filesystem::path& file, std::size_t count);
