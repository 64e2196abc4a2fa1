/*
 * Fixes an Opus multistream layout for one channel count and mapping family, builds the OpusHead
 * header from it, and encodes the generated test signal in 960-sample frames at 48 kHz. The
 * constructor settles streams, coupled streams, channel mapping and pre-skip. encode and
 * oggHeaders read these later, and oggGranule uses the pre-skip to place granule positions.
 */
#include "OpusStreamEncoder.h"

#include "SignalGenerator.h"
#include "VorbisComment.h"

#include <opus_multistream.h>

#include <algorithm>
#include <stdexcept>

namespace MakeRecording {

namespace {

// Lets unique_ptr free libopus encoders with the library's destroy call, including when a later
// step throws.
struct EncoderDeleter {
    void operator()(OpusMSEncoder* e) const { opus_multistream_encoder_destroy(e); }
};
using EncoderPtr = std::unique_ptr<OpusMSEncoder, EncoderDeleter>;

} // namespace

OpusStreamEncoder::OpusStreamEncoder(uint32_t channels, int mappingFamily)
    : family_(mappingFamily) {
    format_.codec = Codec::Opus;
    format_.rate = 48000;
    format_.channels = channels;
    mapping_.resize(channels);
    // Families 0 and 255 set the layout here, with each channel mapped to its own index. Two
    // channels under family 0 give one stream with one coupled pair, and six channels under 255
    // give six uncoupled streams. Family 1 leaves the layout to libopus below.
    if (family_ == 0) {
        if (channels < 1 || channels > 2)
            throw std::runtime_error("Opus mapping family 0 takes one or two channels");
        streams_ = 1;
        coupled_ = static_cast<int>(channels) - 1;
        for (uint32_t k = 0; k < channels; ++k)
            mapping_[k] = static_cast<unsigned char>(k);
    } else if (family_ == 1) {
        if (channels < 1 || channels > 8)
            throw std::runtime_error("Opus mapping family 1 takes one to eight channels");
    } else if (family_ == 255) {
        if (channels < 1 || channels > 255)
            throw std::runtime_error("Opus mapping family 255 takes one to 255 channels");
        streams_ = static_cast<int>(channels);
        coupled_ = 0;
        for (uint32_t k = 0; k < channels; ++k)
            mapping_[k] = static_cast<unsigned char>(k);
    } else {
        throw std::runtime_error("Opus mapping family must be 0, 1 or 255");
    }
    int error = 0;
    EncoderPtr encoder;
    if (family_ == 1) {
        // The surround encoder writes streams_, coupled_ and mapping_ itself.
        encoder.reset(opus_multistream_surround_encoder_create(
            48000, static_cast<int>(channels), 1, &streams_, &coupled_, mapping_.data(),
            OPUS_APPLICATION_AUDIO, &error));
    } else {
        encoder.reset(opus_multistream_encoder_create(48000, static_cast<int>(channels), streams_,
                                                      coupled_, mapping_.data(),
                                                      OPUS_APPLICATION_AUDIO, &error));
    }
    if (!encoder)
        throw std::runtime_error(std::string("libopus: ") + opus_strerror(error));
    // The lookahead becomes the pre-skip that decoders drop from the start. This encoder serves
    // only to fix the layout and pre-skip, and is freed on return.
    opus_int32 lookahead = 0;
    opus_multistream_encoder_ctl(encoder.get(), OPUS_GET_LOOKAHEAD(&lookahead));
    preSkip_ = static_cast<uint32_t>(lookahead);

    // Writes the magic, version 1, channel count, pre-skip, rate 48000, output gain 0 and family.
    // Only families other than 0 append the stream count, coupled count and one mapping byte per
    // channel.
    ByteAppender a(head_);
    a.text("OpusHead");
    a.u8(1);
    a.u8(channels);
    a.le16(preSkip_);
    a.le32(48000);
    a.le16(0);
    a.u8(static_cast<uint32_t>(family_));
    if (family_ != 0) {
        a.u8(static_cast<uint32_t>(streams_));
        a.u8(static_cast<uint32_t>(coupled_));
        for (unsigned char m : mapping_)
            a.u8(m);
    }
}

std::vector<Bytes> OpusStreamEncoder::oggHeaders(const TagList& tags) const {
    Bytes prefix;
    ByteAppender(prefix).text("OpusTags");
    return {head_, VorbisComment::build(prefix, tags)};
}

std::vector<Packet> OpusStreamEncoder::encode(int64_t startUnits, int64_t units) {
    const uint32_t channels = format_.channels;
    int error = 0;
    // A fresh encoder for each call, so every call starts from the same encoder state, built from
    // the stored layout.
    EncoderPtr encoder(opus_multistream_encoder_create(48000, static_cast<int>(channels), streams_,
                                                       coupled_, mapping_.data(),
                                                       OPUS_APPLICATION_AUDIO, &error));
    if (!encoder)
        throw std::runtime_error(std::string("libopus: ") + opus_strerror(error));
    opus_multistream_encoder_ctl(encoder.get(), OPUS_SET_BITRATE(24000 * streams_));
    // Cover the pre-skip too, so that the decoder yields every requested sample.
    const int64_t frames = (units + preSkip_ + kFrameSize - 1) / kFrameSize;
    SignalGenerator signal(48000, channels, startUnits, format_.turns);
    std::vector<float> pcm(static_cast<size_t>(kFrameSize) * channels);
    std::vector<unsigned char> out(4000 * static_cast<size_t>(streams_));
    std::vector<Packet> packets;
    for (int64_t i = 0; i < frames; ++i) {
        signal.generate(pcm.data(), kFrameSize);
        const int n = opus_multistream_encode_float(
            encoder.get(), pcm.data(), kFrameSize, out.data(), static_cast<opus_int32>(out.size()));
        if (n < 0)
            throw std::runtime_error(std::string("libopus: ") + opus_strerror(n));
        Packet p;
        p.data = std::make_shared<Bytes>(out.begin(), out.begin() + n);
        // pts counts samples from this call's first frame. startUnits goes only to the signal
        // generator.
        p.pts = i * kFrameSize;
        p.duration = kFrameSize;
        packets.push_back(std::move(p));
    }
    return packets;
}

int64_t OpusStreamEncoder::oggGranule(const Packet& packet, int64_t, int64_t end) const {
    // Granules count decoder output, which begins with the pre-skip.
    return std::min<int64_t>(packet.pts + packet.duration, end + preSkip_);
}

} // namespace MakeRecording
