// Report byte lengths from a HID report descriptor, as Windows' HID parser reports them: per
// report type the largest report in bytes plus one byte for the report id (also when the
// device numbers no reports), and 0 when the type has no report at all.
#pragma once

#include <cstddef>
#include <cstdint>

struct ReportByteLengths {
    std::uint32_t input = 0;
    std::uint32_t output = 0;
    std::uint32_t feature = 0;
};

// Walks the descriptor's items. False, with `lengths` untouched, for a descriptor that is not
// well formed (truncated item, Pop without Push, no or unbalanced collections, too deep nesting,
// reserved main items, report id 0, or a report longer than a 16-bit byte length can hold).
bool reportLengthsFromDescriptor(const std::uint8_t* descriptor, std::size_t length, ReportByteLengths& lengths);
