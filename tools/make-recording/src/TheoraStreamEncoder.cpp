/*
 * Encodes the self-numbering test pictures with libtheora at a fixed quality and a forced keyframe
 * interval. createEncoder is shared by oggHeaders, which drains the header packets with the given
 * tags, and by encode, which drains and drops them and then feeds one padded picture per frame.
 * Each call makes its own encoder, so headers and data come from identically configured encoders.
 * oggGranule packs the keyframe number and the frames since that keyframe into one value.
 */
#include "TheoraStreamEncoder.h"

#include "PictureGenerator.h"
#include "XiphLacing.h"

#include <theora/theoraenc.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace MakeRecording {

namespace {

// Lets unique_ptr free the libtheora context on every path, including the throw in encode.
struct EncoderDeleter {
    void operator()(th_enc_ctx* e) const { th_encode_free(e); }
};
using EncoderPtr = std::unique_ptr<th_enc_ctx, EncoderDeleter>;

EncoderPtr createEncoder(const StreamFormat& f, uint32_t keyframeInterval) {
    th_info info;
    th_info_init(&info);
    // The coded frame is rounded up to whole 16-pixel blocks, with the picture at its top-left:
    // 100 x 50 becomes 112 x 64.
    info.frame_width = (f.width + 15) & ~15u;
    info.frame_height = (f.height + 15) & ~15u;
    info.pic_width = f.width;
    info.pic_height = f.height;
    info.pic_x = 0;
    info.pic_y = 0;
    info.fps_numerator = f.fpsNum;
    info.fps_denominator = f.fpsDen;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    // A target bit rate of 0 lets the quality setting govern the coding.
    info.target_bitrate = 0;
    info.quality = 48;
    info.keyframe_granule_shift = TheoraStreamEncoder::kGranuleShift;
    EncoderPtr encoder(th_encode_alloc(&info));
    th_info_clear(&info);
    if (!encoder)
        throw std::runtime_error("th_encode_alloc failed");
    ogg_uint32_t interval = keyframeInterval;
    // The forced interval caps the distance between keyframes, so the frames since a keyframe stay
    // within the granule's low bits.
    th_encode_ctl(encoder.get(), TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval,
                  sizeof(interval));
    return encoder;
}

} // namespace

TheoraStreamEncoder::TheoraStreamEncoder(uint32_t width, uint32_t height, uint32_t fpsNum,
                                         uint32_t fpsDen, uint32_t keyframeInterval)
    : keyframeInterval_(keyframeInterval) {
    // The frames since the last keyframe occupy the low kGranuleShift bits of a granule, so the
    // interval has to fit there.
    if (keyframeInterval >= (1u << kGranuleShift))
        throw std::runtime_error("Theora keyframe interval must stay below 64 frames");
    format_.codec = Codec::Theora;
    format_.video = true;
    format_.width = width;
    format_.height = height;
    format_.fpsNum = fpsNum;
    format_.fpsDen = fpsDen;
}

std::vector<Bytes> TheoraStreamEncoder::oggHeaders(const TagList& tags) const {
    EncoderPtr encoder = createEncoder(format_, keyframeInterval_);
    th_comment comment;
    th_comment_init(&comment);
    // The const_cast only satisfies the library's char* parameters.
    for (const auto& [name, value] : tags)
        th_comment_add_tag(&comment, const_cast<char*>(name.c_str()),
                           const_cast<char*>(value.c_str()));
    std::vector<Bytes> headers;
    ogg_packet op;
    // flushheader returns a positive value for each header packet and 0 once all are out, so the
    // loop collects the headers in order.
    while (th_encode_flushheader(encoder.get(), &comment, &op) > 0)
        headers.emplace_back(op.packet, op.packet + op.bytes);
    th_comment_clear(&comment);
    return headers;
}

