/*
 * Opens libvpx's VP8 decoder. openCommon() from VPXDecoder fills the configuration and context_,
 * and vpx_codec_dec_init starts the library on them. initialized_ records whether that succeeded,
 * and close() passes it to releaseContext() so library state is torn down only when it exists.
 */
#include "decoder/codecs/video/VP8Decoder.h"

#include <vpx/vp8dx.h>

#include "logging/Log.h"

namespace Veradin {

namespace {
constexpr const char* kModule = "VP8 decoder";
} // namespace

bool VP8Decoder::open(const StreamDescription& description) {
    if (description.codec != CODEC_VP8) {
        VDN_LOG_ERROR(kModule, "Wrong codec used to encode the stream!");
        return false;
    }
    vpx_codec_dec_cfg_t config{};
    if (!openCommon(description, config)) {
        VDN_LOG_ERROR(kModule, "Failed to open VP8 decoder!");
        return false;
    }
    const vpx_codec_err_t result = vpx_codec_dec_init(context_, vpx_codec_vp8_dx(), &config, 0);
    if (result != VPX_CODEC_OK) {
        VDN_LOG_ERROR(kModule, "Failed to initialize VP8 decoder. Reason: %d.", result);
        // A failed initialisation has already released the library's part.
        releaseContext(false);
        return false;
    }
    // close() relies on this flag to decide whether the library context needs destroying.
    initialized_ = true;
    VDN_LOG_INFO(kModule, "Successfully opened VP8 encoder.");
    return true;
}

void VP8Decoder::close() {
    releaseContext(initialized_);
    VDN_LOG_INFO(kModule, "Closed VP8 decoder.");
}

} // namespace Veradin
