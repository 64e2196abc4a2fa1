#pragma once

#include "output/VideoOutput.h"
#include "veradin_player.h"

namespace Veradin {

// Forwards every picture event to the application's callbacks, unchanged
// planar YUV 4:2:0 pictures included. Holds no mutable state and no lock.
class CallbackVideoOutput final : public VideoOutput {
public:
    explicit CallbackVideoOutput(const vdn_video_callbacks* callbacks) : callbacks_(*callbacks) {}

    bool open(uint32_t width, uint32_t height) override;
    void close() override;
    void present(const Frame* picture) override;
    void clear() override;

private:
    const vdn_video_callbacks callbacks_;
};

} // namespace Veradin
