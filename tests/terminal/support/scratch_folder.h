// A private folder for one test, removed with everything in it when the test ends; and the
// user's state folder pointed into one, so that a program run by a test keeps its history
// there and never in the real user's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Empty when no folder could be made.
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class ScopedStateHome {
public:
    ScopedStateHome();
    ~ScopedStateHome();
    ScopedStateHome(const ScopedStateHome&) = delete;
    ScopedStateHome& operator=(const ScopedStateHome&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }
    // Where the programs keep their history under it.
    std::filesystem::path historyFile() const;

private:
    ScratchFolder folder_;
    std::optional<std::string> before_;
};
