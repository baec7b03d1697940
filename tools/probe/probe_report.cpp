/*
 * Produces the probe's default output. printInterfaceList opens each HID interface and prints its
 * ids and report lengths. runProbe then lets discovery find and identify a programming unit
 * through the same transport, and printIdentification prints the record. runProbe installs the
 * transport for the link at the start; at the end it resets the global unitConnection, which
 * discovery fills, and removes the transport.
 */
#include "tools/probe/probe_report.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/utf_text.h"
#include "link/device_table.h"
#include "link/discovery.h"
#include "link/unit_identity.h"

namespace {

// Paths are UTF-16 inside the link; print them as UTF-8.
std::string printable(const std::u16string& text) { return printableUtf8(text); }

std::string reason(std::uint32_t error) { return std::strerror(static_cast<int>(error)); }

std::string hex(std::uint32_t value, int digits) {
    char text[16];
    // The width comes from digits, padded with zeros: hex(0x1F, 4) gives "001F".
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// As the window shows it, with the word as the unit sent it, so that a report shows both.
std::string version(std::uint32_t word) { return versionText(word) + " (0x" + hex(word, 8) + ")"; }

std::string productName(std::uint16_t productId) {
    const UnitModel* model = findUnitModel(unitVendorId, productId);
    // The model is looked up by the fixed unit vendor id and the product id; an unknown pair
    // prints as "unknown unit".
    return model != nullptr ? printableUtf8(model->name) : "unknown unit";
}

}  // namespace

bool printInterfaceList(HidTransport& transport, std::ostream& out) {
    std::vector<std::u16string> paths;
    // Uses the plain list of paths, so ids come only from the opened interface.
    if (!transport.listInterfaces(paths)) {
        out << "cannot list HID interfaces: " << reason(transport.lastError()) << "\n";
        return false;
    }
    for (const auto& path : paths) {
        out << printable(path);
        const DeviceHandle handle = transport.open(path);
        if (handle == invalidDeviceHandle) {
            out << " open-failed: " << reason(transport.lastError()) << "\n";
            continue;
        }
        HidAttributes ids;
        HidCapabilities capabilities;
        // Each opened interface ends in one of three forms: attributes failed, ids without
        // lengths, or ids with lengths and possibly the in-use note.
        if (!transport.getAttributes(handle, ids)) {
            out << " attributes-failed: " << reason(transport.lastError()) << "\n";
        } else if (!transport.getCapabilities(handle, capabilities)) {
            out << " " << hex(ids.vendorId, 4) << ":" << hex(ids.productId, 4)
                << " capabilities-unavailable: " << reason(transport.lastError()) << "\n";
        } else {
            out << " " << hex(ids.vendorId, 4) << ":" << hex(ids.productId, 4)
                << " in=" << capabilities.inputReportByteLength << " out=" << capabilities.outputReportByteLength;
            // Tried as discovery would try it; the claim ends with the close below.
            if (isProgrammingUnit(ids.vendorId, ids.productId) &&
                transport.claimUnit(handle, path) == UnitClaim::heldByAnother)
                out << " in-use: held by another program";
            out << "\n";
        }
        // Reached for every opened interface, whichever branch printed, and this also ends any
        // claim taken above.
        transport.close(handle);
    }
    return true;
}

void printIdentification(const UnitConnection& connection, CommandResult result, std::ostream& out) {
    out << "unit: " << productName(connection.productId) << " (product " << connection.productId << ") at "
        << (connection.devicePath != nullptr ? printable(connection.devicePath) : std::string("-")) << "\n";
    out << "report lengths: in=" << connection.inputReportLength << " out=" << connection.outputReportLength << "\n";
    out << "mode: "
        << (connection.unitBootMode == 0 ? std::string("normal")
                                         : "unit bootloader (0x" + hex(connection.unitBootMode, 2) + ")")
        << "\n";
    out << "unit version: " << version(connection.unitFirmwareVersion) << "\n";
    // The raw state number, with only escLinkReady labelled ready.
    out << "ESC link state: " << connection.escLinkState
        << (connection.escLinkState == escLinkReady ? " (ready)" : " (no ESC ready)") << "\n";
    out << "ESC type code: 0x" << hex(escTypeCode(connection), 8) << "\n";
    out << "ESC firmware version: " << version(escFirmwareVersion(connection)) << "\n";
    out << "ESC bootloader version: " << version(escBootloaderVersion(connection)) << "\n";
    // The result as a decimal number and as eight hex digits.
    out << "result: " << result << " (0x" << hex(static_cast<std::uint32_t>(result), 8) << ")\n";
}

int runProbe(HidTransport& transport, std::ostream& out) {
    useHidTransport(&transport);
    out << "HID interfaces:\n";
    // The list's outcome is not used for the status; discovery below lists the interfaces on its
    // own.
    printInterfaceList(transport, out);

    DiscoveryNotes notes;
    const CommandResult result = findAndOpenUnit(unitConnection, &notes);
    // The status stays 1 unless identification returned resultOk.
    int status = 1;
    // Discovery went past it: nothing was sent to it, and another unit may have been taken.
    if (notes.unitInUse)
        out << "programming unit at " << printable(notes.unitInUsePath)
            << " is in use by another program; nothing was sent to it\n";
    // A unit in use already has its line above, so the not-found line is left out then.
    if (result == resultUnitNotFound) {
        if (!notes.unitInUse)
            out << "no programming unit found"
                << (notes.unitClosedToUser ? " (one may not be opened: check the device permissions)" : "") << "\n";
    } else if (result == resultNoUnit && !unitIsOpen(unitConnection)) {
        out << "cannot list HID interfaces: " << reason(lastSystemError()) << "\n";
    } else {
        // Any other result prints whatever the record holds, with the system error added when the
        // result is not resultOk.
        out << "programming unit:\n";
        printIdentification(unitConnection, result, out);
        if (result != resultOk)
            out << "last error: " << lastSystemError() << " (" << reason(lastSystemError()) << ")\n";
        status = result == resultOk ? 0 : 1;
    }
    // Resetting the record and unsetting the transport means neither this call's identification
    // nor the pointer to the caller's transport is left in global state.
    resetConnection(unitConnection);
    useHidTransport(nullptr);
    return status;
}
