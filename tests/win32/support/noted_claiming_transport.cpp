/*
 * Forwards each transport call to the simulation. Before forwarding, listings, opens and report
 * writes append a note to a shared file; reads go unnoted. Claims never reach the simulation: they
 * go to the named mutexes in claims_. Close releases the handle's claim before forwarding.
 */
#include "tests/win32/support/noted_claiming_transport.h"

#include <windows.h>

#include <cstdio>

void NotedClaimingTransport::note(const char* what) {
    // Opened for each line and appended in one write: the processes of a test share the file.
    HANDLE file = CreateFileW(notesFile_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    char line[64];
    // One line reads "<process id> <what>", such as "4242 open"; it fits easily in 64 bytes.
    const int length = std::snprintf(line, sizeof line, "%lu %s\n", GetCurrentProcessId(), what);
    DWORD written = 0;
    if (length > 0) WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
}

bool NotedClaimingTransport::listInterfaces(std::vector<std::u16string>& paths) {
    note("list");
    return ForwardingTransport::listInterfaces(paths);
}

bool NotedClaimingTransport::listInterfacesWithIds(std::vector<ListedInterface>& interfaces) {
    note("list");
    return ForwardingTransport::listInterfacesWithIds(interfaces);
}

DeviceHandle NotedClaimingTransport::open(const std::u16string& path) {
    note("open");
    return ForwardingTransport::open(path);
}

bool NotedClaimingTransport::writeReport(DeviceHandle handle, const std::uint8_t* report, std::uint32_t length) {
    note("write");
    return ForwardingTransport::writeReport(handle, report, length);
}

UnitClaim NotedClaimingTransport::claimUnit(DeviceHandle handle, const std::u16string& path) {
    return claims_.claim(handle, path);
}

// The claim is released before the simulation closes the handle.
void NotedClaimingTransport::close(DeviceHandle handle) {
    claims_.release(handle);
    ForwardingTransport::close(handle);
}
