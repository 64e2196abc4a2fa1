/*
 * Encodes generated test pictures to Dirac through libavcodec's VC-2 encoder and repackages the
 * output for Ogg and Matroska. encodeAll feeds one drawn picture per unit to the encoder and
 * splits each coded packet into data units. It then rebuilds each packet from its sequence header
 * and picture, writing fresh parse offsets. The first sequence header seen is kept in
 * sequenceHeader_, which the constructor fills by a one-picture encode, and serves as both the Ogg
 * header and the Matroska codec private data. oggGranule packs field or frame times into the Dirac
 * granule layout.
 */
#include "DiracStreamEncoder.h"

#include "PictureGenerator.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <cstring>
#include <stdexcept>

namespace MakeRecording {

namespace {

constexpr uint8_t kSequenceHeader = 0x00;
constexpr uint8_t kEndOfSequence = 0x10;

struct DataUnit {
    uint8_t parseCode;
    Bytes payload; // without the 13-byte parse info
};

// Each unit starts with 13 bytes of parse info: 'BBCD', the parse code at byte 4 and a big-endian
// next offset at bytes 5-8. A next offset of 0, or one that runs past the buffer, makes the unit
// take the rest of the buffer. For example, with size 100 and next 40 at position 0, the payload
// is bytes 13-39 and the walk resumes at 40. Fewer than 13 trailing bytes are ignored.
std::vector<DataUnit> splitDataUnits(const uint8_t* data, size_t size) {
    std::vector<DataUnit> units;
    size_t pos = 0;
    while (pos + 13 <= size) {
        if (std::memcmp(data + pos, "BBCD", 4) != 0)
            throw std::runtime_error("VC-2 output without parse info");
        const uint8_t code = data[pos + 4];
        uint32_t next = (uint32_t{data[pos + 5]} << 24) | (uint32_t{data[pos + 6]} << 16) |
                        (uint32_t{data[pos + 7]} << 8) | data[pos + 8];
        if (next == 0 || pos + next > size)
            next = static_cast<uint32_t>(size - pos);
        units.push_back({code, Bytes(data + pos + 13, data + pos + next)});
        pos += next;
    }
    return units;
}

// Joins data units with parse info whose next and previous offsets are consistent.
Bytes joinDataUnits(const std::vector<const DataUnit*>& units, uint32_t previousSize) {
    Bytes out;
    ByteAppender a(out);
    for (const DataUnit* u : units) {
        // End of sequence gets a next offset of 0; other units point just past their own header
        // and payload. Each previous offset is the size of the unit before, starting from
        // previousSize. So payloads of 20 and 500 bytes give the second unit a previous offset of
        // 33.
        const uint32_t size = u->parseCode == kEndOfSequence ? 0 : 13 + u->payload.size();
        a.text("BBCD");
        a.u8(u->parseCode);
        a.be32(size);
        a.be32(previousSize);
        a.bytes(u->payload);
        previousSize = 13 + static_cast<uint32_t>(u->payload.size());
    }
    return out;
}

} // namespace

DiracStreamEncoder::DiracStreamEncoder(uint32_t width, uint32_t height, uint32_t fpsNum,
                                       uint32_t fpsDen, bool frameGranules)
    : frameGranules_(frameGranules) {
    format_.codec = Codec::Dirac;
    format_.video = true;
    format_.width = width;
    format_.height = height;
    format_.fpsNum = fpsNum;
    format_.fpsDen = fpsDen;
    // The returned packets are discarded; this run exists to fill sequenceHeader_ before any
    // header or codec private data is asked for.
    encodeAll(0, 1); // learns the sequence header
}

std::vector<Bytes> DiracStreamEncoder::oggHeaders(const TagList&) const {
    // The Dirac mapping has no comment header.
    return {sequenceHeader_};
}

std::vector<Packet> DiracStreamEncoder::encode(int64_t startUnits, int64_t units) {
    return encodeAll(startUnits, units);
}

std::vector<Packet> DiracStreamEncoder::encodeAll(int64_t startUnits, int64_t units) {
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_encoder_by_name("vc2");
    if (!codec)
        throw std::runtime_error("libavcodec has no VC-2 encoder");
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = static_cast<int>(format_.width);
    ctx->height = static_cast<int>(format_.height);
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = AVRational{static_cast<int>(format_.fpsDen), static_cast<int>(format_.fpsNum)};
    ctx->framerate = AVRational{static_cast<int>(format_.fpsNum), static_cast<int>(format_.fpsDen)};
    // Lower rates blur the index cells of small pictures beyond reading.
    ctx->bit_rate = 1500000;
    // Lets avcodec_open2 accept an encoder that libavcodec flags as experimental.
    ctx->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        throw std::runtime_error("cannot open libavcodec's VC-2 encoder for this picture size");
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = ctx->width;
    frame->height = ctx->height;
    av_frame_get_buffer(frame, 0);
    AVPacket* pkt = av_packet_alloc();
    PictureGenerator generator(format_.width, format_.height);
    std::vector<std::vector<DataUnit>> coded;
    auto drain = [&]() {
        while (avcodec_receive_packet(ctx, pkt) == 0) {
            coded.push_back(splitDataUnits(pkt->data, static_cast<size_t>(pkt->size)));
            av_packet_unref(pkt);
        }
    };
    for (int64_t i = 0; i < units; ++i) {
        av_frame_make_writable(frame);
        const Picture pic = generator.draw(startUnits + i);
        // Rows are copied one at a time because the frame's linesize can exceed the picture width.
        for (uint32_t r = 0; r < pic.height; ++r)
            std::memcpy(frame->data[0] + r * frame->linesize[0], &pic.y[r * pic.width], pic.width);
        for (uint32_t r = 0; r < pic.chromaHeight(); ++r) {
            std::memcpy(frame->data[1] + r * frame->linesize[1], &pic.u[r * pic.chromaWidth()],
                        pic.chromaWidth());
            std::memcpy(frame->data[2] + r * frame->linesize[2], &pic.v[r * pic.chromaWidth()],
                        pic.chromaWidth());
        }
        frame->pts = i;
        if (avcodec_send_frame(ctx, frame) < 0)
            throw std::runtime_error("VC-2 encoding failed");
        drain();
    }
    // A null frame starts draining, so pictures still buffered in the encoder come out.
    avcodec_send_frame(ctx, nullptr);
    drain();
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);

