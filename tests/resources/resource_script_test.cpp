// Runs the resource script generator and, where the cross resource compiler is installed,
// compiles its output and compares the compiled resources with the data they come from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "resources/dialog_template.h"
#include "resources/message_table.h"
#include "resources/resource_data.h"
#include "tests/resources/binary_reader.h"
#include "tests/resources/text_helpers.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, so a missing script shows up as failed line
// checks.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Single quotes keep a path containing spaces as one shell argument.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class ResourceScript : public testing::Test {
protected:
    // Runs once for the whole suite. The folder name carries the process id, so separate runs do
    // not share it. The generator gets the output script path, then the icon, logo and firmware
    // files. Its status is stored for each test to assert, and the script is read even when the
    // generator fails.
    static void SetUpTestSuite() {
        folder = fs::temp_directory_path() / ("miralo-rc-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const std::string command = quoted(MIRALO_MAKE_RC) + " " + quoted(folder / "miralo60.rc") + " " +
                                    quoted(MIRALO_ICON_FILE) + " " + quoted(MIRALO_LOGO_FILE) + " " +
                                    quoted(MIRALO_FIRMWARE_FILE);
        generatorStatus = std::system(command.c_str());
        script = readText(folder / "miralo60.rc");
    }
    // Removes the folder together with the script and any compiled .res file.
    static void TearDownTestSuite() { fs::remove_all(folder); }

    static inline fs::path folder;
    // Stays -1 unless std::system ran; the tests require exactly 0.
    static inline int generatorStatus = -1;
    static inline std::string script;
};

// Prefixing a newline lets the first line match too. The searched line must be followed by a
// newline, so only whole lines count.
bool hasLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Code page 65001 is UTF-8, and LANGUAGE 9, 0 and 7, 1 select English and German. The absence of
// VERSIONINFO and of a type-24 entry is checked as well.
TEST_F(ResourceScript, HoldsBothStringTablesAndDialogsInUtf8) {
    ASSERT_EQ(generatorStatus, 0);
    EXPECT_TRUE(hasLine(script, "#pragma code_page(65001)"));
    EXPECT_TRUE(hasLine(script, "LANGUAGE 9, 0"));
    EXPECT_TRUE(hasLine(script, "LANGUAGE 7, 1"));
    EXPECT_TRUE(hasLine(script,
                        "    40011, \"Failed to register Windows Device Manager. New devices on USB port cannot be "
                        "detected.The program is closed.\""));
    EXPECT_TRUE(hasLine(script,
                        "    40035, \"Der an der Programmiereinheit angeschlossene Regler ist nicht kompatibel "
                        "mit diesem Updater. Schließen Sie einen geeigneten Regler an und gehen folgendermaßen "
                        "vor, um ein Update der Regler Software durchzuführen:\""));
    EXPECT_TRUE(hasLine(script, "    CONTROL \"Close\", 2, 0x0080, 0x50030001, 157, 199, 50, 14, 0x00000000"));
    EXPECT_TRUE(hasLine(script, "    CONTROL \"Beenden\", 2, 0x0080, 0x50030001, 157, 199, 50, 14, 0x00000000"));
    EXPECT_TRUE(hasLine(script, "FONT 8, \"MS Shell Dlg\", 0, 0, 1"));
    EXPECT_TRUE(hasLine(script, "123 ICON \"" + std::string(MIRALO_ICON_FILE) + "\""));
    EXPECT_TRUE(hasLine(script, "128 RCDATA \"" + std::string(MIRALO_FIRMWARE_FILE) + "\""));
    EXPECT_EQ(script.find("VERSIONINFO"), std::string::npos);
    EXPECT_EQ(script.find(" 24 "), std::string::npos);  // no manifest
}

// ---- the compiled .res file

using ResourceKey = std::tuple<int, int, int>;  // type, id, language

// Each entry starts with a data size and a header size. Only entries whose type and name are both
// 0xFFFF followed by a number are kept. The language id sits 10 bytes before the header's end,
// ahead of the version and characteristics fields. Entries with empty data are dropped, and
// parsing stops at the first header that is too short or runs past the end.
std::map<ResourceKey, std::vector<std::uint8_t>> readResFile(const std::vector<std::uint8_t>& res) {
    std::map<ResourceKey, std::vector<std::uint8_t>> resources;
    std::size_t offset = 0;
    while (offset + 32 <= res.size()) {
        const std::uint32_t dataSize = readU32(res.data(), offset);
        const std::uint32_t headerSize = readU32(res.data(), offset + 4);
        if (headerSize < 32 || offset + headerSize + dataSize > res.size()) break;
        // Numbered type and name only: 0xFFFF followed by the number.
        if (readU16(res.data(), offset + 8) == 0xFFFF && readU16(res.data(), offset + 12) == 0xFFFF) {
            const int type = readU16(res.data(), offset + 10);
            const int id = readU16(res.data(), offset + 14);
            const int language = readU16(res.data(), offset + headerSize - 10);
            const auto* data = res.data() + offset + headerSize;
            if (dataSize != 0) resources[{type, id, language}].assign(data, data + dataSize);
        }
        // The next entry starts at the following four-byte boundary; for example, offset 0 with
        // header 32 and data 146 gives (178+3) & ~3 = 180.
        offset = (offset + headerSize + dataSize + 3) & ~std::size_t{3};
    }
    return resources;
}

