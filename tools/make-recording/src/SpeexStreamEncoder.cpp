/*
 * Encodes the test signal with libspeex at a fixed quality, one frame per channel per packet. The
 * constructor picks the mode from the rate and reads the frame size and look-ahead from a probe
 * encoder. It then serialises the Speex header and, for several channels, codes a silent packet as
 * the extra header. Both the constructor and encode go through encodeFrames, which runs one
 * encoder state per channel and frames its output. oggGranule uses the look-ahead to map packets
 * to decoded samples.
 */
#include "SpeexStreamEncoder.h"

#include "SignalGenerator.h"
#include "VorbisComment.h"

#include <speex/speex.h>
#include <speex/speex_header.h>

#include <algorithm>
#include <stdexcept>

namespace MakeRecording {

namespace {

constexpr int kQuality = 8;

// Every state gets the same quality and rate, so per-channel states created at different times
// code alike. The caller owns the returned state and destroys it.
void* createEncoder(int modeId, uint32_t rate) {
    void* state = speex_encoder_init(speex_lib_get_mode(modeId));
    if (!state)
        throw std::runtime_error("speex_encoder_init failed");
    int quality = kQuality;
    speex_encoder_ctl(state, SPEEX_SET_QUALITY, &quality);
    spx_int32_t r = static_cast<spx_int32_t>(rate);
    speex_encoder_ctl(state, SPEEX_SET_SAMPLING_RATE, &r);
    return state;
}

} // namespace

SpeexStreamEncoder::SpeexStreamEncoder(uint32_t rate, uint32_t channels) {
    switch (rate) {
    case 8000:
        modeId_ = SPEEX_MODEID_NB;
        break;
    case 16000:
        modeId_ = SPEEX_MODEID_WB;
        break;
    case 32000:
        modeId_ = SPEEX_MODEID_UWB;
        break;
    default:
        throw std::runtime_error("Speex needs a rate of 8000, 16000 or 32000 Hz");
    }
    format_.codec = Codec::Speex;
    format_.rate = rate;
    format_.channels = channels;

    void* state = createEncoder(modeId_, rate);
    int frameSize = 0, lookahead = 0;
    speex_encoder_ctl(state, SPEEX_GET_FRAME_SIZE, &frameSize);
    speex_encoder_ctl(state, SPEEX_GET_LOOKAHEAD, &lookahead);
    // frameSize_ must be set before encodeFrames runs below, because it sizes its frame copies
    // with it.
    frameSize_ = static_cast<uint32_t>(frameSize);
    lookahead_ = static_cast<uint32_t>(lookahead);

    SpeexHeader header;
    // The header is built for one channel with no variable bit rate, whatever the channel count,
    // because each channel's frame is coded as mono.
    speex_init_header(&header, static_cast<int>(rate), 1, speex_lib_get_mode(modeId_));
    header.frames_per_packet = 1;
    header.vbr = 0;
    header.extra_headers = channels > 1 ? 1 : 0;
    int size = 0;
    char* packet = speex_header_to_packet(&header, &size);
    header_.assign(packet, packet + size);
    speex_header_free(packet);

    if (channels > 1) {
        // The silence is in planar layout, one frame per channel back to back, as encodeFrames
        // expects.
        std::vector<float> silence(static_cast<size_t>(frameSize_) * channels, 0.0f);
        std::vector<void*> states;
        for (uint32_t k = 0; k < channels; ++k)
            states.push_back(createEncoder(modeId_, rate));
        extraHeader_ = encodeFrames(states, silence);
        for (void* s : states)
            speex_encoder_destroy(s);
    }
    speex_encoder_destroy(state);
}

std::vector<Bytes> SpeexStreamEncoder::oggHeaders(const TagList& tags) const {
    std::vector<Bytes> headers{header_, VorbisComment::build({}, tags)};
    if (!extraHeader_.empty())
        headers.push_back(extraHeader_);
    return headers;
}

Bytes SpeexStreamEncoder::encodeFrames(std::vector<void*>& states,
                                       const std::vector<float>& planar) {
    Bytes out;
    SpeexBits bits;
    speex_bits_init(&bits);
    std::vector<float> frame(frameSize_);
    std::vector<char> coded(4096);
    // States are used in order, with channel k reading samples from k * frameSize_ onward. Each
    // frame is terminated and written on its own so it can be split off and decoded separately.
    for (size_t k = 0; k < states.size(); ++k) {
        std::copy(planar.begin() + k * frameSize_, planar.begin() + (k + 1) * frameSize_,
                  frame.begin());
        speex_bits_reset(&bits);
        speex_encode(states[k], frame.data(), &bits);
        speex_bits_insert_terminator(&bits);
        const int n = speex_bits_write(&bits, coded.data(), static_cast<int>(coded.size()));
        // A single channel writes the bare frame; only several channels get the byte-count
        // prefixes.
        if (states.size() > 1)
            ByteAppender(out).le32(static_cast<uint32_t>(n));
        out.insert(out.end(), coded.begin(), coded.begin() + n);
    }
    speex_bits_destroy(&bits);
    return out;
}

std::vector<Packet> SpeexStreamEncoder::encode(int64_t startUnits, int64_t units) {
    const uint32_t channels = format_.channels;
    std::vector<void*> states;
    // Fresh states are made on every call, so each coded base segment starts from a new encoder
    // while the frames inside it share history.
    for (uint32_t k = 0; k < channels; ++k)
        states.push_back(createEncoder(modeId_, format_.rate));
    // Enough frames that the decoder, delayed by the look-ahead, has produced `units` samples.
    const int64_t frames = (units + lookahead_ + frameSize_ - 1) / frameSize_;
    SignalGenerator signal(format_.rate, channels, startUnits, format_.turns);
    std::vector<float> interleaved(static_cast<size_t>(frameSize_) * channels);
    std::vector<float> planar(interleaved.size());
    std::vector<Packet> packets;
    // With units 16000, a frame size of 320 and a look-ahead of 100, this loop codes (16000 + 100
    // + 319) / 320 = 51 frames, which is 16320 samples.
    for (int64_t i = 0; i < frames; ++i) {
        signal.generate(interleaved.data(), frameSize_);
        // libspeex takes floats in 16-bit sample scale.
        for (uint32_t s = 0; s < frameSize_; ++s)
            for (uint32_t k = 0; k < channels; ++k)
                planar[k * frameSize_ + s] = interleaved[s * channels + k] * 32767.0f;
        Packet p;
        p.data = std::make_shared<Bytes>(encodeFrames(states, planar));
        // pts counts whole frames from 0; PacketSequence shifts it to the stream position.
        p.pts = i * frameSize_;
        p.duration = frameSize_;
        packets.push_back(std::move(p));
    }
    for (void* s : states)
        speex_encoder_destroy(s);
    return packets;
}

// The pts here is absolute. A packet at pts 0 with 320 samples and a look-ahead of 100 ends at
// granule 220, and the last packet is clamped to end.
int64_t SpeexStreamEncoder::oggGranule(const Packet& packet, int64_t, int64_t end) const {
    // Granules count decoded samples without the encoder's look-ahead.
    return std::min<int64_t>(packet.pts + packet.duration - lookahead_, end);
}

} // namespace MakeRecording
