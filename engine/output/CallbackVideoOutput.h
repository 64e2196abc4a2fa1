#pragma once

#include "output/PictureCallbacks.h"
#include "output/VideoOutput.h"

namespace Veradin {

// Forwards every picture event to the application's callbacks, unchanged
// planar YUV 4:2:0 pictures included. Holds no mutable state and no lock.
class CallbackVideoOutput final : public VideoOutput {
public:
    // The callbacks are copied; what their data points to must outlive the
    // output.
    explicit CallbackVideoOutput(const PictureCallbacks& callbacks) : callbacks_(callbacks) {}

    bool open(uint32_t width, uint32_t height) override;
    void close() override;
    void present(const Frame* picture) override;
    void clear() override;

private:
    const PictureCallbacks callbacks_;
};

} // namespace Veradin
