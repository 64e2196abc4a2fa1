#pragma once

#include <cstdint>
#include <vpx/vpx_decoder.h>

#include "decoder/VideoDecoder.h"
#include "memory/Rational.h"

namespace Veradin {

// The libvpx decoding shared by the VP8 and VP9 adapters: a packet may yield
// several pictures (fetched one per call) or none (an invisible frame). The
// first picture of a packet takes the packet's time, further ones follow a
// frame period apart.
// Derived classes open the library decoder for their codec and close it.
class VPXDecoder : public VideoDecoder {
public:
    // The codec context comes from `allocator`, which must outlive the
    // adapter.
    VPXDecoder(const char* name, Allocator& allocator)
        : VideoDecoder(name), allocator_(allocator) {}
    ~VPXDecoder() override;

    bool decode(Packet& packet, Frame& frame, bool& full) override;
    bool setPosition(int64_t position) override;

protected:
    // Checks the description and takes the context and the configuration:
    // false (logged) when the stream is no video or there is no memory.
    bool openCommon(const StreamDescription& description, vpx_codec_dec_cfg_t& config);
    // Destroys an initialised library decoder and gives the context back.
    void releaseContext(bool initialized);

    Allocator& allocator_;
    vpx_codec_ctx_t* context_ = nullptr;
    bool initialized_ = false;

private:
    // Writes the next picture of the last decoded packet, if any.
    void fetchPicture(Packet& packet, Frame& frame, bool& full);
    // Whether the picture's format can be converted to the frame's; logs
    // each change of format (an error for one that cannot, to be skipped).
    bool acceptFormat(const vpx_image_t& image);

    // The description's picture size.
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    // The stream's time base, and one frame period in its units.
    Rational timeBase_ = {1, 1};
    int64_t frameStep_ = 1;
    // Time of the next picture, time base units.
    int64_t counter_ = 0;
    // The time of a packet whose time a leftover picture of the packet before
    // took over (the picture's time is written into the packet).
    int64_t savedPts_ = 0;
    bool ptsSaved_ = false;
    vpx_codec_iter_t iterator_ = nullptr;
    // The format of the last picture.
    vpx_img_fmt_t format_ = VPX_IMG_FMT_I420;
    vpx_color_space_t colourSpace_ = VPX_CS_UNKNOWN;
    unsigned depth_ = 8;
};

} // namespace Veradin
