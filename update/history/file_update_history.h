// The history port over the history file: what the programs install.
#pragma once

#include <filesystem>
#include <string>

#include "update/update_history.h"

class FileUpdateHistory final : public UpdateHistory {
public:
    // `program` names the program in each line; `file` defaults to the platform's place.
    explicit FileUpdateHistory(std::string program, std::filesystem::path file = defaultHistoryFile());
    void record(const UpdateOutcome& outcome) override;

    const std::filesystem::path& file() const { return file_; }
    static std::filesystem::path defaultHistoryFile();

private:
    std::string program_;
    std::filesystem::path file_;
};
