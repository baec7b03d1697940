// miralo60-probe --report: everything support asks for, in one text a user can paste: the
// program and the image it carries, the system, the HID interfaces and who may open them,
// a unit that another program holds, the udev rule, and the newest lines of the update history.
// Nothing is sent to any unit.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "link/hid_transport.h"

// Where the report looks; the program's places by default, a test's own files in tests.
struct SupportReportSources {
    std::filesystem::path osRelease = "/etc/os-release";
    std::vector<std::filesystem::path> udevRuleFolders;  // empty: none looked at
    std::filesystem::path historyFile;                   // empty: no place for a history known
    std::string qtCoreLibrary = "libQt6Core.so.6";
};

// The program's own places: the standard udev folders and the user's history file.
SupportReportSources standardReportSources();

constexpr std::size_t reportHistoryLines = 20;

// Prints the report to `out`. Exit status 0.
int printSupportReport(HidTransport& transport, const SupportReportSources& sources, std::ostream& out);
