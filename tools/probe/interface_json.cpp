/*
 * Builds one interface's JSON object. Ids start from the listing and are replaced by the open
 * interface's attributes when those can be read. Report lengths come only from an open interface.
 * The handle is closed before any field is written, and fields that cannot be known are written as
 * null.
 */
#include "tools/probe/interface_json.h"

#include <cstdio>
#include <cstring>

#include "base/json_object.h"
#include "base/utf_text.h"
#include "link/device_table.h"
#include "ui/unit_json.h"

namespace {

std::string hex4(std::uint16_t value) {
    char text[8];
    // Four upper-case hex digits with leading zeros, so 0x2 gives "0002".
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

}  // namespace

std::string interfaceJson(HidTransport& transport, const ListedInterface& listed) {
    HidAttributes ids = listed.ids;
    bool idsKnown = listed.idsKnown;
    HidCapabilities capabilities;
    bool lengthsKnown = false;
    const DeviceHandle handle = transport.open(listed.path);
    // Read before anything else is called, which could overwrite it.
    const std::uint32_t openError = handle == invalidDeviceHandle ? transport.lastError() : 0;
    if (handle != invalidDeviceHandle) {
        // The open interface's ids win; when they cannot be read, the listing's ids are kept,
        // along with whether the listing knew them.
        idsKnown = transport.getAttributes(handle, ids) || idsKnown;
        lengthsKnown = transport.getCapabilities(handle, capabilities);
        transport.close(handle);
    }

    JsonObject object;
    object.deviceText("node", printableUtf8(listed.path));
    if (idsKnown) {
        object.text("vendor-id", hex4(ids.vendorId)).text("product-id", hex4(ids.productId));
    } else {
        object.null("vendor-id").null("product-id");
    }
    if (lengthsKnown) {
        object.number("in-length", capabilities.inputReportByteLength)
            .number("out-length", capabilities.outputReportByteLength);
    } else {
        object.null("in-length").null("out-length");
    }
    addUsbNames(object, listed.usb);
    object.boolean("open", handle != invalidDeviceHandle);
    if (handle == invalidDeviceHandle) {
        // strerror is applied to the code saved right after the open, so the transport calls made
        // since cannot change the reason given.
        object.text("open-error", std::strerror(static_cast<int>(openError)));
    } else {
        object.null("open-error");
    }
    // Only ids known from one of the two sources can mark an interface as a unit.
    object.boolean("unit", idsKnown && isProgrammingUnit(ids.vendorId, ids.productId));
    return object.str();
}
