/*
 * Opens libvpx's VP9 decoder. openCommon() from VPXDecoder fills the configuration and context_,
 * and vpx_codec_dec_init starts the library on them. initialized_ records whether that succeeded,
 * and close() passes it to releaseContext() so library state is torn down only when it exists.
 */
#include "decoder/codecs/video/VP9Decoder.h"

#include <vpx/vp8dx.h>

#include "logging/Log.h"

namespace Veradin {

namespace {
constexpr const char* kModule = "VP9 decoder";
} // namespace

bool VP9Decoder::open(const StreamDescription& description) {
    if (description.codec != CODEC_VP9) {
        VDN_LOG_ERROR(kModule, "Wrong codec used to encode the stream!");
        return false;
    }
    vpx_codec_dec_cfg_t config{};
    if (!openCommon(description, config)) {
        VDN_LOG_ERROR(kModule, "Failed to open VP9 decoder!");
        return false;
    }
    const vpx_codec_err_t result = vpx_codec_dec_init(context_, vpx_codec_vp9_dx(), &config, 0);
    if (result != VPX_CODEC_OK) {
        VDN_LOG_ERROR(kModule, "Failed to initialize VP9 decoder. Reason: %d.", result);
        // A failed initialisation has already released the library's part.
        releaseContext(false);
        return false;
    }
    // close() relies on this flag to decide whether the library context needs destroying.
    initialized_ = true;
    VDN_LOG_INFO(kModule, "Successfully opened VP9 encoder.");
    return true;
}

void VP9Decoder::close() {
    releaseContext(initialized_);
    VDN_LOG_INFO(kModule, "Closed VP9 decoder.");
}

} // namespace Veradin
