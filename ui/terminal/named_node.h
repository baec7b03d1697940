// A node named with --device that discovery found no unit at: what it is instead, told in one
// line rather than as the window's "no unit" with its instructions.
#pragma once

#include <cstdint>
#include <string>

#include "link/hid_transport.h"

enum class NamedNodeKind {
    unit,          // a programming unit after all (it did not answer, say)
    missing,       // no such path
    notPermitted,  // this user may not open it
    notOpened,     // it cannot be opened for another reason
    notUnit,       // another device, or no HID device at all
};

struct NamedNode {
    NamedNodeKind kind = NamedNodeKind::unit;
    std::uint32_t error = 0;  // the system's reason where it could not be opened or asked
    bool idsKnown = false;
    HidAttributes ids;
};

// Opens the node (without claiming it: nothing is sent), reads its ids and closes it again;
// ids the listing tells decide before any open does.
NamedNode examineNamedNode(HidTransport& transport, const std::u16string& path);

// The line for a node that is not a unit, in the current language; empty for a unit.
std::string namedNodeLine(const NamedNode& node, const std::string& path);
