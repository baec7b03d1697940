/*
 * Gathers what a support report says about the machine: the PRETTY_NAME of an os-release file, the
 * uname names, the version a Qt core library reports once loaded at run time, a session type from
 * environment values, and which udev folders hold the rule file. Each function answers with a
 * fixed text such as "unknown" or "not installed" instead of failing.
 */
#include "tools/probe/system_facts.h"

#include <dlfcn.h>
#include <sys/utsname.h>

#include <fstream>
#include <system_error>

namespace {

bool isSet(const char* value) { return value != nullptr && value[0] != '\0'; }

// A value of an os-release line: quoted in double or single quotes, or bare.
std::string unquoted(std::string value) {
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    // Matching quotes at both ends are dropped, so "My Linux" becomes My Linux; a value with one
    // quote or mixed quotes keeps them.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    std::string plain;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash is dropped and the character after it kept as is, so \" gives a quote; a
        // backslash at the very end stays.
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        plain += value[i];
    }
    return plain;
}

}  // namespace

std::string distributionName(const std::filesystem::path& osRelease) {
    std::ifstream in(osRelease);
    std::string line;
    const std::string key = "PRETTY_NAME=";
    while (std::getline(in, line)) {
        // Only a line starting with the key counts, and the first such line decides.
        if (line.rfind(key, 0) != 0) continue;
        const std::string name = unquoted(line.substr(key.size()));
        return name.empty() ? "unknown" : name;
    }
    return "unknown";
}

std::string kernelName() {
    utsname names{};
    if (uname(&names) != 0) return "unknown";
    return std::string(names.sysname) + " " + names.release + " " + names.machine;
}

std::string qtRuntimeVersion(const std::string& library) {
    // Left loaded: a library's own teardown is no business of a short diagnostic.
    void* qtCore = dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (qtCore == nullptr) return "not installed";
    using VersionFunction = const char* (*)();
    const auto version = reinterpret_cast<VersionFunction>(dlsym(qtCore, "qVersion"));
    // A missing qVersion symbol or a null answer reads as "unknown".
    const std::string text = version != nullptr && version() != nullptr ? version() : "unknown";
    dlclose(qtCore);
    return text;
}

std::string sessionType(const char* xdgSessionType, const char* waylandDisplay, const char* display) {
    if (isSet(xdgSessionType)) return xdgSessionType;
    if (isSet(waylandDisplay)) return "wayland";
    if (isSet(display)) return "x11";
    return "tty";
}

std::vector<std::filesystem::path> standardUdevRuleFolders() { return {"/usr/lib/udev/rules.d", "/etc/udev/rules.d"}; }

std::vector<UdevRuleFile> installedUdevRules(const std::vector<std::filesystem::path>& folders) {
    std::vector<UdevRuleFile> found;
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
        const std::filesystem::path rule = folder / udevRuleName;
        // symlink_status does not follow a link, so a link whose target is gone still counts as
        // present.
        if (!std::filesystem::exists(std::filesystem::symlink_status(rule, error))) continue;
        // This follows the link, so a link to /dev/null is not a regular file and counts as
        // masked, as does an entry whose check fails.
        const bool regular = std::filesystem::is_regular_file(rule, error);
        const bool empty = regular && std::filesystem::file_size(rule, error) == 0;
        found.push_back({rule, !regular || empty});
    }
    return found;
}
