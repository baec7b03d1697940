/*
 * Assembles the JSON report. Every listed interface becomes one object through interfaceJson. The
 * programming units are then found and surveyed, and each becomes one object through unitJson.
 * Both arrays go into one object printed on a single line. USB names missing from the listing are
 * asked for per path before either kind of object is written.
 */
#include "tools/probe/json_report.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/json_object.h"
#include "tools/probe/interface_json.h"
#include "tools/probe/unit_json.h"
#include "ui/unit_survey.h"
#include "version.h"

namespace {

// The listing may leave the names out (a platform that tells them only per path).
void completeUsbNames(HidTransport& transport, const std::u16string& path, UsbNames& usb) {
    // Names are looked up only when both are empty; a listing that gave either name keeps what it
    // gave.
    if (usb.port.empty() && usb.serial.empty()) usb = transport.usbNamesOf(path);
}

std::string arrayOf(const std::vector<std::string>& values) {
    std::string array = "[";
    for (const std::string& value : values) {
        // A comma goes before every element but the first, since the text is longer than "[" once
        // one element is in.
        if (array.size() > 1) array += ',';
        array += value;
    }
    return array + "]";
}

}  // namespace

int printJsonReport(HidTransport& transport, std::ostream& out) {
    JsonObject report;
    report.number("schema", 1).text("program", "miralo60-probe").text("version", miraloVersion);
    std::vector<ListedInterface> listed;
    if (!transport.listInterfacesWithIds(listed)) {
        const std::string reason = std::strerror(static_cast<int>(transport.lastError()));
        // Both arrays are still given, empty, so the same keys appear even on failure.
        report.raw("interfaces", "[]").raw("units", "[]").text("error", "cannot list HID interfaces: " + reason);
        out << report.str() << "\n";
        out.flush();
        return 1;
    }
    std::vector<std::string> interfaces;
    for (ListedInterface& one : listed) {
        completeUsbNames(transport, one.path, one.usb);
        interfaces.push_back(interfaceJson(transport, one));
    }

    // Identification talks through the transport the link uses.
    HidTransport& before = hidTransport();
    // The link's transport is set for the survey and put back afterwards, so whatever the caller
    // had installed remains after the call.
    useHidTransport(&transport);
    std::vector<SurveyedUnit> surveyed = findProgrammingUnits(transport);
    surveyUnits(transport, surveyed);
    useHidTransport(&before);
    std::vector<std::string> units;
    for (SurveyedUnit& unit : surveyed) {
        completeUsbNames(transport, unit.path, unit.usb);
        units.push_back(unitJson(unit));
    }

    report.raw("interfaces", arrayOf(interfaces)).raw("units", arrayOf(units));
    out << report.str() << "\n";
    out.flush();
    return 0;
}
