/*
 * Runs a libvpx decoder for the video adapters. openCommon takes a zeroed context from the
 * allocator and sets the thread count, picture size and timing state. decode feeds one packet at a
 * time, and fetchPicture pulls pictures from the library's iterator, converting each into the
 * frame and stamping it from a frame counter. When pictures of the previous packet are still
 * pending, decode returns false and keeps the new packet's time aside until they are drained.
 * acceptFormat drops pictures it cannot convert and logs each change of format once.
 */
#include "decoder/codecs/video/VPXDecoder.h"

#include <cstring>

#include "decoder/codecs/video/PictureCopy.h"
#include "logging/Log.h"
#include "memory/Rational.h"
#include "platform/ProcessorCount.h"

namespace Veradin {

namespace {
constexpr const char* kModule = "VPX decoder";
// libvpx's deadline argument; the decoder ignores it.
constexpr long kDeadline = 5;
// A keyframe may change the picture size, but one declaring more than this
// many times the stream's width or height is damage: libvpx would allocate
// it (up to 16383x16383, a gigabyte of buffers) before finding out.
constexpr uint32_t kLargestGrowth = 4;
} // namespace

// Passes the current flag, so a context that was allocated but never initialised is only given
// back to the allocator, not destroyed.
VPXDecoder::~VPXDecoder() {
    releaseContext(initialized_);
}

bool VPXDecoder::openCommon(const StreamDescription& description, vpx_codec_dec_cfg_t& config) {
    if (description.mediaType != MEDIA_VIDEO) {
        VDN_LOG_ERROR(kModule, "Wrong codec type!");
        return false;
    }
    context_ = static_cast<vpx_codec_ctx_t*>(allocator_.allocate(sizeof(vpx_codec_ctx_t), 16));
    if (context_ == nullptr) {
        VDN_LOG_ERROR(kModule, "Failed to allocate VPX encoder context. Out of memory?");
        return false;
    }
    std::memset(context_, 0, sizeof(vpx_codec_ctx_t));
    const uint32_t processors = processorCount();
    // Leaves one processor free: 8 processors give 7 threads, while 1 processor (or a count of 0)
    // gives 1 thread.
    config.threads = processors < 2 ? 1 : processors - 1;
    config.w = description.width;
    config.h = description.height;
    width_ = description.width;
    height_ = description.height;
    // The demuxer may time the stream finer than its frame rate.
    const TimeBase base = description.timeBase.den != 0
                              ? description.timeBase
                              : TimeBase{description.channels, description.rate};
    timeBase_ = Rational{static_cast<int32_t>(base.num), static_cast<int32_t>(base.den)};
    // One frame period, channels/rate seconds, in time base units; for example 1/25 s in a 1/1000
    // base is 40.
    frameStep_ = rescale(1,
                         Rational{static_cast<int32_t>(description.channels),
                                  static_cast<int32_t>(description.rate)},
                         timeBase_);
    // A time base coarser than the frame period can bring the step below 1; clamping keeps the
    // pictures of one packet at increasing times.
    if (frameStep_ < 1) {
        frameStep_ = 1;
    }
    counter_ = 0;
    ptsSaved_ = false;
    iterator_ = nullptr;
    // Starting from 8-bit I420 means acceptFormat logs the first picture only when it differs from
    // that format.
    format_ = VPX_IMG_FMT_I420;
    colourSpace_ = VPX_CS_UNKNOWN;
    depth_ = 8;
    return true;
}

void VPXDecoder::releaseContext(bool initialized) {
    if (context_ != nullptr) {
        if (initialized) {
            vpx_codec_destroy(context_);
        }
        allocator_.deallocate(context_);
        context_ = nullptr;
    }
    // Cleared in every case, so a second call neither destroys nor frees anything.
    initialized_ = false;
}

bool VPXDecoder::setPosition(int64_t position) {
    // Counted in time base units: 100 in a 1/25 base stamps the next picture 4 s.
    counter_ = position;
    ptsSaved_ = false;
    return true;
}

void VPXDecoder::fetchPicture(Packet& packet, Frame& frame, bool& full) {
    const vpx_image_t* image = vpx_codec_get_frame(context_, &iterator_);
    // Unsupported pictures are skipped here, so fetching ends only on a convertible picture or
    // when the iterator is exhausted.
    while (image != nullptr && !acceptFormat(*image)) {
        image = vpx_codec_get_frame(context_, &iterator_);
    }
    if (image == nullptr) {
        full = false;
        return;
    }
    // Any 4:2:0, 4:2:2, 4:4:0 or 4:4:4 image of 8 to 12 bits, YCbCr or GBR, is
    // brought to the frame's 8-bit 4:2:0 and cut to its size.
    const bool wide = (image->fmt & VPX_IMG_FMT_HIGHBITDEPTH) != 0;
    const uint32_t depth = image->bit_depth > 8 ? image->bit_depth : 8;
    SourcePlane planes[3];
    for (int i = 0; i < 3; ++i) {
        const uint32_t shiftX = i == 0 ? 0 : image->x_chroma_shift;
        const uint32_t shiftY = i == 0 ? 0 : image->y_chroma_shift;
        planes[i].data = image->planes[i];
        planes[i].stride = image->stride[i];
        // Rounds up for odd sizes: a d_w of 177 with shift 1 gives 89 chroma columns.
        planes[i].width = (image->d_w + (1u << shiftX) - 1) >> shiftX;
        planes[i].height = (image->d_h + (1u << shiftY) - 1) >> shiftY;
        planes[i].bytesPerSample = wide ? 2 : 1;
        // The number of bits above 8, for example 4 for 12-bit samples.
        planes[i].depthShift = wide ? depth - 8 : 0;
    }
    copyPicture(frame, planes, image->x_chroma_shift, image->y_chroma_shift,
                image->cs == VPX_CS_SRGB ? PictureColour::GBR : PictureColour::YCbCr);
    full = true;
    // Overwrites the packet's time with the picture's, in nanoseconds; the counter then advances
    // one step for a further picture of the same packet.
    packet.pts = rescale(counter_, timeBase_, kNanoseconds);
    counter_ += frameStep_;
}

bool VPXDecoder::acceptFormat(const vpx_image_t& image) {
    const uint32_t base = image.fmt & ~VPX_IMG_FMT_HIGHBITDEPTH;
    const bool wide = (image.fmt & VPX_IMG_FMT_HIGHBITDEPTH) != 0;
    const bool gbr = image.cs == VPX_CS_SRGB;
    const bool planar = base == VPX_IMG_FMT_I420 || base == VPX_IMG_FMT_I422 ||
                        base == VPX_IMG_FMT_I440 || base == VPX_IMG_FMT_I444;
    const bool subsampled = image.x_chroma_shift != 0 || image.y_chroma_shift != 0;
    // GBR must not be subsampled; the high-bitdepth flag requires 9 to 16 bits, and without it the
    // depth must be at most 8.
    const bool supported =
        planar && image.x_chroma_shift <= 1 && image.y_chroma_shift <= 1 && (!gbr || !subsampled) &&
        (wide ? image.bit_depth > 8 && image.bit_depth <= 16 : image.bit_depth <= 8);
    // Logging only on a change keeps a single-format stream to one message.
    if (image.fmt != format_ || image.cs != colourSpace_ || image.bit_depth != depth_) {
        format_ = image.fmt;
        colourSpace_ = image.cs;
        depth_ = image.bit_depth;
        const char* layout = gbr                                                      ? "GBR 4:4:4"
                             : image.x_chroma_shift == 1 && image.y_chroma_shift == 1 ? "4:2:0"
                             : image.x_chroma_shift == 1                              ? "4:2:2"
                             : image.y_chroma_shift == 1                              ? "4:4:0"
                                                                                      : "4:4:4";
        const unsigned bits = image.bit_depth > 8 ? image.bit_depth : 8;
        if (!supported) {
            VDN_LOG_ERROR(kModule,
                          "Skipping pictures of an unsupported format %#x (colour space %d, "
                          "%u bits).",
                          static_cast<unsigned>(image.fmt), static_cast<int>(image.cs),
                          image.bit_depth);
        } else if (gbr || bits != 8 || image.x_chroma_shift != 1 || image.y_chroma_shift != 1) {
            VDN_LOG_INFO(kModule, "Converting %s %u-bit pictures to 8-bit 4:2:0.", layout, bits);
        }
    }
    return supported;
}

bool VPXDecoder::decode(Packet& packet, Frame& frame, bool& full) {
    // Read before fetchPicture, which overwrites packet.pts with a pending picture's time.
    const int64_t pts = ptsSaved_ ? savedPts_ : packet.pts;
    fetchPicture(packet, frame, full);
    if (full) {
        // Returning false means the packet was not consumed; the caller offers it again, and the
        // saved time then stands in for its overwritten pts.
        savedPts_ = pts;
        ptsSaved_ = true;
        return false;
    }
    ptsSaved_ = false;
    // An empty packet has nothing to decode and counts as consumed.
    if (packet.data == nullptr || packet.size == 0) {
        return true;
    }
    vpx_codec_stream_info_t info{};
    info.sz = sizeof info;
    // With a 160x120 stream the limit is 640x480, so a keyframe declaring 13592x11255 is dropped
    // before vpx_codec_decode allocates for it.
    if (vpx_codec_peek_stream_info(context_->iface, packet.data, packet.size, &info) ==
            VPX_CODEC_OK &&
        info.is_kf != 0 &&
        (info.w > kLargestGrowth * width_ || info.h > kLargestGrowth * height_)) {
        VDN_LOG_WARNING(kModule, "Skipping a keyframe of %ux%u in a stream of %ux%u pictures.",
                        info.w, info.h, width_, height_);
        return true;
    }
    const vpx_codec_err_t result =
        vpx_codec_decode(context_, packet.data, packet.size, nullptr, kDeadline);
    if (result == VPX_CODEC_UNSUP_BITSTREAM) {
        // Retrying the same bytes cannot succeed: the packet is given up.
        VDN_LOG_ERROR(kModule, "Unsupported bitstream!");
        return true;
    }
    // Other errors still fall through to fetching, since the library may hold a picture.
    if (result != VPX_CODEC_OK) {
        VDN_LOG_WARNING(kModule, "Failed to decode frame. Reason: %d.", result);
    }
    // Restarts the iterator so that the newly decoded packet's pictures are read from its first
    // one.
    iterator_ = nullptr;
    // A missing or irregular frame shows at its own time.
    counter_ = pts;
    // An invisible frame leaves full false; the packet is consumed either way.
    fetchPicture(packet, frame, full);
    return true;
}

} // namespace Veradin
