// Report lengths from descriptors: every recorded device of the vector set must give
// Windows' own lengths, and malformed descriptors must be refused, never guessed at.
#include "link/hidraw/report_descriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Set at build time; holds cases.tsv and one .hex file per recorded device.
const std::string vectorFolder = MIRALO_HID_VECTORS_DIR;

// Reads whitespace-separated hex bytes, one per token; a file that cannot be opened gives an empty
// vector, and a token that is not hex makes stoul throw, which fails the test.
std::vector<std::uint8_t> readHexFile(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::uint8_t> bytes;
    std::string token;
    while (file >> token) bytes.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
    return bytes;
}

// The byte lengths recorded for one device, per report type; its .hex file is named after it.
struct RecordedCase {
    std::string name;
    std::uint32_t input, output, feature;
};

std::vector<RecordedCase> readCases() {
    std::ifstream file(vectorFolder + "/cases.tsv");
    std::vector<RecordedCase> cases;
    std::string line;
    std::getline(file, line);  // header
    // Blank lines are passed over; a row missing a field is reported but still added, with zeros
    // where values could not be read, so its descriptor is checked as well.
    while (std::getline(file, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        RecordedCase c{};
        fields >> c.name >> c.input >> c.output >> c.feature;
        EXPECT_TRUE(fields) << "unreadable row: " << line;
        cases.push_back(c);
    }
    return cases;
}

// Passes the vector's data and size; the malformed cases check that lengths is left alone when the
// call returns false.
bool lengthsOf(const std::vector<std::uint8_t>& d, ReportByteLengths& lengths) {
    return reportLengthsFromDescriptor(d.data(), d.size(), lengths);
}

// Each recorded device must parse and match all three lengths; the trace names the device on
// failure.
TEST(ReportDescriptor, MatchesWindowsLengthsForEveryRecordedDevice) {
    const auto cases = readCases();
    // A missing cases.tsv reads as no cases, which would otherwise pass with nothing checked.
    ASSERT_FALSE(cases.empty()) << "no HID vectors found in " << vectorFolder << " (cases.tsv missing)";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto descriptor = readHexFile(vectorFolder + "/" + c.name + ".hex");
        // A missing and an empty .hex file both read as no bytes and are stopped here.
        ASSERT_FALSE(descriptor.empty()) << "missing or empty " << c.name << ".hex";
        ReportByteLengths lengths;
        ASSERT_TRUE(lengthsOf(descriptor, lengths));
        EXPECT_EQ(lengths.input, c.input);
        EXPECT_EQ(lengths.output, c.output);
        EXPECT_EQ(lengths.feature, c.feature);
    }
}

// Vendor collection: report 1 out 59 bytes, report 2 in 59 bytes, as the programming unit has.
const std::vector<std::uint8_t> unitDescriptor = {
    0x06, 0x00, 0xFF,                                // usage page vendor
    0x09, 0x01,                                      // usage
    0xA1, 0x01,                                      // collection application
    0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,        // logical 0..255, size 8
    0x85, 0x01, 0x95, 0x3B, 0x09, 0x01, 0x91, 0x02,  // id 1, 59 x output
    0x85, 0x02, 0x95, 0x3B, 0x09, 0x01, 0x81, 0x02,  // id 2, 59 x input
    0xC0,
};

// Expected lengths are given in the order input, output, feature.
struct ShapedCase {
    const char* what;
    std::vector<std::uint8_t> descriptor;
    ReportByteLengths expected;
};

