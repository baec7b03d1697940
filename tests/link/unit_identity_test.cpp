// The versions as every part of the program shows them: the version word's text, and the
// unit's own version one byte down when its lowest byte is unused.
#include "link/unit_identity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string wideVersion(std::uint32_t version) {
    char16_t buffer[32];
    formatVersion(version, buffer, 32);
    return buffer;
}

TEST(FormatVersion, ShowsTopByteOnlyWhenSetAndNeverTheSecondByte) {
    const struct {
        std::uint32_t version;
        const char16_t* wide;
        const char* utf8;
    } cases[] = {
        {0x0203, u"2.3", "2.3"},
        {0x0200, u"2.0", "2.0"},
        {0, u"0.0", "0.0"},
        {0x01020304, u"1.3.4", "1.3.4"},
        {0xFF00FFFF, u"255.255.255", "255.255.255"},
        {0x00FF0000, u"0.0", "0.0"},
        {0x01000000, u"1.0.0", "1.0.0"},
        {0x00FFFFFF, u"255.255", "255.255"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wideVersion(c.version), c.wide) << std::hex << c.version;
        EXPECT_EQ(versionText(c.version), c.utf8) << std::hex << c.version;
    }
}

TEST(FormatVersion, StaysWithinASmallBuffer) {
    char16_t buffer[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
    formatVersion(0xFF00FFFF, buffer, 6);
    EXPECT_EQ(std::u16string(buffer), u"255.2");
    EXPECT_EQ(buffer[6], u'x');
    // No room at all, or no buffer: nothing is written.
    formatVersion(0x0203, buffer, 0);
    EXPECT_EQ(std::u16string(buffer), u"255.2");
    formatVersion(0x0203, nullptr, 8);
}

TEST(ShownUnitVersion, MovesTheVersionDownOnlyWhenItsLowestByteIsUnused) {
    const struct {
        std::uint32_t reported;
        std::uint32_t shown;
    } cases[] = {
        {0x00020300, 0x0203},     {0x00010203, 0x00010203}, {0x0300, 0x03}, {0, 0},
        {0x01020300, 0x00010203}, {0x00000001, 0x00000001},
    };
    for (const auto& c : cases) EXPECT_EQ(shownUnitVersion(c.reported), c.shown) << std::hex << c.reported;
}

}  // namespace
