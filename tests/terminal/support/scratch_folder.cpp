/*
 * Makes a uniquely named folder under the system temporary folder with mkdtemp, which fills in the
 * XXXXXX in place, and deletes its whole tree on destruction; ScopedStateHome points
 * XDG_STATE_HOME at one such folder and restores or unsets the previous value afterwards.
 */
#include "tests/terminal/support/scratch_folder.h"

#include <stdlib.h>

#include <string>
#include <system_error>

ScratchFolder::ScratchFolder() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "miralo-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
}

ScopedStateHome::ScopedStateHome() {
    if (const char* value = getenv("XDG_STATE_HOME")) before_ = value;
    setenv("XDG_STATE_HOME", folder_.path().c_str(), 1);
}

ScopedStateHome::~ScopedStateHome() {
    if (before_) {
        setenv("XDG_STATE_HOME", before_->c_str(), 1);
    } else {
        unsetenv("XDG_STATE_HOME");
    }
}

std::filesystem::path ScopedStateHome::historyFile() const { return path() / "miralo60-updater" / "history.log"; }
