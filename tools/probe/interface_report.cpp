/*
 * Prints one line per listed HID interface for the support report and gathers, in an
 * InterfaceSurvey, whether the list could be made and which programming units another program
 * holds. Each interface is opened, its ids and report lengths read, a unit's claim tried, and the
 * handle closed before the next one.
 */
#include "tools/probe/interface_report.h"

#include <cstdio>
#include <cstring>

#include "base/utf_text.h"
#include "link/device_table.h"

namespace {

std::string idsText(bool known, const HidAttributes& ids) {
    // Placeholder used when neither the listing nor the open interface gave ids.
    if (!known) return "????:????";
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", ids.vendorId, ids.productId);
    return text;
}

std::string reason(std::uint32_t error) { return std::strerror(static_cast<int>(error)); }

}  // namespace

InterfaceSurvey printInterfaceAccess(HidTransport& transport, std::ostream& out) {
    InterfaceSurvey survey;
    std::vector<ListedInterface> interfaces;
    if (!transport.listInterfacesWithIds(interfaces)) {
        out << "  cannot list HID interfaces: " << reason(transport.lastError()) << "\n";
        // listed stays false, which the report later shows as an unknown in-use state.
        return survey;
    }
    survey.listed = true;
    if (interfaces.empty()) out << "  none\n";
    for (const ListedInterface& listed : interfaces) {
        out << "  " << printableUtf8(listed.path);
        const DeviceHandle handle = transport.open(listed.path);
        if (handle == invalidDeviceHandle) {
            // An interface that will not open shows only the listing's ids, and nothing more is
            // tried on it.
            out << " " << idsText(listed.idsKnown, listed.ids) << " open: no (" << reason(transport.lastError())
                << ")\n";
            continue;
        }
        HidAttributes ids = listed.ids;
        // Attributes read from the open interface override the listing's, which stay when the read
        // fails.
        const bool idsKnown = transport.getAttributes(handle, ids) || listed.idsKnown;
        out << " " << idsText(idsKnown, ids);
        HidCapabilities capabilities;
        if (transport.getCapabilities(handle, capabilities)) {
            out << " in=" << capabilities.inputReportByteLength << " out=" << capabilities.outputReportByteLength;
        } else {
            out << " lengths unknown (" << reason(transport.lastError()) << ")";
        }
        out << " open: yes";
        // Tried as discovery would try it; the claim ends with the close below.
        if (idsKnown && isProgrammingUnit(ids.vendorId, ids.productId) &&
            transport.claimUnit(handle, listed.path) == UnitClaim::heldByAnother) {
            out << " in-use: held by another program";
            // Only a claim refused because another program holds the unit counts; any other claim
            // result adds nothing to the line.
            survey.unitsInUse.push_back(listed.path);
        }
        out << "\n";
        transport.close(handle);
    }
    return survey;
}
