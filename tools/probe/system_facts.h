// What support asks first about the machine the updater runs on: the distribution, the kernel,
// the Qt runtime the window program would load, the kind of session, and whether the udev
// rule that opens the programming unit to users is in place. Each place looked at is a
// parameter, so that tests can point it at their own files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// PRETTY_NAME of an os-release file, unquoted; "unknown" when the file or the field is missing.
std::string distributionName(const std::filesystem::path& osRelease);

// "Linux 6.1.0-18-amd64 x86_64", from uname.
std::string kernelName();

// The version the Qt core library reports of itself (its C function qVersion), loaded for the
// asking: the probe does not link Qt. "not installed" when the library cannot be loaded.
std::string qtRuntimeVersion(const std::string& library);

// XDG_SESSION_TYPE where it is set, else wayland or x11 by the display variables, else tty.
// Null or empty means unset.
std::string sessionType(const char* xdgSessionType, const char* waylandDisplay, const char* display);

// The udev rule's file name, and the folders udev reads it from (the package's, the administrator's).
inline constexpr char udevRuleName[] = "70-miralo60-updater.rules";
std::vector<std::filesystem::path> standardUdevRuleFolders();

struct UdevRuleFile {
    std::filesystem::path path;
    // An empty file or a link to /dev/null: udev takes it as the rule switched off.
    bool masked = false;
};

// Each folder's copy of the rule that exists, in the folders' order.
std::vector<UdevRuleFile> installedUdevRules(const std::vector<std::filesystem::path>& folders);
