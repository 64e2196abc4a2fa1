/*
 * Decodes Theora through libtheora. open() feeds the three header packets into th_info, checks the
 * picture size and frame rate against the stream description before the decoder allocates, and
 * keeps the visible region, the chroma subsampling and the frame rate that decode() needs.
 * decode() feeds one packet, takes the decoded Y'CbCr buffer, cuts the visible region out of each
 * plane as a SourcePlane, and lets copyPicture() place it in the frame. counter_ counts time
 * slots: it advances for each picture and for each empty duplicate packet, and it gives each
 * picture's time.
 */
#include "decoder/codecs/video/TheoraDecoder.h"

#include <algorithm>

#include "decoder/codecs/video/PictureCopy.h"
#include "logging/Log.h"
#include "memory/Rational.h"

namespace Veradin {

namespace {
constexpr const char* kModule = "Theora decoder";
// The picture offset is at most 255 and the coded frame whole macroblocks,
// so a frame larger than its picture by more than this holds nothing shown:
// only a damaged header asks the decoder to allocate such a frame.
constexpr uint32_t kLargestMargin = 255 + 15;
} // namespace

// context_ is non-null only after a successful open() and is cleared by close(), so it is never
// freed twice.
TheoraDecoder::~TheoraDecoder() {
    if (context_ != nullptr) {
        th_decode_free(context_);
    }
}

// Accepts a description equal to either the coded frame or the picture, provided each margin is
// within kLargestMargin. For example, a 1280x720 picture in a 1280x736 frame passes for a
// description of 1280x720, since 736 <= 720 + 270.
bool TheoraDecoder::checkHeader(const th_info& info, const StreamDescription& description) const {
    // Containers describe the picture; some Matroska muxers write the coded
    // frame (whole macroblocks) instead, which fits as well.
    const bool coded =
        info.frame_width == description.width && info.frame_height == description.height;
    const bool picture =
        info.pic_width == description.width && info.pic_height == description.height;
    const bool heightFits = info.frame_height <= info.pic_height + kLargestMargin;
    const bool widthFits = info.frame_width <= info.pic_width + kLargestMargin;
    if ((coded || picture) && heightFits && widthFits) {
        return checkFrameRate(info, description);
    }
    // Logs the height message when the margin is too large or neither height matches, and logs the
    // width message otherwise.
    if (!heightFits ||
        (info.frame_height != description.height && info.pic_height != description.height)) {
        VDN_LOG_DEBUG(kModule,
                      "Frame height read from Theora header is different than read from the "
                      "stream!");
        return false;
    }
    VDN_LOG_DEBUG(kModule, "Frame width read from Theora header is different than read from the "
                           "stream!");
    return false;
}

// The numerator is matched against description.rate and the denominator against
// description.channels.
bool TheoraDecoder::checkFrameRate(const th_info& info,
                                   const StreamDescription& description) const {
    if (info.fps_denominator != description.channels) {
        VDN_LOG_DEBUG(kModule,
                      "Frame rate denominator read from Theora header is different than read "
                      "from the stream!");
        return false;
    }
    if (info.fps_numerator != description.rate) {
        VDN_LOG_DEBUG(kModule,
                      "Frame rate numerator read from Theora header is different than read from "
                      "the stream!");
        return false;
    }
    return true;
}

bool TheoraDecoder::open(const StreamDescription& description) {
    if (description.codec != CODEC_THEORA) {
        VDN_LOG_ERROR(kModule, "Wrong codec used to encode the stream!");
        return false;
    }
    if (description.headers[0] == nullptr || description.headerSizes[0] == 0) {
        VDN_LOG_ERROR(kModule, "Empty header!");
        return false;
    }
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_info_init(&info);
    th_comment_init(&comment);
    bool ok = true;
    // Stops at the first failing header. A null pointer gives zero bytes and counts as invalid,
    // and only the first packet is marked as the start of the stream.
    for (uint32_t i = 0; i < 3 && ok; ++i) {
        ogg_packet header{};
        header.packet = description.headers[i];
        header.bytes = description.headers[i] != nullptr ? description.headerSizes[i] : 0;
        header.b_o_s = i == 0 ? 1 : 0;
        header.packetno = i;
        if (header.bytes == 0 || th_decode_headerin(&info, &comment, &setup, &header) < 0) {
            VDN_LOG_ERROR(kModule, "Invalid header number %u!", i);
            ok = false;
        }
    }
    // Checked before the decoder allocates the frame the header describes.
    ok = ok && checkHeader(info, description);
    if (ok) {
        context_ = th_decode_alloc(&info, setup);
        if (context_ == nullptr) {
            VDN_LOG_ERROR(kModule, "Failed to allocate Theora decoder! Out of memory?");
            ok = false;
        }
    }
    if (ok) {
        fpsNum_ = info.fps_numerator;
        fpsDen_ = info.fps_denominator;
        pictureX_ = info.pic_x;
        pictureY_ = info.pic_y;
        pictureWidth_ = info.pic_width;
        pictureHeight_ = info.pic_height;
        // TH_PF_444 gives shifts 0/0, TH_PF_422 gives 1/0, and TH_PF_420 gives 1/1.
        chromaShiftX_ = info.pixel_fmt == TH_PF_444 ? 0 : 1;
        chromaShiftY_ = info.pixel_fmt == TH_PF_420 ? 1 : 0;
        counter_ = 0;
    }
    // These are freed on every path, whether or not the decoder was allocated.
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    if (ok) {
        VDN_LOG_INFO(kModule, "Successfully initialized Theora decoder for track %u.",
                     description.id);
    }
    return ok;
}

void TheoraDecoder::close() {
    if (context_ != nullptr) {
        th_decode_free(context_);
        context_ = nullptr;
    }
    VDN_LOG_INFO(kModule, "Closed Theora decoder.");
}

// Only the counter moves; no decoder state is reset. The next picture gets index position.
bool TheoraDecoder::setPosition(int64_t position) {
    counter_ = position;
    return true;
}

bool TheoraDecoder::decode(Packet& packet, Frame& frame, bool& full) {
    // A size without data is dropped and reported as consumed.
    if (packet.data == nullptr && packet.size != 0) {
        return true;
    }
    // A packet of zero bytes is Theora's duplicate frame: the previous
    // picture stays through its time slot, and no new one comes.
    if (packet.size == 0) {
        ++counter_;
        return true;
    }
    ogg_packet input{};
    input.packet = const_cast<unsigned char*>(packet.data);
    input.bytes = packet.size;
    input.granulepos = -1;
    input.packetno = -1;
    const int result = th_decode_packetin(context_, &input, nullptr);
    // For a duplicate frame, th_decode_ycbcr_out returns the previous picture again, so it is
    // copied and given the next time slot.
    if (result != 0 && result != TH_DUPFRAME) {
        VDN_LOG_ERROR(kModule, "Failed to parse a packet.");
        return true;
    }
    th_ycbcr_buffer buffer;
    if (th_decode_ycbcr_out(context_, buffer) != 0) {
        VDN_LOG_ERROR(kModule, "Failed to decode a packet.");
        return true;
    }
    // The visible picture, clipped to the decoded planes, goes to the
    // frame's corner; the coded frame's margins are not shown.
    SourcePlane planes[3];
    for (int i = 0; i < 3; ++i) {
        const uint32_t shiftX = i == 0 ? 0 : chromaShiftX_;
        const uint32_t shiftY = i == 0 ? 0 : chromaShiftY_;
        // The picture offset is scaled to the plane: pic_x 9 with 4:2:0 gives chroma column 4.
        const uint32_t x = pictureX_ >> shiftX;
        const uint32_t y = pictureY_ >> shiftY;
        const th_img_plane& plane = buffer[i];
        // Gives zero when the offset falls outside the plane; the null data pointer that follows
        // makes copyPicture() paint that plane black.
        const auto available = [](uint32_t offset, int size) {
            return size > 0 && offset < static_cast<uint32_t>(size)
                       ? static_cast<uint32_t>(size) - offset
                       : 0;
        };
        const uint32_t width = available(x, plane.width);
        const uint32_t height = available(y, plane.height);
        planes[i].data = width > 0 && height > 0
                             ? plane.data + static_cast<ptrdiff_t>(y) * plane.stride + x
                             : nullptr;
        planes[i].stride = plane.stride;
        // Cropped to the rounded-up visible size: a picture 1279 wide gives 640 chroma columns at
        // shift 1.
        planes[i].width = std::min(width, (pictureWidth_ + (1u << shiftX) - 1) >> shiftX);
        planes[i].height = std::min(height, (pictureHeight_ + (1u << shiftY) - 1) >> shiftY);
        planes[i].bytesPerSample = 1;
        planes[i].depthShift = 0;
    }
    copyPicture(frame, planes, chromaShiftX_, chromaShiftY_);
    full = true;
    packet.pts =
        rescale(counter_, Rational{static_cast<int32_t>(fpsDen_), static_cast<int32_t>(fpsNum_)},
                kNanoseconds);
    ++counter_;
    // Every packet is consumed in a single call, even when it fails.
    return true;
}

} // namespace Veradin
