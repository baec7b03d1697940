#include "update/history/file_update_history.h"

#include <ctime>
#include <utility>

#include "update/history/history_file.h"
#include "update/history/history_line.h"
#include "version.h"

FileUpdateHistory::FileUpdateHistory(std::string program, std::filesystem::path file)
    : program_(std::move(program)), file_(std::move(file)) {}

std::filesystem::path FileUpdateHistory::defaultHistoryFile() { return defaultHistoryPath(); }

void FileUpdateHistory::record(const UpdateOutcome& outcome) {
    // A history that cannot be written changes nothing for the user: the result is not used.
    (void)appendHistoryLine(file_, historyLine(outcome, program_, miraloVersion, std::time(nullptr)));
}
