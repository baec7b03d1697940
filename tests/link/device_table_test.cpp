// The hardware table: its rows, the lookups over it, and the udev rule that must list the same
// units.
#include "link/device_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

namespace {

// Narrows each UTF-16 code unit to one char by a plain cast and stops at the first zero unit, so
// it only gives a faithful string for names whose characters fit in one byte, which is what the
// expectations below compare against.
std::string ascii(const char16_t* text) {
    std::string out;
    for (; *text != u'\0'; ++text) out.push_back(static_cast<char>(*text));
    return out;
}

// Formats a 16-bit id as exactly four lowercase hex digits with leading zeros: 0x2F5A becomes
// "2f5a" and 1 becomes "0001". This is the form the udev rule is compared in; the 8-byte buffer
// holds the four digits plus the terminator.
std::string hex4(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}

// Pins the table row by row: two unit models in this order, two accepted ESC type codes that share
// one name, and the link state value that counts as ready.
TEST(DeviceTableTest, HoldsTheUnitsAndEscTypesThatTheProgramServes) {
    EXPECT_EQ(unitVendorId, 0x2F5A);
    ASSERT_EQ(std::size(unitModels), 2u);
    EXPECT_EQ(unitModels[0].productId, 1);
    EXPECT_EQ(ascii(unitModels[0].name), "TUNEPUCK");
    EXPECT_EQ(unitModels[1].productId, 2);
    EXPECT_EQ(ascii(unitModels[1].name), "TUNE-CUBE");
    ASSERT_EQ(std::size(acceptedEscModels), 2u);
    EXPECT_EQ(acceptedEscModels[0].typeCode, 0x0F065046u);
    EXPECT_EQ(acceptedEscModels[1].typeCode, 0x0A064046u);
    for (const EscModel& model : acceptedEscModels) EXPECT_EQ(ascii(model.name), "MIRALO 60");
    EXPECT_EQ(escLinkReady, 3);
}

// Each case checks that findUnitModel returns the address of the table row itself and that
// isProgrammingUnit agrees with it. A known product under another vendor (0x2F5B:1) or under
// vendor 0 must miss, just like an unknown product.
TEST(DeviceTableTest, LookupsMatchTheVendorFirstThenTheProduct) {
    const struct {
        std::uint16_t vendor;
        std::uint16_t product;
        const UnitModel* model;
    } cases[] = {
        {0x2F5A, 1, &unitModels[0]}, {0x2F5A, 2, &unitModels[1]}, {0x2F5A, 0, nullptr},
        {0x2F5A, 3, nullptr},        {0x2F5B, 1, nullptr},        {0x0000, 2, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findUnitModel(c.vendor, c.product), c.model) << std::hex << c.vendor << ":" << c.product;
        EXPECT_EQ(isProgrammingUnit(c.vendor, c.product), c.model != nullptr);
    }
    // ESC lookup by type code is exact: a code one above an accepted one, or zero, finds nothing.
    EXPECT_EQ(findAcceptedEsc(0x0A064046), &acceptedEscModels[1]);
    EXPECT_EQ(findAcceptedEsc(0x0A064047), nullptr);
    EXPECT_EQ(findAcceptedEsc(0), nullptr);
}

// The rule that opens the units to the user at the seat names exactly the table's units.
TEST(DeviceTableTest, TheUdevRuleListsExactlyTheTablesUnits) {
    // The rule file's path is a macro that must be defined when this test is compiled; an
    // unreadable file stops the test here.
    std::ifstream rules(MIRALO_UDEV_RULE_FILE);
    ASSERT_TRUE(rules) << MIRALO_UDEV_RULE_FILE;
    std::set<std::string> ruled;
    for (std::string line; std::getline(rules, line);) {
        // Blank and '#' lines are skipped; every other line must be a full rule for one unit, so a
        // stray line fails the ASSERTs below.
        if (line.empty() || line[0] == '#') continue;
        const std::string vendorKey = "ATTRS{idVendor}==\"";
        const std::string productKey = "ATTRS{idProduct}==\"";
        const auto vendorAt = line.find(vendorKey);
        const auto productAt = line.find(productKey);
        ASSERT_NE(vendorAt, std::string::npos) << line;
        ASSERT_NE(productAt, std::string::npos) << line;
        EXPECT_NE(line.find("SUBSYSTEM==\"hidraw\""), std::string::npos) << line;
        EXPECT_NE(line.find("TAG+=\"uaccess\""), std::string::npos) << line;
        // Headless machines: the group Debian gives such devices, readable and writable by it alone.
        EXPECT_NE(line.find("GROUP=\"plugdev\""), std::string::npos) << line;
        EXPECT_NE(line.find("MODE=\"0660\""), std::string::npos) << line;
        // Takes the four characters after each opening quote, so a line with
        // ATTRS{idVendor}=="2f5a" and ATTRS{idProduct}=="0001" yields "2f5a:0001". The match is
        // textual, so the rule must write its ids in four lowercase digits, the same form hex4
        // produces.
        ruled.insert(line.substr(vendorAt + vendorKey.size(), 4) + ":" + line.substr(productAt + productKey.size(), 4));
    }
    std::set<std::string> table;
    // The check compares sets: duplicate rule lines collapse, but any extra or absent unit makes
    // the two sets differ.
    for (const UnitModel& model : unitModels) table.insert(hex4(unitVendorId) + ":" + hex4(model.productId));
    EXPECT_EQ(ruled, table);
}

// The AppStream metadata offers the program for exactly the table's units.
TEST(DeviceTableTest, TheAppStreamModaliasesAreExactlyTheTablesUnits) {
    std::ifstream metainfo(MIRALO_METAINFO_FILE);
    ASSERT_TRUE(metainfo) << MIRALO_METAINFO_FILE;
    std::set<std::string> listed;
    const std::string open = "<modalias>";
    for (std::string line; std::getline(metainfo, line);) {
        const auto at = line.find(open);
        if (at == std::string::npos) continue;
        // The alias is the text between the opening and closing tag on the same line.
        listed.insert(line.substr(at + open.size(), line.find("</modalias>") - at - open.size()));
    }
    std::set<std::string> table;
    for (const UnitModel& model : unitModels) {
        char alias[32];
        // Uses uppercase hex here, unlike hex4, so unit 1 gives "usb:v2F5Ap0001d*". The trailing
        // d* leaves the device release open.
        std::snprintf(alias, sizeof alias, "usb:v%04Xp%04Xd*", unitVendorId, model.productId);
        table.insert(alias);
    }
    EXPECT_EQ(listed, table);
}

}  // namespace