TEST(ReportDescriptor, ComputesLengthsForItemShapes) {
    // For the unit's own descriptor, the 59-byte reports become 60 once the id byte is counted.
    const std::vector<ShapedCase> cases = {
        {"unit's own descriptor", unitDescriptor, {60, 60, 0}},
        // No report ids: the id byte is counted all the same; 12 bits round up to 2 bytes.
        {"unnumbered, bits rounded up", {0xA1, 0x01, 0x75, 0x04, 0x95, 0x03, 0x81, 0x02, 0xC0}, {3, 0, 0}},
        // Items of the same id and type add up; the largest id wins.
        {"several ids summed per id",
         {0xA1, 0x01, 0x75, 0x08, 0x85, 0x01, 0x95, 0x02, 0x81, 0x02, 0x95, 0x03,
          0x81, 0x02, 0x85, 0x02, 0x95, 0x04, 0x81, 0x02, 0xB1, 0x02, 0xC0},
         {6, 0, 5}},
        // Push keeps size 8 / count 4 across a change; Pop brings them back.
        {"push and pop",
         {0xA1, 0x01, 0x75, 0x08, 0x95, 0x04, 0xA4, 0x75, 0x01, 0x95, 0x01, 0x81, 0x02, 0xB4, 0x91, 0x02, 0xC0},
         {2, 5, 0}},
        // A long item (prefix 0xFE, 2 data bytes) is skipped whole, data included.
        {"long item skipped",
         {0xA1, 0x01, 0xFE, 0x02, 0x10, 0x81, 0x02, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0xC0},
         {3, 0, 0}},
        // Four-byte report count and a zero-bit main item that still makes the type present.
        {"four-byte values, empty output",
         {0xA1, 0x01, 0x75, 0x08, 0x97, 0x10, 0x00, 0x00, 0x00, 0x81, 0x02, 0x95, 0x00, 0x91, 0x02, 0xC0},
         {17, 1, 0}},
        {"only a collection", {0xA1, 0x01, 0xC0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReportByteLengths lengths;
        // ASSERT ends the whole test at the first refused shape, since its lengths would then hold
        // nothing set.
        ASSERT_TRUE(lengthsOf(c.descriptor, lengths));
        EXPECT_EQ(lengths.input, c.expected.input);
        EXPECT_EQ(lengths.output, c.expected.output);
        EXPECT_EQ(lengths.feature, c.expected.feature);
    }
}

struct MalformedCase {
    const char* what;
    std::vector<std::uint8_t> descriptor;
};

// Opens depth collections one inside the other, then closes them all; 32 levels are accepted and
// 33 refused.
std::vector<std::uint8_t> nested(int depth) {
    std::vector<std::uint8_t> d;
    for (int i = 0; i < depth; ++i) d.insert(d.end(), {0xA1, 0x00});
    for (int i = 0; i < depth; ++i) d.push_back(0xC0);
    return d;
}

// Inside one collection, pushes depth times and pops as often; 16 are accepted and 17 refused.
std::vector<std::uint8_t> pushed(int depth) {
    std::vector<std::uint8_t> d = {0xA1, 0x01};
    for (int i = 0; i < depth; ++i) d.push_back(0xA4);
    for (int i = 0; i < depth; ++i) d.push_back(0xB4);
    d.push_back(0xC0);
    return d;
}

TEST(ReportDescriptor, RefusesMalformedDescriptors) {
    // Only the first ten bytes of a valid descriptor, stopping well before its collection is
    // closed.
    std::vector<std::uint8_t> truncatedUnit(unitDescriptor.begin(), unitDescriptor.begin() + 10);
    const std::vector<MalformedCase> cases = {
        {"empty", {}},
        {"truncated two-byte value", {0xA1, 0x01, 0x26, 0xFF}},
        {"truncated four-byte value", {0xA1, 0x01, 0x27, 0xFF, 0xFF, 0x00}},
        {"truncated unit descriptor", truncatedUnit},
        {"long item header cut", {0xA1, 0x01, 0xFE, 0x05}},
        {"long item data cut", {0xA1, 0x01, 0xFE, 0x05, 0x10, 0x00, 0x00, 0xC0}},
        {"pop without push", {0xA1, 0x01, 0xB4, 0xC0}},
        {"end collection without collection", {0xC0, 0xA1, 0x01, 0xC0}},
        {"collection never closed", {0xA1, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02}},
        {"no collection at all", {0x75, 0x08, 0x95, 0x01, 0x81, 0x02}},
        {"report id 0", {0xA1, 0x01, 0x85, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0}},
        {"report id without value", {0xA1, 0x01, 0x84, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0}},
        {"report id above 255", {0xA1, 0x01, 0x86, 0x00, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0}},
        {"absurd count times size",
         {0xA1, 0x01, 0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02, 0xC0}},
        {"sum beyond a 16-bit length", {0xA1, 0x01, 0x75, 0x08, 0x96, 0x00, 0x80, 0x81, 0x02, 0x81, 0x02, 0xC0}},
        {"reserved main item", {0xA1, 0x01, 0xF1, 0x00, 0xC0}},
        {"reserved item type", {0xA1, 0x01, 0x0D, 0xC0}},
        {"collections nested too deep", nested(33)},
        {"pushes nested too deep", pushed(17)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lengths start at values no case produces, so the checks below show a refused descriptor
        // leaves them untouched rather than partly written.
        ReportByteLengths lengths{7, 8, 9};
        EXPECT_FALSE(lengthsOf(c.descriptor, lengths));
        EXPECT_EQ(lengths.input, 7u);
        EXPECT_EQ(lengths.output, 8u);
        EXPECT_EQ(lengths.feature, 9u);
    }
}

// Exactly one level below the depths refused above, so each limit is pinned from both sides.
TEST(ReportDescriptor, AcceptsNestingUpToItsLimits) {
    ReportByteLengths lengths;
    EXPECT_TRUE(lengthsOf(nested(32), lengths));
    EXPECT_TRUE(lengthsOf(pushed(16), lengths));
}

TEST(ReportDescriptor, LargestLengthThatStillFitsIsAccepted) {
    // 65534 bytes of data plus the id byte is the largest 16-bit length.
    const std::vector<std::uint8_t> d = {0xA1, 0x01, 0x75, 0x08, 0x96, 0xFE, 0xFF, 0x81, 0x02, 0xC0};
    ReportByteLengths lengths;
    ASSERT_TRUE(lengthsOf(d, lengths));
    EXPECT_EQ(lengths.input, 0xFFFFu);
}

}  // namespace
