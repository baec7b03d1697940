// The update's progress as the main dialog shows it: a progress window centred on the dialog,
// its bar at the share of the image sent, brought to the front once ours has the foreground
// again, and gone when the blocks are.
#pragma once

#include <cstdint>

#include "ui/dialog/window_port.h"
#include "update/update_progress.h"

constexpr std::int32_t progressWindowWidth = 400;
constexpr std::int32_t progressWindowHeight = 50;

class DialogProgress final : public UpdateProgress {
public:
    void begin(std::uint32_t blocksTotal) override;
    void blockSent(std::uint32_t blocksSent, int percent) override;
    void end() override;

private:
    void bringToTop();

    WindowRef dialog_ = 0;
    // 0 when it could not be made: the blocks go all the same.
    WindowRef progress_ = 0;
    WindowRef rememberedForeground_ = 0;
};