Bytes TheoraStreamEncoder::matroskaCodecPrivate() const {
    // Matroska stores the same headers, without tags, Xiph-laced in the codec private data.
    return XiphLacing::codecPrivate(oggHeaders({}));
}

std::vector<Packet> TheoraStreamEncoder::encode(int64_t startUnits, int64_t units) {
    EncoderPtr encoder = createEncoder(format_, keyframeInterval_);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet op;
    // The header packets are drained so the calls below yield only data packets. They are dropped
    // here because oggHeaders builds its own.
    while (th_encode_flushheader(encoder.get(), &comment, &op) > 0) {
    }
    th_comment_clear(&comment);

    const uint32_t fw = (format_.width + 15) & ~15u, fh = (format_.height + 15) & ~15u;
    std::vector<uint8_t> y(static_cast<size_t>(fw) * fh), u(static_cast<size_t>(fw / 2) * (fh / 2)),
        v(u.size());
    PictureGenerator generator(format_.width, format_.height);
    std::vector<Packet> packets;
    for (int64_t i = 0; i < units; ++i) {
        const Picture pic = generator.draw(startUnits + i);
        // The area outside the picture stays black in luma and neutral in chroma, and is refilled
        // for every frame.
        std::fill(y.begin(), y.end(), 16);
        std::fill(u.begin(), u.end(), 128);
        std::fill(v.begin(), v.end(), 128);
        for (uint32_t r = 0; r < pic.height; ++r)
            std::memcpy(&y[static_cast<size_t>(r) * fw], &pic.y[static_cast<size_t>(r) * pic.width],
                        pic.width);
        // The chroma planes are half the padded size. The picture's rounded-up chroma always fits,
        // because the padded width and height are the picture's own rounded up to a multiple of
        // 16.
        for (uint32_t r = 0; r < pic.chromaHeight(); ++r) {
            std::memcpy(&u[static_cast<size_t>(r) * (fw / 2)],
                        &pic.u[static_cast<size_t>(r) * pic.chromaWidth()], pic.chromaWidth());
            std::memcpy(&v[static_cast<size_t>(r) * (fw / 2)],
                        &pic.v[static_cast<size_t>(r) * pic.chromaWidth()], pic.chromaWidth());
        }
        th_ycbcr_buffer buffer;
        buffer[0] = {static_cast<int>(fw), static_cast<int>(fh), static_cast<int>(fw), y.data()};
        buffer[1] = {static_cast<int>(fw / 2), static_cast<int>(fh / 2), static_cast<int>(fw / 2),
                     u.data()};
        buffer[2] = {static_cast<int>(fw / 2), static_cast<int>(fh / 2), static_cast<int>(fw / 2),
                     v.data()};
        if (th_encode_ycbcr_in(encoder.get(), buffer) != 0)
            throw std::runtime_error("th_encode_ycbcr_in failed");
        // The last frame is flagged as the end of the stream so that any packets still held come
        // out.
        while (th_encode_packetout(encoder.get(), i + 1 == units, &op) > 0) {
            Packet p;
            p.data = std::make_shared<Bytes>(op.packet, op.packet + op.bytes);
            // pts follows the packet count, which matches the frame index as long as each frame
            // yields one packet.
            p.pts = static_cast<int64_t>(packets.size());
            p.duration = 1;
            p.keyframe = th_packet_iskeyframe(&op) == 1;
            packets.push_back(std::move(p));
        }
    }
    return packets;
}

// With a shift of 6, as the constructor's 64-frame bound implies, a keyframe at pts 50 and a
// packet at pts 53 give (51 << 6) | 3 = 3267.
int64_t TheoraStreamEncoder::oggGranule(const Packet& packet, int64_t lastKeyframe, int64_t) const {
    // Bitstream 3.2.1 counts frames from 1: the keyframe number is its index plus one.
    return ((lastKeyframe + 1) << kGranuleShift) | (packet.pts - lastKeyframe);
}

} // namespace MakeRecording
