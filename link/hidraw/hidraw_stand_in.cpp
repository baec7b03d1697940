/*
 * Reads two environment variables naming a folder that stands in for /dev and a tree that stands
 * in for /sys, lists that folder's hidraw entries in numeric order, and maps an entry path back to
 * its kernel name. Each node from hidrawNodesIn carries its entry name as kernelName, which
 * HidrawTransport then looks up under the sysfs root.
 */
#include "link/hidraw/hidraw_stand_in.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>

#include "base/utf_text.h"

namespace {

// Accepts "hidraw" followed by one to six digits: "hidraw12" passes, while "hidraw" and "hidrawx"
// fail.
bool isHidrawName(const std::string& name) {
    constexpr std::string_view prefix = "hidraw";
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + prefix.size(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Skips the six-letter prefix; only ever given names that isHidrawName accepted.
unsigned long numberOf(const std::string& name) { return std::strtoul(name.c_str() + 6, nullptr, 10); }

std::optional<std::string> absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    std::string path(value);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::optional<HidrawStandIn> hidrawStandInFromEnvironment() {
    const std::optional<std::string> folder = absoluteFromEnvironment("MIRALO60_HIDRAW_FOLDER");
    const std::optional<std::string> root = absoluteFromEnvironment("MIRALO60_SYSFS_ROOT");
    if (!folder || !root) return std::nullopt;
    return HidrawStandIn{*folder, *root};
}

std::vector<HidrawExtraNode> hidrawNodesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* entries = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(entries)) {
            if (isHidrawName(entry->d_name)) names.emplace_back(entry->d_name);
        }
        ::closedir(entries);
    }
    // Sorted by number rather than as text, so hidraw10 comes after hidraw9, not between hidraw1
    // and hidraw2.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return numberOf(a) < numberOf(b); });
    std::vector<HidrawExtraNode> nodes;
    for (const std::string& name : names) nodes.push_back({utf16FromUtf8(folder + "/" + name), {}, name});
    return nodes;
}

std::string standInKernelName(const std::string& folder, const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The last slash must sit right after `folder`, so "/f/sub/hidraw1" is rejected for folder
    // "/f".
    if (slash == std::string::npos || path.compare(0, slash, folder) != 0 || slash != folder.size()) return {};
    const std::string name = path.substr(slash + 1);
    return isHidrawName(name) ? name : std::string();
}
