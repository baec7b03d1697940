// What Miralo60Updater.exe carries, read back from the built program file with the platform's
// resource functions: every catalogue text in both string tables exactly as the catalogue
// holds it, dialog 110 in both languages, icon group 123 with images 1-8, bitmap 121, image
// 128, and no manifest or version resource.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "resources/dialog_template.h"
#include "resources/message_table.h"

namespace {

constexpr WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_NEUTRAL);  // 9
constexpr WORD german = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);     // 1031

class ProgramResourcesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        program = LoadLibraryExW(reinterpret_cast<const wchar_t*>(MIRALO_UPDATER_EXE), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    static void TearDownTestSuite() {
        if (program != nullptr) FreeLibrary(program);
        program = nullptr;
    }
    void SetUp() override { ASSERT_NE(program, nullptr) << "cannot open the program file"; }

    // The bytes of one resource in one language; empty when it is not there.
    static std::string resource(const wchar_t* type, WORD id, WORD language) {
        HRSRC found = FindResourceExW(program, type, MAKEINTRESOURCEW(id), language);
        if (found == nullptr) return {};
        const void* data = LockResource(LoadResource(program, found));
        return std::string(static_cast<const char*>(data), SizeofResource(program, found));
    }

    // The text of a string id from the string table block of that language (16 counted
    // strings per block), or "<missing>".
    static std::u16string tableText(MessageId id, WORD language) {
        const std::string block = resource(MAKEINTRESOURCEW(6), static_cast<WORD>(id / 16 + 1), language);
        if (block.empty()) return u"<missing>";
        std::size_t offset = 0;
        for (int index = 0; index < 16; ++index) {
            if (offset + 2 > block.size()) return u"<missing>";
            std::uint16_t length;
            std::memcpy(&length, block.data() + offset, 2);
            offset += 2;
            if (index == id % 16) {
                if (offset + length * 2u > block.size()) return u"<missing>";
                std::u16string text(length, u'\0');
                std::memcpy(text.data(), block.data() + offset, length * 2u);
                return text;
            }
            offset += length * 2u;
        }
        return u"<missing>";
    }

    static HMODULE program;
};
HMODULE ProgramResourcesTest::program = nullptr;

TEST_F(ProgramResourcesTest, EveryCatalogueTextInBothStringTablesExactly) {
    int compared = 0;
    for (const MessageText& message : messageTable()) {
        EXPECT_EQ(tableText(message.id, english), std::u16string(message.english)) << "English " << message.id;
        EXPECT_EQ(tableText(message.id, german), std::u16string(message.german)) << "German " << message.id;
        ++compared;
    }
    EXPECT_GT(compared, 40);
}

TEST_F(ProgramResourcesTest, MainDialogInBothLanguagesWithItsStyleSizeAndControls) {
    for (WORD language : {english, german}) {
        const std::string bytes = resource(MAKEINTRESOURCEW(5), 110, language);
        ASSERT_GE(bytes.size(), 26u) << "dialog 110 in language " << language;
        // Extended template header: version, signature, help id, extended style, style,
        // control count, x, y, cx, cy.
        std::uint16_t version, signature, count;
        std::uint32_t style;
        std::int16_t cx, cy;
        std::memcpy(&version, bytes.data(), 2);
        std::memcpy(&signature, bytes.data() + 2, 2);
        std::memcpy(&style, bytes.data() + 12, 4);
        std::memcpy(&count, bytes.data() + 16, 2);
        std::memcpy(&cx, bytes.data() + 22, 2);
        std::memcpy(&cy, bytes.data() + 24, 2);
        EXPECT_EQ(version, 1);
        EXPECT_EQ(signature, 0xFFFF);
        EXPECT_EQ(style, 0x80C808C8u);
        EXPECT_EQ(count, mainDialogTemplate.controlCount);
        EXPECT_EQ(cx, 300);
        EXPECT_EQ(cy, 228);
    }
}

TEST_F(ProgramResourcesTest, PicturesImageAndNothingElse) {
    // Image 128 is the shipped firmware, byte for byte the size the update streams.
    EXPECT_EQ(resource(MAKEINTRESOURCEW(10), 128, german).size(), 23552u);
    // Bitmap 121: 40-byte header, 365 x 122 at 24 bits, bottom-up.
    const std::string bitmap = resource(MAKEINTRESOURCEW(2), 121, german);
    ASSERT_GE(bitmap.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    std::memcpy(&header, bitmap.data(), sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 365);
    EXPECT_EQ(header.biHeight, 122);
    EXPECT_EQ(header.biBitCount, 24);
    // Icon group 123 lists images 1-8, each present.
    const std::string group = resource(MAKEINTRESOURCEW(14), 123, german);
    ASSERT_GE(group.size(), 6u);
    std::uint16_t entries;
    std::memcpy(&entries, group.data() + 4, 2);
    ASSERT_EQ(entries, 8);
    ASSERT_EQ(group.size(), 6u + 8u * 14u);
    for (int entry = 0; entry < 8; ++entry) {
        std::uint16_t imageId;
        std::memcpy(&imageId, group.data() + 6 + entry * 14 + 12, 2);
        EXPECT_EQ(imageId, entry + 1);
        EXPECT_FALSE(resource(MAKEINTRESOURCEW(3), imageId, german).empty()) << "icon image " << imageId;
    }
    // Nothing else of any type: no manifest and no version resource among them.
    std::vector<ULONG_PTR> types;
    EnumResourceTypesW(
        program,
        [](HMODULE, LPWSTR type, LONG_PTR found) -> BOOL {
            reinterpret_cast<std::vector<ULONG_PTR>*>(found)->push_back(
                IS_INTRESOURCE(type) ? reinterpret_cast<ULONG_PTR>(type) : 0);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&types));
    std::sort(types.begin(), types.end());
    // bitmap, icon, dialog, string table, raw data, icon group
    EXPECT_EQ(types, (std::vector<ULONG_PTR>{2, 3, 5, 6, 10, 14}));
}

}  // namespace
