// miralo60-flash --history: the newest lines of the update history, as they stand in the file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <ostream>

constexpr std::size_t defaultHistoryListing = 20;

// The newest `count` whole lines to `out`, oldest first; a note to `err` in the current
// language when there are none, or when `file` is empty (no place for a history is known).
void printHistory(const std::filesystem::path& file, std::size_t count, std::ostream& out, std::ostream& err);
