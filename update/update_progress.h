// How far the image has gone, told as it goes: the window draws its progress window from it,
// the terminal its bar.
#pragma once

#include <cstdint>

class UpdateProgress {
public:
    virtual ~UpdateProgress() = default;
    // The image's blocks are about to go: `blocksTotal` of them.
    virtual void begin(std::uint32_t blocksTotal) = 0;
    // The unit has accepted another block: `blocksSent` so far, `percent` of the image's bytes.
    virtual void blockSent(std::uint32_t blocksSent, int percent) = 0;
    // The blocks have all gone, or one failed and its last error has been read.
    virtual void end() = 0;
};

// For a caller that shows no progress (a measurement, a test of the stream alone).
class NoProgress final : public UpdateProgress {
public:
    void begin(std::uint32_t) override {}
    void blockSent(std::uint32_t, int) override {}
    void end() override {}
};
