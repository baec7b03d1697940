#include "link/hidraw/report_descriptor.h"

#include <array>

namespace {

// Item types and tags of the short item prefix byte: bits 0-1 size code, 2-3 type, 4-7 tag.
constexpr std::uint8_t typeMain = 0;
constexpr std::uint8_t typeGlobal = 1;
constexpr std::uint8_t typeReserved = 3;
constexpr std::uint8_t longItemPrefix = 0xFE;

constexpr std::uint8_t mainInput = 0x8;
constexpr std::uint8_t mainOutput = 0x9;
constexpr std::uint8_t mainCollection = 0xA;
constexpr std::uint8_t mainFeature = 0xB;
constexpr std::uint8_t mainEndCollection = 0xC;

constexpr std::uint8_t globalReportSize = 0x7;
constexpr std::uint8_t globalReportId = 0x8;
constexpr std::uint8_t globalReportCount = 0x9;
constexpr std::uint8_t globalPush = 0xA;
constexpr std::uint8_t globalPop = 0xB;

// Limits beyond which a descriptor is taken as hostile rather than guessed at.
constexpr int maxCollectionDepth = 32;
constexpr int maxPushDepth = 16;
// Report lengths are 16-bit quantities on Windows; one byte of that goes to the report id.
constexpr std::uint64_t maxReportBits = (0xFFFFull - 1) * 8;

struct GlobalState {
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint8_t reportId = 0;
};

enum ReportType { inputReport, outputReport, featureReport, reportTypeCount };

struct Walk {
    GlobalState globals;
    std::array<GlobalState, maxPushDepth> pushed{};
    int pushDepth = 0;
    int collectionDepth = 0;
    bool collectionSeen = false;
    // Bits per report id and type; id 0 stands for the unnumbered report.
    std::array<std::array<std::uint64_t, reportTypeCount>, 256> bits{};
    std::array<bool, reportTypeCount> typeSeen{};
};

std::uint32_t itemValue(const std::uint8_t* data, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    return value;
}

bool addMainItem(Walk& walk, ReportType type) {
    std::uint64_t& total = walk.bits[walk.globals.reportId][type];
    // Both factors are 32-bit, so the product cannot overflow 64 bits; the sum is checked.
    total += static_cast<std::uint64_t>(walk.globals.reportSize) * walk.globals.reportCount;
    if (total > maxReportBits) return false;
    walk.typeSeen[type] = true;
    return true;
}

bool applyMain(Walk& walk, std::uint8_t tag) {
    switch (tag) {
        case mainInput:
            return addMainItem(walk, inputReport);
        case mainOutput:
            return addMainItem(walk, outputReport);
        case mainFeature:
            return addMainItem(walk, featureReport);
        case mainCollection:
            walk.collectionSeen = true;
            return ++walk.collectionDepth <= maxCollectionDepth;
        case mainEndCollection:
            return --walk.collectionDepth >= 0;
        default:
            return false;  // reserved main item: its meaning to the report layout is unknown
    }
}

bool applyGlobal(Walk& walk, std::uint8_t tag, std::uint32_t value, std::size_t size) {
    switch (tag) {
        case globalReportSize:
            walk.globals.reportSize = value;
            return true;
        case globalReportCount:
            walk.globals.reportCount = value;
            return true;
        case globalReportId:
            if (size == 0 || value == 0 || value > 0xFF) return false;
            walk.globals.reportId = static_cast<std::uint8_t>(value);
            return true;
        case globalPush:
            if (walk.pushDepth == maxPushDepth) return false;
            walk.pushed[walk.pushDepth++] = walk.globals;
            return true;
        case globalPop:
            if (walk.pushDepth == 0) return false;
            walk.globals = walk.pushed[--walk.pushDepth];
            return true;
        default:
            return true;  // usage page, logical and physical ranges, units: no effect on lengths
    }
}

std::uint32_t largestReportBytes(const Walk& walk, ReportType type) {
    if (!walk.typeSeen[type]) return 0;
    std::uint64_t largest = 0;
    for (const auto& perType : walk.bits) {
        if (perType[type] > largest) largest = perType[type];
    }
    return static_cast<std::uint32_t>((largest + 7) / 8 + 1);
}

}  // namespace

bool reportLengthsFromDescriptor(const std::uint8_t* descriptor, std::size_t length, ReportByteLengths& lengths) {
    if (descriptor == nullptr && length != 0) return false;
    Walk walk;
    std::size_t pos = 0;
    while (pos < length) {
        const std::uint8_t prefix = descriptor[pos];
        if (prefix == longItemPrefix) {
            // Long item: prefix, data size, tag, data. No long item tags are defined; skip it whole.
            if (length - pos < 3) return false;
            const std::size_t dataSize = descriptor[pos + 1];
            if (length - pos - 3 < dataSize) return false;
            pos += 3 + dataSize;
            continue;
        }
        static constexpr std::size_t sizeByCode[4] = {0, 1, 2, 4};
        const std::size_t size = sizeByCode[prefix & 0x3];
        const std::uint8_t type = (prefix >> 2) & 0x3;
        const std::uint8_t tag = prefix >> 4;
        if (length - pos - 1 < size) return false;
        const std::uint32_t value = itemValue(descriptor + pos + 1, size);
        pos += 1 + size;

        bool ok = true;
        if (type == typeMain) {
            ok = applyMain(walk, tag);
        } else if (type == typeGlobal) {
            ok = applyGlobal(walk, tag, value, size);
        } else if (type == typeReserved) {
            ok = false;
        }
        if (!ok) return false;
    }
    // A usable descriptor describes at least one complete top-level collection.
    if (!walk.collectionSeen || walk.collectionDepth != 0) return false;

    lengths.input = largestReportBytes(walk, inputReport);
    lengths.output = largestReportBytes(walk, outputReport);
    lengths.feature = largestReportBytes(walk, featureReport);
    return true;
}
