/*
 * Encodes generated test audio with libvorbis in VBR mode and turns the library's headers and
 * packets into byte buffers and Packet records. The constructor configures info_ once and keeps it
 * for the object's life. oggHeaders and encode each build their own short-lived analysis state
 * from it, so headers and audio are produced independently and encode can run more than once.
 * Packet timestamps count samples from zero, and oggGranule caps each packet's end at the stream's
 * end.
 */
#include "VorbisStreamEncoder.h"

#include "SignalGenerator.h"
#include "XiphLacing.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace MakeRecording {

VorbisStreamEncoder::VorbisStreamEncoder(uint32_t rate, uint32_t channels) {
    format_.codec = Codec::Vorbis;
    format_.rate = rate;
    format_.channels = channels;
    vorbis_info_init(&info_);
    // The 0.2 is libvorbis's VBR quality. On failure the info is cleared before throwing, because
    // a destructor does not run for a constructor that throws.
    if (vorbis_encode_init_vbr(&info_, static_cast<long>(channels), static_cast<long>(rate),
                               0.2f) != 0) {
        vorbis_info_clear(&info_);
        throw std::runtime_error("libvorbis refuses " + std::to_string(channels) + " channels at " +
                                 std::to_string(rate) + " Hz");
    }
}

VorbisStreamEncoder::~VorbisStreamEncoder() {
    vorbis_info_clear(&info_);
}

std::vector<Bytes> VorbisStreamEncoder::oggHeaders(const TagList& tags) const {
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    for (const auto& [name, value] : tags)
        vorbis_comment_add_tag(&comment, name.c_str(), value.c_str());
    vorbis_dsp_state dsp;
    // The C API takes a non-const pointer, so this const method needs the cast.
    vorbis_analysis_init(&dsp, const_cast<vorbis_info*>(&info_));
    ogg_packet id, com, setup;
    // The headers come from a throwaway analysis state built from the same info_ that encode uses,
    // so they describe the packets encode produces.
    vorbis_analysis_headerout(&dsp, &comment, &id, &com, &setup);
    std::vector<Bytes> headers;
    for (ogg_packet* p : {&id, &com, &setup})
        headers.emplace_back(p->packet, p->packet + p->bytes);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    return headers;
}

Bytes VorbisStreamEncoder::matroskaCodecPrivate() const {
    // Matroska carries the same three headers, without tags, Xiph-laced into one blob.
    return XiphLacing::codecPrivate(oggHeaders({}));
}

std::vector<Packet> VorbisStreamEncoder::encode(int64_t startUnits, int64_t units) {
    const uint32_t channels = format_.channels;
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info_);
    vorbis_block_init(&dsp, &block);
    SignalGenerator signal(format_.rate, channels, startUnits, format_.turns);
    std::vector<Packet> packets;
    std::vector<float> interleaved;
    // Input is fed in chunks of at most 1024 frames, de-interleaved from the generator's output
    // into the planar buffers libvorbis hands out.
    const uint32_t chunk = 1024;
    int64_t fed = 0;
    int64_t pts = 0;
    uint32_t previousBlock = 0;
    bool finished = false;
    while (!finished) {
        if (fed < units) {
            const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(chunk, units - fed));
            interleaved.resize(static_cast<size_t>(n) * channels);
            signal.generate(interleaved.data(), n);
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (uint32_t i = 0; i < n; ++i)
                for (uint32_t k = 0; k < channels; ++k)
                    buffer[k][i] = interleaved[static_cast<size_t>(i) * channels + k];
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            fed += n;
        } else {
            // Writing zero samples marks the end of input. The blockout loop below then runs one
            // last time and flushes what libvorbis still holds.
            vorbis_analysis_wrote(&dsp, 0);
            finished = true;
        }
        // A chunk may yield zero or more blocks, and each block may yield zero or more packets
        // from the bitrate manager.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&dsp, &op) == 1) {
                Packet p;
                p.data = std::make_shared<Bytes>(op.packet, op.packet + op.bytes);
                p.vorbisBlockSize = static_cast<uint32_t>(vorbis_packet_blocksize(&info_, &op));
                // A packet yields the overlap of its block with the previous one.
                p.duration = previousBlock ? (previousBlock + p.vorbisBlockSize) / 4 : 0;
                // Durations depend on the previous block size, so packets must be handled in
                // order. For example, blocks of 2048 then 256 give the second packet (2048 + 256)
                // / 4 = 576 samples, and the first packet gets 0.
                previousBlock = p.vorbisBlockSize;
                p.pts = pts;
                pts += p.duration;
                packets.push_back(std::move(p));
            }
        }
    }
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    return packets;
}

// The last packet's computed end can pass end, because the final block is padded. The min keeps
// the last granule at the requested sample count. Audio has no keyframes, so lastKeyframe goes
// unused.
int64_t VorbisStreamEncoder::oggGranule(const Packet& packet, int64_t, int64_t end) const {
    return std::min<int64_t>(packet.pts + packet.duration, end);
}

} // namespace MakeRecording
