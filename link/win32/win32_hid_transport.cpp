#include "link/win32/win32_hid_transport.h"

// clang-format off
#include <windows.h>
#include <setupapi.h>
// mingw-w64's HID headers declare C functions without extern "C".
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}
// clang-format on

#include <memory>

#include "link/keep_alive.h"

namespace {

HANDLE toHandle(DeviceHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// Frees the SetupAPI list however listInterfaces leaves.
struct DeviceInfoList {
    HDEVINFO list;
    ~DeviceInfoList() {
        if (list != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(list);
    }
};

// Fetches one interface's path, asking first for the size of its detail record.
bool interfacePath(HDEVINFO list, SP_DEVICE_INTERFACE_DATA& interfaceData, std::u16string& path) {
    DWORD required = 0;
    SetupDiGetDeviceInterfaceDetailW(list, &interfaceData, nullptr, 0, &required, nullptr);
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return false;
    // DWORD-aligned storage for the detail record, which starts with a DWORD.
    std::unique_ptr<DWORD[]> storage(new (std::nothrow) DWORD[(required + sizeof(DWORD) - 1) / sizeof(DWORD)]);
    if (!storage) return false;
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.get());
    // The size field holds the size of the record's fixed part, whatever the buffer's size.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(list, &interfaceData, detail, required, nullptr, nullptr)) return false;
    // The path is bounded by the buffer the system filled, even if it left no terminator.
    const std::size_t maxChars = (required - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(WCHAR);
    std::size_t length = 0;
    while (length < maxChars && detail->DevicePath[length] != L'\0') ++length;
    path.assign(reinterpret_cast<const char16_t*>(detail->DevicePath), length);
    return length > 0;
}

// Waits for the transfer in slices, serving the window between them: a unit that takes its
// time must not leave the program's windows hung for the system. A message that arrives wakes
// the wait at once, so a liveness check is answered without waiting out the slice.
DWORD waitServingWindow(HANDLE event, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        const DWORD slice = left < keepAliveIntervalMs ? left : keepAliveIntervalMs;
        const DWORD waited = MsgWaitForMultipleObjects(1, &event, FALSE, slice, QS_ALLINPUT);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_FAILED) return waited;
        if (left == 0 || (waited == WAIT_TIMEOUT && left <= keepAliveIntervalMs)) return WAIT_TIMEOUT;
        keepWindowAlive();
        // What the serving left queued (or, with no keeper, everything) wakes the wait no more;
        // only what arrives from now on does.
        GetQueueStatus(QS_ALLINPUT);
    }
}

}  // namespace

bool Win32HidTransport::fail(std::uint32_t error) {
    lastError_ = error;
    return false;
}

bool Win32HidTransport::listInterfaces(std::vector<std::u16string>& paths) {
    paths.clear();
    GUID hidClass;
    HidD_GetHidGuid(&hidClass);
    DeviceInfoList list{SetupDiGetClassDevsW(&hidClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE)};
    if (list.list == INVALID_HANDLE_VALUE) return fail(GetLastError());
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA interfaceData{};
        interfaceData.cbSize = sizeof(interfaceData);
        if (!SetupDiEnumDeviceInterfaces(list.list, nullptr, &hidClass, index, &interfaceData)) break;
        std::u16string path;
        if (interfacePath(list.list, interfaceData, path)) paths.push_back(std::move(path));
    }
    return true;
}

DeviceHandle Win32HidTransport::open(const std::u16string& path) {
    HANDLE handle =
        CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail(GetLastError());
        return invalidDeviceHandle;
    }
    return reinterpret_cast<DeviceHandle>(handle);
}

bool Win32HidTransport::getAttributes(DeviceHandle handle, HidAttributes& attributes) {
    HIDD_ATTRIBUTES record{};
    record.Size = sizeof(record);
    if (!HidD_GetAttributes(toHandle(handle), &record)) return fail(GetLastError());
    attributes.vendorId = record.VendorID;
    attributes.productId = record.ProductID;
    return true;
}

bool Win32HidTransport::getCapabilities(DeviceHandle handle, HidCapabilities& capabilities) {
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    if (!HidD_GetPreparsedData(toHandle(handle), &preparsed)) return fail(GetLastError());
    HIDP_CAPS caps{};
    const NTSTATUS status = HidP_GetCaps(preparsed, &caps);
    HidD_FreePreparsedData(preparsed);
    if (status != HIDP_STATUS_SUCCESS) return fail(static_cast<std::uint32_t>(status));
    capabilities.inputReportByteLength = caps.InputReportByteLength;
    capabilities.outputReportByteLength = caps.OutputReportByteLength;
    return true;
}

bool Win32HidTransport::transfer(DeviceHandle handle, std::uint8_t* buffer, std::uint32_t length, bool isRead) {
    const HANDLE device = toHandle(handle);
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (overlapped.hEvent == nullptr) return fail(GetLastError());

    DWORD transferred = 0;
    BOOL done = isRead ? ReadFile(device, buffer, length, nullptr, &overlapped)
                       : WriteFile(device, buffer, length, nullptr, &overlapped);
    DWORD error = done ? ERROR_SUCCESS : GetLastError();
    if (!done && error == ERROR_IO_PENDING) {
        const DWORD waited = waitServingWindow(overlapped.hEvent, replyWaitMs_);
        if (waited == WAIT_OBJECT_0) {
            done = GetOverlappedResult(device, &overlapped, &transferred, FALSE);
            error = done ? ERROR_SUCCESS : GetLastError();
        } else {
            const DWORD waitError = waited == WAIT_FAILED ? GetLastError() : ERROR_TIMEOUT;
            // The unit did not answer in time: cancel, and wait for the cancel so the
            // buffer is no longer written once we return. A transfer that completed just
            // before the cancel still counts.
            CancelIo(device);
            done = GetOverlappedResult(device, &overlapped, &transferred, TRUE);
            error = done ? ERROR_SUCCESS : waitError;
        }
    } else if (done) {
        GetOverlappedResult(device, &overlapped, &transferred, TRUE);
    }
    CloseHandle(overlapped.hEvent);
    if (!done) return fail(error);
    return true;
}

bool Win32HidTransport::writeReport(DeviceHandle handle, const std::uint8_t* report, std::uint32_t length) {
    // WriteFile does not write into the buffer; the shared transfer wants a mutable one.
    return transfer(handle, const_cast<std::uint8_t*>(report), length, false);
}

bool Win32HidTransport::readReport(DeviceHandle handle, std::uint8_t* report, std::uint32_t length) {
    return transfer(handle, report, length, true);
}

UnitClaim Win32HidTransport::claimUnit(DeviceHandle handle, const std::u16string& path) {
    const UnitClaim claim = claims_.claim(handle, path);
    if (claim != UnitClaim::claimed) fail(claims_.lastError());
    return claim;
}

void Win32HidTransport::discardPendingReports(DeviceHandle handle) {
    // The HID class driver keeps a buffer of input reports for every handle.
    HidD_FlushQueue(toHandle(handle));
}

void Win32HidTransport::close(DeviceHandle handle) {
    if (handle == invalidDeviceHandle) return;
    claims_.release(handle);
    CloseHandle(toHandle(handle));
}

std::uint32_t Win32HidTransport::lastError() { return lastError_; }
