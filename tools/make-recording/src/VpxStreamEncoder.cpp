/*
 * Encodes generated test pictures to VP8 or VP9 with libvpx and writes Ogg headers for the VP8
 * mapping by hand. The constructor only records the format. Each encode call sets up and tears
 * down its own libvpx context, copies each generated picture into an I420 image, and collects
 * frame packets right after each frame is submitted. Keyframes are forced on a fixed frame
 * interval. oggGranule packs a packet's end frame and its distance from the last keyframe into the
 * mapping's granule layout.
 */
#include "VpxStreamEncoder.h"

#include "PictureGenerator.h"
#include "VorbisComment.h"

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <cstring>
#include <stdexcept>

namespace MakeRecording {

VpxStreamEncoder::VpxStreamEncoder(Codec codec, uint32_t width, uint32_t height, uint32_t fpsNum,
                                   uint32_t fpsDen, uint32_t keyframeInterval)
    : keyframeInterval_(keyframeInterval) {
    format_.codec = codec;
    format_.video = true;
    format_.width = width;
    format_.height = height;
    format_.fpsNum = fpsNum;
    format_.fpsDen = fpsDen;
}

std::string VpxStreamEncoder::matroskaCodecId() const {
    return format_.codec == Codec::Vp8 ? "V_VP8" : "V_VP9";
}

std::vector<Bytes> VpxStreamEncoder::oggHeaders(const TagList& tags) const {
    // VP9 reuses the VP8 layout and differs only in this magic.
    const std::string magic = format_.codec == Codec::Vp8 ? "VP80" : "VP90";
    Bytes head;
    ByteAppender a(head);
    // The stream-info header comes to 26 bytes: marker, four-byte magic, type, two version bytes,
    // big-endian width and height, two 24-bit aspect terms, then the 32-bit frame-rate numerator
    // and denominator.
    a.u8(0x4F);
    a.text(magic);
    a.u8(1); // header type: stream info
    a.u8(1); // version 1.0
    a.u8(0);
    a.be16(format_.width);
    a.be16(format_.height);
    a.be24(1); // pixel aspect ratio 1:1
    a.be24(1);
    a.be32(format_.fpsNum);
    a.be32(format_.fpsDen);
    Bytes prefix;
    ByteAppender p(prefix);
    p.u8(0x4F);
    p.text(magic);
    p.u8(2); // header type: comments
    // The comment header starts with a seven-byte prefix: marker, magic, type 2 and 0x20. The
    // Vorbis-comment payload follows without a framing bit.
    p.u8(0x20);
    return {head, VorbisComment::build(prefix, tags)};
}

std::vector<Packet> VpxStreamEncoder::encode(int64_t startUnits, int64_t units) {
    vpx_codec_iface_t* iface =
        format_.codec == Codec::Vp8 ? vpx_codec_vp8_cx() : vpx_codec_vp9_cx();
    vpx_codec_enc_cfg_t cfg;
    if (vpx_codec_enc_config_default(iface, &cfg, 0) != VPX_CODEC_OK)
        throw std::runtime_error("vpx_codec_enc_config_default failed");
    cfg.g_w = format_.width;
    cfg.g_h = format_.height;
    // The timebase is one frame, so the pts passed to vpx_codec_encode is just the frame index.
    cfg.g_timebase.num = static_cast<int>(format_.fpsDen);
    cfg.g_timebase.den = static_cast<int>(format_.fpsNum);
    cfg.rc_target_bitrate = 400;
    // No look-ahead, one thread and the realtime deadline let drain number packets by arrival. The
    // count check after encoding catches a frame that does not come out as exactly one packet.
    cfg.g_lag_in_frames = 0;
    cfg.g_threads = 1;
    cfg.kf_mode = VPX_KF_DISABLED; // keyframes are forced at a fixed interval below
    cfg.g_error_resilient = 0;
    vpx_codec_ctx_t codec;
    if (vpx_codec_enc_init(&codec, iface, &cfg, 0) != VPX_CODEC_OK)
        throw std::runtime_error("vpx_codec_enc_init failed");
    vpx_codec_control(&codec, VP8E_SET_CPUUSED, 8);

    vpx_image_t image;
    vpx_img_alloc(&image, VPX_IMG_FMT_I420, format_.width, format_.height, 1);
    PictureGenerator generator(format_.width, format_.height);
    std::vector<Packet> packets;
    // Stamps each frame packet with the next frame number and a one-frame duration. Packets of
    // other kinds are skipped.
    auto drain = [&]() {
        vpx_codec_iter_t iter = nullptr;
        while (const vpx_codec_cx_pkt_t* pkt = vpx_codec_get_cx_data(&codec, &iter)) {
            if (pkt->kind != VPX_CODEC_CX_FRAME_PKT)
                continue;
            const auto* bytes = static_cast<const uint8_t*>(pkt->data.frame.buf);
            Packet p;
            p.data = std::make_shared<Bytes>(bytes, bytes + pkt->data.frame.sz);
            p.pts = static_cast<int64_t>(packets.size());
            p.duration = 1;
            p.keyframe = (pkt->data.frame.flags & VPX_FRAME_IS_KEY) != 0;
            packets.push_back(std::move(p));
        }
    };
    for (int64_t i = 0; i < units; ++i) {
        const Picture pic = generator.draw(startUnits + i);
        // Rows are copied one at a time because the image stride can be wider than the picture.
        for (uint32_t r = 0; r < pic.height; ++r)
            std::memcpy(image.planes[0] + r * image.stride[0], &pic.y[r * pic.width], pic.width);
        for (uint32_t r = 0; r < pic.chromaHeight(); ++r) {
            std::memcpy(image.planes[1] + r * image.stride[1], &pic.u[r * pic.chromaWidth()],
                        pic.chromaWidth());
            std::memcpy(image.planes[2] + r * image.stride[2], &pic.v[r * pic.chromaWidth()],
                        pic.chromaWidth());
        }
        // Keyframes fall on frames 0, K, 2K and so on, counted from this call's first frame, not
        // from startUnits.
        const vpx_enc_frame_flags_t flags = i % keyframeInterval_ == 0 ? VPX_EFLAG_FORCE_KF : 0;
        if (vpx_codec_encode(&codec, &image, i, 1, flags, VPX_DL_REALTIME) != VPX_CODEC_OK)
            throw std::runtime_error(std::string("vpx_codec_encode: ") + vpx_codec_error(&codec));
        drain();
    }
    // A null image flushes the encoder, and the final drain collects what it returns.
    vpx_codec_encode(&codec, nullptr, units, 1, 0, VPX_DL_REALTIME);
    drain();
    vpx_img_free(&image);
    vpx_codec_destroy(&codec);
    // The packets must match the pictures one to one, or the pts numbering and keyframe distances
    // would be wrong.
    if (packets.size() != static_cast<size_t>(units))
        throw std::runtime_error("libvpx produced " + std::to_string(packets.size()) +
                                 " packets for " + std::to_string(units) + " pictures");
    return packets;
}

// Example: frame 49 with its last keyframe at 25 gives (50 << 32) | (3 << 30) | (24 << 3). The end
// argument is not used.
int64_t VpxStreamEncoder::oggGranule(const Packet& packet, int64_t lastKeyframe, int64_t) const {
    // Time of the frame's end, invisible-frame count 3 (a visible frame), keyframe distance.
    const int64_t distance = packet.pts - lastKeyframe;
    return ((packet.pts + 1) << 32) | (int64_t{3} << 30) | (distance << 3);
}

} // namespace MakeRecording