    std::vector<Packet> packets;
    for (size_t i = 0; i < coded.size(); ++i) {
        const DataUnit* sequence = nullptr;
        const DataUnit* picture = nullptr;
        // If a packet holds several matching units, the last sequence header and the last picture
        // win. A unit counts as a picture when its parse code has bit 0x08 set.
        for (const DataUnit& u : coded[i]) {
            if (u.parseCode == kSequenceHeader)
                sequence = &u;
            else if (u.parseCode & 0x08)
                picture = &u;
        }
        if (!sequence || !picture)
            throw std::runtime_error("VC-2 packet without sequence header or picture");
        // Only the first header ever seen is kept, so the constructor's encode fixes it.
        if (sequenceHeader_.empty())
            sequenceHeader_ = joinDataUnits({sequence}, 0);
        std::vector<const DataUnit*> units{sequence, picture};
        const DataUnit end{kEndOfSequence, {}};
        // Only the last packet of this call carries the end of sequence.
        if (i + 1 == coded.size())
            units.push_back(&end);
        Packet p;
        p.data = std::make_shared<Bytes>(joinDataUnits(units, 0));
        // pts is the packet's index in this call's output, starting at 0, while the pictures were
        // drawn at startUnits + i.
        p.pts = static_cast<int64_t>(i);
        p.duration = 1;
        p.keyframe = true; // every VC-2 picture is intra coded
        packets.push_back(std::move(p));
    }
    return packets;
}

int64_t DiracStreamEncoder::oggGranule(const Packet& packet, int64_t lastKeyframe, int64_t) const {
    // With pts 5, lastKeyframe 3 and the field scale 2, pt and dt are 10, delay is 0 and dist is
    // 4, giving (10 << 31) | 4. A dist of 300 would put 1 in bits 22-29 and 44 in bits 0-7.
    const int64_t scale = frameGranules_ ? 1 : 2;
    const int64_t pt = packet.pts * scale;
    const int64_t dt = pt; // intra-only: decode order is presentation order
    const int64_t delay = pt - dt;
    const int64_t dist = (packet.pts - lastKeyframe) * scale;
    return (dt << 31) | ((delay & 0x1FFF) << 9) | (((dist >> 8) & 0xFF) << 22) | (dist & 0xFF);
}

} // namespace MakeRecording
