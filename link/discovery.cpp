// Finding the programming unit among the HID interfaces, and learning what it and the ESC
// behind it say about themselves.
#include "link/discovery.h"

#include <new>
#include <string>
#include <vector>

#include "link/byte_order.h"
#include "link/commands.h"
#include "link/device_table.h"

namespace {

char16_t* copyPath(const std::u16string& path) {
    char16_t* copy = new (std::nothrow) char16_t[path.size() + 1];
    if (copy == nullptr) return nullptr;
    path.copy(copy, path.size());
    copy[path.size()] = u'\0';
    return copy;
}

CommandResult identifyBootMode(UnitConnection& connection, const ReportFrame& identity) {
    connection.bootInfoA = identity[4];
    connection.bootInfoB = readLe16(&identity[5]);
    connection.bootInfoC = readLe32(&identity[7]);
    connection.bootInfoD = readLe32(&identity[11]);
    connection.bootInfoE = identity[15];
    // In its own bootloader the unit keeps its firmware version in memory, not in the reply.
    std::uint32_t words[3] = {};
    const CommandResult result = readUnitInfo(connection, words);
    if (result != resultOk) return result;
    connection.unitFirmwareVersion = words[1];
    connection.unitAuxWord = words[2];
    return resultOk;
}

CommandResult identifyNormalMode(UnitConnection& connection, const ReportFrame& identity) {
    connection.escLinkState = readLe16(&identity[4]);
    connection.escLinkDetail = readLe16(&identity[6]);
    connection.unitFirmwareVersion = readLe32(&identity[8]);
    connection.unitAuxWord = readLe32(&identity[12]);
    if (connection.escLinkState != escLinkReady) return resultOk;
    const CommandResult infoResult = readEscInfo(connection, connection.escInfoBlock);
    if (infoResult != resultOk) return infoResult;
    return readEscType(connection, connection.escTypeBlock);
}

// What became of one interface: not a unit (or not to be had), or a unit now open in the record.
enum class InterfaceVisit { passed, opened, outOfMemory };

InterfaceVisit visitInterface(UnitConnection& connection, const std::u16string& path, bool listedAsUnit,
                              DiscoveryNotes* notes) {
    HidTransport& transport = hidTransport();
    const DeviceHandle handle = transport.open(path);
    if (handle == invalidDeviceHandle) {
        if (listedAsUnit && notes != nullptr && transport.isPermissionError(transport.lastError()))
            notes->unitClosedToUser = true;
        return InterfaceVisit::passed;
    }
    HidAttributes attributes;
    if (!transport.getAttributes(handle, attributes) || !isProgrammingUnit(attributes.vendorId, attributes.productId)) {
        transport.close(handle);
        return InterfaceVisit::passed;
    }
    // Claimed before anything is sent: a unit another program holds is not spoken to at all.
    if (transport.claimUnit(handle, path) == UnitClaim::heldByAnother) {
        transport.close(handle);
        if (notes != nullptr && !notes->unitInUse) {
            notes->unitInUse = true;
            notes->unitInUsePath = path;
        }
        return InterfaceVisit::passed;
    }
    char16_t* pathCopy = copyPath(path);
    if (pathCopy == nullptr) {
        transport.close(handle);
        return InterfaceVisit::outOfMemory;
    }
    connection.productId = attributes.productId;
    connection.handle = handle;
    connection.devicePath = pathCopy;
    return InterfaceVisit::opened;
}

}  // namespace

CommandResult findAndOpenUnit(UnitConnection& connection, DiscoveryNotes* notes) {
    resetConnection(connection);
    if (notes != nullptr) *notes = DiscoveryNotes{};

    std::vector<ListedInterface> interfaces;
    if (!hidTransport().listInterfacesWithIds(interfaces)) return resultNoUnit;

    for (const ListedInterface& listed : interfaces) {
        const bool listedAsUnit = listed.idsKnown && isProgrammingUnit(listed.ids.vendorId, listed.ids.productId);
        if (listed.idsKnown && !listedAsUnit) continue;
        // The first unit in list order that can be had is taken; the interfaces after it are
        // not looked at.
        switch (visitInterface(connection, listed.path, listedAsUnit, notes)) {
            case InterfaceVisit::passed:
                continue;
            case InterfaceVisit::opened:
                return identifyUnit(connection);
            case InterfaceVisit::outOfMemory:
                return resultNoUnit;
        }
    }
    return resultUnitNotFound;
}

CommandResult findAndOpenUnitAt(UnitConnection& connection, const std::u16string& path, DiscoveryNotes* notes) {
    resetConnection(connection);
    if (notes != nullptr) *notes = DiscoveryNotes{};
    switch (visitInterface(connection, path, false, notes)) {
        case InterfaceVisit::passed:
            return resultUnitNotFound;
        case InterfaceVisit::opened:
            return identifyUnit(connection);
        case InterfaceVisit::outOfMemory:
            break;
    }
    return resultNoUnit;
}

CommandResult identifyUnit(UnitConnection& connection) {
    if (!unitIsOpen(connection) || connection.devicePath == nullptr) return resultNoUnit;

    HidCapabilities capabilities;
    if (!hidTransport().getCapabilities(connection.handle, capabilities)) return resultNoUnit;
    connection.outputReportLength = capabilities.outputReportByteLength;
    connection.inputReportLength = capabilities.inputReportByteLength;
    // Reports that do not fit the 60-byte frames, or too short to carry every command whole,
    // cannot be exchanged faithfully: such a unit is refused.
    if (!fitsReportFrame(connection.outputReportLength) || !fitsReportFrame(connection.inputReportLength) ||
        connection.outputReportLength < minOutputReportLength || connection.inputReportLength < minInputReportLength)
        return resultNoUnit;

    ReportFrame identity;
    const CommandResult result = queryIdentity(connection, identity);
    if (result != resultOk) return result;

    // The identity command has no error reply; byte 3 says which layout follows.
    connection.unitBootMode = identity[3];
    if (connection.unitBootMode != 0) return identifyBootMode(connection, identity);
    return identifyNormalMode(connection, identity);
}
