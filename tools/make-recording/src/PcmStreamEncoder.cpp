/*
 * Writes uncompressed audio as OggPCM or Matroska float PCM. The constructor checks the bit depth
 * and channel count and fills the shared stream format. oggHeaders builds the identification
 * header from that format and adds a Vorbis comment packet. encode cuts the generated test signal
 * into packets of up to kFramesPerPacket frames, and oggGranule turns a packet into the sample
 * count at its end.
 */
#include "PcmStreamEncoder.h"

#include "SignalGenerator.h"
#include "VorbisComment.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace MakeRecording {

PcmStreamEncoder::PcmStreamEncoder(uint32_t rate, uint32_t channels, uint32_t bitDepth)
    : bitDepth_(bitDepth) {
    if (bitDepth != 32 && bitDepth != 16)
        throw std::runtime_error("PCM bit depth must be 32 or 16");
    if (channels < 1 || channels > 257)
        throw std::runtime_error("PCM takes one to 257 channels");
    format_.codec = Codec::Pcm;
    format_.rate = rate;
    format_.channels = channels;
}

std::vector<Bytes> PcmStreamEncoder::oggHeaders(const TagList& tags) const {
    // The channel count goes into a single byte of the header below, so a stream the constructor
    // accepts with 256 or 257 channels cannot be given this header.
    if (format_.channels > 255)
        throw std::runtime_error("the OggPCM header holds at most 255 channels");
    Bytes head;
    ByteAppender a(head);
    a.text("PCM     ");
    a.be16(0); // version major
    a.be16(0); // version minor
    a.be32(bitDepth_ == 32 ? 0x20 : 0x02);
    a.be32(format_.rate);
    a.u8(bitDepth_);
    a.u8(format_.channels);
    a.be16(kFramesPerPacket);
    a.be32(0); // extra headers
    return {head, VorbisComment::build({}, tags)};
}

std::vector<Packet> PcmStreamEncoder::encode(int64_t startUnits, int64_t units) {
    const uint32_t channels = format_.channels;
    SignalGenerator signal(format_.rate, channels, startUnits, format_.turns);
    std::vector<float> pcm;
    std::vector<Packet> packets;
    // Packets hold kFramesPerPacket frames and the last one is shorter: 2500 units give packets of
    // 1024, 1024 and 452 frames at pts 0, 1024 and 2048.
    for (int64_t pos = 0; pos < units; pos += kFramesPerPacket) {
        const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(kFramesPerPacket, units - pos));
        pcm.resize(static_cast<size_t>(n) * channels);
        signal.generate(pcm.data(), n);
        auto data = std::make_shared<Bytes>();
        if (bitDepth_ == 32) {
            // Each float's bit pattern is copied out least significant byte first, which gives
            // little-endian data whatever the host's byte order.
            data->resize(pcm.size() * 4);
            for (size_t i = 0; i < pcm.size(); ++i) {
                uint32_t bits;
                std::memcpy(&bits, &pcm[i], 4);
                for (int b = 0; b < 4; ++b)
                    (*data)[i * 4 + b] = static_cast<uint8_t>(bits >> (8 * b));
            }
        } else {
            ByteAppender a(*data);
            // Samples are scaled to the 16-bit range with rounding; the generator's amplitude of
            // 0.3 keeps every value well inside that range.
            for (float s : pcm)
                a.le16(static_cast<uint16_t>(static_cast<int16_t>(std::lrint(s * 32767.0f))));
        }
        Packet p;
        p.data = std::move(data);
        p.pts = pos;
        p.duration = n;
        packets.push_back(std::move(p));
    }
    return packets;
}

// The granule is the sample count at the packet's end, clamped to the stream end: pts 2048,
// duration 1024 and end 2500 give 2500.
int64_t PcmStreamEncoder::oggGranule(const Packet& packet, int64_t, int64_t end) const {
    return std::min<int64_t>(packet.pts + packet.duration, end);
}

} // namespace MakeRecording
