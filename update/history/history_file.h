// The update history on disk: one line per confirmed update, appended by every program that
// updates (several may at once), the newest historyKeepLines kept.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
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
// counted with the last line; npos when the text holds no more lines than that.
std::size_t newestLinesStart(const std::string& text, std::size_t keep);

// What a history whose whole text is `text` is rotated to: its newest `keep` lines; nothing when
// it holds no more and stays as it is. Each platform's append writes it to rotationFilePath,
// which then replaces the history, so that a crash leaves either the old file or the new one.
std::optional<std::string> rotatedHistoryText(const std::string& text, std::size_t keep);

// The file a rotation writes before it replaces `file`: beside it, on the same volume, and one
// per process, so that two programs rotating at once never write into the same one.
std::filesystem::path rotationFilePath(const std::filesystem::path& file, unsigned long processId);

// The newest `count` lines, oldest first; lines that are not whole history lines (torn by a
// crash) are left out.
std::vector<std::string> readHistoryLines(const std::filesystem::path& file, std::size_t count);
