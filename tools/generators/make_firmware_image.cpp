// Writes the stand-in firmware image 128: 23552 bytes of a ChaCha20 key stream under a fixed
// key, so it looks like the enciphered images of the real product and is the same on every run.
// A release replaces resources/firmware-128.bin and its .sha256 with the maker's image.
//
//   make_firmware_image <out.bin> <out.sha256>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/sha256.h"

namespace {

constexpr std::size_t imageLength = 23552;

std::uint32_t rotateLeft(std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

void quarterRound(std::array<std::uint32_t, 16>& s, int a, int b, int c, int d) {
    s[a] += s[b], s[d] = rotateLeft(s[d] ^ s[a], 16);
    s[c] += s[d], s[b] = rotateLeft(s[b] ^ s[c], 12);
    s[a] += s[b], s[d] = rotateLeft(s[d] ^ s[a], 8);
    s[c] += s[d], s[b] = rotateLeft(s[b] ^ s[c], 7);
}

// One 64-byte ChaCha20 block for the given counter.
void chachaBlock(const std::array<std::uint32_t, 8>& key, std::uint32_t counter, std::uint8_t out[64]) {
    std::array<std::uint32_t, 16> input = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574, key[0], key[1],
                                           key[2],     key[3],     key[4],     key[5],     key[6], key[7],
                                           counter,    0x4d49524c, 0x414c4f36, 0x30313238};
    auto state = input;
    for (int round = 0; round < 10; ++round) {
        quarterRound(state, 0, 4, 8, 12);
        quarterRound(state, 1, 5, 9, 13);
        quarterRound(state, 2, 6, 10, 14);
        quarterRound(state, 3, 7, 11, 15);
        quarterRound(state, 0, 5, 10, 15);
        quarterRound(state, 1, 6, 11, 12);
        quarterRound(state, 2, 7, 8, 13);
        quarterRound(state, 3, 4, 9, 14);
    }
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t word = state[i] + input[i];
        for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
}

bool writeFile(const char* path, const void* data, std::size_t length) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(data, 1, length, file) == length;
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <out.bin> <out.sha256>\n", argv[0]);
        return 2;
    }
    const std::array<std::uint32_t, 8> key = {0x5a454c4d, 0x4152494e, 0x2d455343, 0x2d333630,
                                              0x9e3779b9, 0x7f4a7c15, 0xf39cc060, 0x5cedc834};
    std::vector<std::uint8_t> image(imageLength);
    for (std::size_t offset = 0; offset < imageLength; offset += 64) {
        chachaBlock(key, static_cast<std::uint32_t>(offset / 64), image.data() + offset);
    }
    const std::string line = sha256Hex(image.data(), image.size()) + "  firmware-128.bin\n";
    if (!writeFile(argv[1], image.data(), image.size()) || !writeFile(argv[2], line.data(), line.size())) {
        std::fprintf(stderr, "cannot write the image files\n");
        return 1;
    }
    return 0;
}