// These are the standard Windows resource type numbers.
constexpr int rtIcon = 3, rtBitmap = 2, rtDialog = 5, rtString = 6, rtRcdata = 10, rtGroupIcon = 14;
// 1031 is German (7) with sublanguage 1 shifted left by 10: 1*1024 + 7.
constexpr int english = 9, german = 1031;

TEST_F(ResourceScript, CompilesToTheResourcesTheProgramExpects) {
    ASSERT_EQ(generatorStatus, 0);
    // The test is skipped when the configured compiler path is empty.
    if (std::string(MIRALO_WINDRES).empty()) GTEST_SKIP() << "no Windows resource compiler installed";
    const fs::path resFile = folder / "miralo60.res";
    const std::string command =
        quoted(MIRALO_WINDRES) + " -i " + quoted(folder / "miralo60.rc") + " -O res -o " + quoted(resFile);
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string bytes = readText(resFile);
    const auto resources = readResFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));

    auto sizeOf = [&](int type, int id, int language) -> std::size_t {
        const auto found = resources.find({type, id, language});
        return found == resources.end() ? 0 : found->second.size();
    };
    // Dialogs exist in both languages, while the bitmap, icons and firmware are looked up only
    // under 1031.
    EXPECT_EQ(sizeOf(rtDialog, 110, english), 674u);
    EXPECT_EQ(sizeOf(rtDialog, 110, german), 710u);
    EXPECT_EQ(sizeOf(rtDialog, 113, english), 146u);
    EXPECT_EQ(sizeOf(rtDialog, 113, german), 150u);
    EXPECT_EQ(sizeOf(rtBitmap, 121, german), 133752u);
    // The group entry is 6 header bytes plus 14 bytes per image. Icon ids 1 to 8 must hold the
    // images with the byte counts from the icon file's directory.
    EXPECT_EQ(sizeOf(rtGroupIcon, 123, german), 6u + 8u * 14u);
    const std::size_t iconBytes[] = {4264, 1128, 9640, 4264, 1128, 9640, 4264, 1128};
    for (int image = 1; image <= 8; ++image) EXPECT_EQ(sizeOf(rtIcon, image, german), iconBytes[image - 1]) << image;

    const auto firmware = resources.find({rtRcdata, 128, german});
    ASSERT_NE(firmware, resources.end());
    const ResourceBytes embedded = firmwareImageResource();
    EXPECT_EQ(firmware->second, std::vector<std::uint8_t>(embedded.data, embedded.data + embedded.length));

    // The dialog's style survives compilation unchanged.
    const auto& dialog = resources.at({rtDialog, 110, english});
    // Byte 12 is where the extended dialog template keeps its style, after the version, signature,
    // help id and extended style.
    EXPECT_EQ(readU32(dialog.data(), 12), mainDialogTemplate.style);

    // Every text comes out of the string tables exactly as the catalogue holds it, and the
    // blocks hold nothing else.
    std::map<std::pair<int, int>, std::u16string> compiled;
    // String block n holds ids (n-1)*16 to (n-1)*16+15. Each slot is a UTF-16 length followed by
    // that many units, and empty slots have length 0 and are skipped. For example, id 40011 is
    // slot 11 of block 2501.
    for (const auto& [key, data] : resources) {
        const auto [type, block, language] = key;
        if (type != rtString) continue;
        std::size_t at = 0;
        for (int i = 0; i < 16 && at + 2 <= data.size(); ++i) {
            const std::size_t length = readU16(data.data(), at);
            at += 2;
            std::u16string text;
            for (std::size_t c = 0; c < length && at + 2 <= data.size(); ++c, at += 2) {
                text += static_cast<char16_t>(readU16(data.data(), at));
            }
            // Texts are keyed by message id and language id.
            if (!text.empty()) compiled[{(block - 1) * 16 + i, language}] = text;
        }
    }
    std::size_t expectedTexts = 0;
    for (const MessageText& entry : messageTable()) {
        // A text missing from the compiled tables compares as empty here and fails.
        EXPECT_EQ(utf8(compiled[{entry.id, english}]), utf8(entry.english)) << entry.id;
        EXPECT_EQ(utf8(compiled[{entry.id, german}]), utf8(entry.german)) << entry.id;
        expectedTexts += 2;
    }
    // Equal counts show the blocks hold no texts beyond the catalogue's two per entry.
    EXPECT_EQ(compiled.size(), expectedTexts);
}

}  // namespace
