/*
 * Decides what a path given with --device is when discovery found no unit there, and words that in
 * one line. The device listing's ids are asked first, so a listed device with another maker's ids
 * is judged without any open. Otherwise the node is opened without sending anything: an open that
 * fails is sorted by errno into missing, not permitted or not opened, and an open that succeeds
 * reads the ids and closes the node again. namedNodeLine then fills the matching terminal text
 * with the path and either the ids or the system's reason.
 */
#include "ui/terminal/named_node.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "link/device_table.h"
#include "ui/terminal/terminal_texts.h"

namespace {

// The errno value is kept as an unsigned number and turned back into an int for strerror.
std::string reason(std::uint32_t error) { return std::strerror(static_cast<int>(error)); }

std::string idsText(const HidAttributes& ids) {
    char text[16];
    // Four upper-case hex digits each, e.g. vendor 0x1234 and product 0xAB give "1234:00AB".
    std::snprintf(text, sizeof text, "%04X:%04X", ids.vendorId, ids.productId);
    return text;
}

// The ids the listing tells for this path, where it tells them.
bool listedIds(HidTransport& transport, const std::u16string& path, HidAttributes& ids) {
    std::vector<ListedInterface> interfaces;
    // If the listing cannot be read, the path is judged by opening it instead.
    if (!transport.listInterfacesWithIds(interfaces)) return false;
    for (const ListedInterface& listed : interfaces) {
        if (listed.path == path && listed.idsKnown) {
            ids = listed.ids;
            return true;
        }
    }
    return false;
}

NamedNode judgedByIds(const HidAttributes& ids) {
    NamedNode node;
    node.idsKnown = true;
    node.ids = ids;
    node.kind = isProgrammingUnit(ids.vendorId, ids.productId) ? NamedNodeKind::unit : NamedNodeKind::notUnit;
    return node;
}

}  // namespace

NamedNode examineNamedNode(HidTransport& transport, const std::u16string& path) {
    HidAttributes ids;
    // A device that udev names as another maker's is not a unit, whether this user may open it or not.
    if (listedIds(transport, path, ids) && !isProgrammingUnit(ids.vendorId, ids.productId)) return judgedByIds(ids);

    // Reached when the listing does not know the path, or when it names the ids of a programming
    // unit.
    NamedNode node;
    const DeviceHandle handle = transport.open(path);
    if (handle == invalidDeviceHandle) {
        node.error = transport.lastError();
        // ENOENT or ENOTDIR means that the path, or one of its folders, does not exist.
        if (node.error == ENOENT || node.error == ENOTDIR) {
            node.kind = NamedNodeKind::missing;
        } else if (transport.isPermissionError(node.error)) {
            node.kind = NamedNodeKind::notPermitted;
        } else {
            node.kind = NamedNodeKind::notOpened;
        }
        return node;
    }
    // The ids are read from the open handle even when the listing knew them. A node whose ids
    // cannot be read counts as no unit, with the system's reason.
    if (transport.getAttributes(handle, ids)) {
        node = judgedByIds(ids);
    } else {
        node.kind = NamedNodeKind::notUnit;
        node.error = transport.lastError();
    }
    // The handle is closed on both branches; only the early return after a failed open skips this,
    // having nothing to close.
    transport.close(handle);
    return node;
}

std::string namedNodeLine(const NamedNode& node, const std::string& path) {
    switch (node.kind) {
        case NamedNodeKind::unit:
            break;
        case NamedNodeKind::missing:
            return formatTerminalText(TerminalText::nodeMissing, path);
        case NamedNodeKind::notPermitted:
            return formatTerminalText(TerminalText::nodeNotPermitted, path, reason(node.error));
        case NamedNodeKind::notOpened:
            return formatTerminalText(TerminalText::nodeNotOpened, path, reason(node.error));
        case NamedNodeKind::notUnit:
            return formatTerminalText(TerminalText::nodeNotUnit, path,
                                      node.idsKnown ? idsText(node.ids) : reason(node.error));
    }
    // Reached only for a unit, which leaves the switch through its break and so gives the empty
    // line.
    return {};
}
