/*
 * Writes the support report line by line: the program and its firmware image, the system facts,
 * the udev rule files, the HID interface survey with any units held by another program, and the
 * newest history lines. Where facts come from is held in SupportReportSources, so callers can
 * point the report at other folders and files; standardReportSources gives the machine's own. The
 * exit status is always 0.
 */
#include "tools/probe/support_report.h"

#include <cstdlib>

#include "base/sha256.h"
#include "base/utf_text.h"
#include "resources/resource_data.h"
#include "tools/probe/interface_report.h"
#include "tools/probe/system_facts.h"
#include "update/firmware_image.h"
#include "update/history/history_file.h"
#include "version.h"

namespace {

void printFirmware(std::ostream& out) {
    const ResourceBytes image = firmwareImageResource();
    // The version word's high byte, a dot, then its low byte: 0x0105 prints as 1.5.
    out << "firmware image: " << (imageFirmwareVersion >> 8) << "." << (imageFirmwareVersion & 0xFF) << ", "
        << image.length << " bytes, SHA-256 " << sha256Hex(image.data, image.length) << "\n";
}

void printUdevRule(const std::vector<std::filesystem::path>& folders, std::ostream& out) {
    const std::vector<UdevRuleFile> rules = installedUdevRules(folders);
    out << "udev rule: ";
    // With no rule found, the folders searched follow in parentheses; with no folders, only "not
    // installed" is printed.
    if (rules.empty()) {
        out << "not installed";
        const char* separator = " (looked in ";
        for (const std::filesystem::path& folder : folders) {
            out << separator << folder.string();
            separator = ", ";
        }
        if (!folders.empty()) out << ")";
    }
    // Found rules are listed comma-separated, each masked one marked as such.
    const char* separator = "";
    for (const UdevRuleFile& rule : rules) {
        out << separator << rule.path.string() << (rule.masked ? " (masked)" : "");
        separator = ", ";
    }
    out << "\n";
}

void printUnitsInUse(const InterfaceSurvey& survey, std::ostream& out) {
    out << "unit in use by another program:";
    // A list that could not be made gives "unknown" rather than "no".
    if (!survey.listed) out << " unknown";
    if (survey.listed && survey.unitsInUse.empty()) out << " no";
    for (const std::u16string& path : survey.unitsInUse) out << " " << printableUtf8(path);
    out << "\n";
}

void printHistory(const std::filesystem::path& file, std::ostream& out) {
    // An empty path means no history location is known, and nothing is read then.
    if (file.empty()) {
        out << "update history: no place known (no home folder)\n";
        return;
    }
    // readHistoryLines is given reportHistoryLines as the most lines to return.
    const std::vector<std::string> lines = readHistoryLines(file, reportHistoryLines);
    out << "update history (" << file.string() << "):" << (lines.empty() ? " none" : "") << "\n";
    for (const std::string& line : lines) out << "  " << line << "\n";
}

}  // namespace

SupportReportSources standardReportSources() {
    SupportReportSources sources;
    sources.udevRuleFolders = standardUdevRuleFolders();
    sources.historyFile = defaultHistoryPath();
    return sources;
}

int printSupportReport(HidTransport& transport, const SupportReportSources& sources, std::ostream& out) {
    out << "program: miralo60-probe " << miraloVersion << "\n";
    printFirmware(out);
    out << "distribution: " << distributionName(sources.osRelease) << "\n";
    out << "kernel: " << kernelName() << "\n";
    out << "Qt: " << qtRuntimeVersion(sources.qtCoreLibrary) << "\n";
    out << "session: "
        << sessionType(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")) << "\n";
    printUdevRule(sources.udevRuleFolders, out);
    out << "HID interfaces:\n";
    const InterfaceSurvey survey = printInterfaceAccess(transport, out);
    printUnitsInUse(survey, out);
    printHistory(sources.historyFile, out);
    out.flush();
    // Always 0, whatever the listing or the history gave.
    return 0;
}
