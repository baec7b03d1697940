#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "resources/resource_data.h"
#include "base/sha256.h"

namespace {

std::string sha256Of(const std::string& text) {
    return sha256Hex(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(sha256Of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length no longer fits the first padding block.
    EXPECT_EQ(sha256Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(sha256Of(std::string(1000, 'a')), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

TEST(FirmwareImage, EmbeddedImageIsTheRecordedOne) {
    const ResourceBytes image = firmwareImageResource();
    ASSERT_EQ(image.length, 23552u);  // 490 blocks of 48 bytes and one of 32
    EXPECT_EQ(sha256Hex(image.data, image.length), MIRALO_RECORDED_FIRMWARE_SHA256);
}

// Enciphered data, whether the stand-in or the maker's image: a broad spread of byte values,
// no value dominating and no short repeating pattern (an all-zero or patterned file fails).
TEST(FirmwareImage, LooksEnciphered) {
    const ResourceBytes image = firmwareImageResource();
    ASSERT_EQ(image.length, 23552u);
    std::array<int, 256> histogram{};
    for (std::uint32_t i = 0; i < image.length; ++i) ++histogram[image.data[i]];
    int distinct = 0, most = 0;
    for (int count : histogram) {
        distinct += count > 0;
        most = std::max(most, count);
    }
    EXPECT_GE(distinct, 200);
    EXPECT_LE(most, static_cast<int>(image.length / 16));
    for (std::uint32_t period = 1; period <= 256; ++period) {
        std::uint32_t i = 0;
        while (i + period < image.length && image.data[i] == image.data[i + period]) ++i;
        EXPECT_LT(i + period, image.length) << "repeats every " << period << " bytes";
    }
}

}  // namespace
