/*
 * Decodes Opus packets into planar float buffers with libopus. open() parses the OpusHead, checks
 * it against the stream description and sizes one packet's worth of planes (5760 samples per
 * channel), plus an interleaved area when there are several channels. It then sets up a
 * single-stream state for mono, or a multistream state whose per-stream decoders are addressed
 * through parts_. Each decode() call works in two phases: a packet is first decoded whole into
 * pcm_, with gain, pre-skip and end trimming applied by narrowing readIndex_ and decodedCount_;
 * later calls copy from pcm_ into the caller's buffer through fill_, which stamps buffer times.
 * setPosition() resets the library state and these counters, and close() releases everything
 * open() allocated.
 */
#include "decoder/codecs/audio/OpusDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opus/opus.h>
#include <opus/opus_multistream.h>

#include "decoder/codecs/audio/OpusFraming.h"
#include "logging/Log.h"
#include "memory/LittleEndian.h"
#include "memory/Rational.h"

namespace Veradin {

namespace {

constexpr const char* kModule = "Opus decoder";
constexpr uint32_t kDecodingRate = 48000;
// The longest Opus packet lasts 120 ms (several frames of up to 60 ms).
constexpr uint32_t kMaxPacketMilliseconds = 120;
// Bytes up to and including the mapping family at offset 18.
constexpr uint32_t kMinHeaderSize = 19;
// Offsets 19 and 20 hold the stream and coupled stream counts, so the table starts at 21.
constexpr uint32_t kMappingOffset = 21;

} // namespace

bool OpusDecoder::parseHeader(const uint8_t* header, uint32_t size) {
    if (size < kMinHeaderSize || std::memcmp(header, "OpusHead", 8) != 0) {
        return false;
    }
    channels_ = header[9];
    rate_ = readLe32(header + 12);
    const uint8_t family = header[18];
    if (channels_ == 0) {
        return false;
    }
    // Family 0 (mono or stereo) has no table; the others must hold theirs.
    if (family != 0 && size < kMappingOffset + channels_) {
        return false;
    }
    // Pre-skip and gain are little-endian 16-bit fields at offsets 10 and 16; the gain is signed.
    preSkip_ = static_cast<uint32_t>(header[10] | header[11] << 8);
    const auto gain = static_cast<int16_t>(header[16] | header[17] << 8);
    // Q7.8 decibels, as an amplitude factor.
    gain_ = static_cast<float>(std::pow(10.0, gain / (20.0 * 256.0)));
    mapping_ = static_cast<uint8_t*>(allocator_.allocate(channels_, 8));
    if (mapping_ == nullptr) {
        return false;
    }
    if (family == 0) {
        // One stream, coupled when stereo; any table bytes are not a mapping.
        if (channels_ > 2) {
            return false;
        }
        streams_ = 1;
        // Mono has no coupled stream, while stereo is one coupled stream.
        coupledStreams_ = channels_ - 1;
        for (uint32_t k = 0; k < channels_; ++k) {
            mapping_[k] = static_cast<uint8_t>(k);
        }
    } else {
        streams_ = header[19];
        coupledStreams_ = header[20];
        // Families above 1 need one uncoupled stream per channel, so the counts must be channels
        // and 0.
        if (family > 1) {
            if (streams_ != channels_) {
                VDN_LOG_ERROR(kModule, "Encoded stream reported less channels than expected!");
                return false;
            }
            if (coupledStreams_ != 0) {
                return false;
            }
        } else if (streams_ == 0 || coupledStreams_ > streams_ ||
                   streams_ + coupledStreams_ > 255) {
            return false;
        }
        std::memcpy(mapping_, header + kMappingOffset, channels_);
    }
    VDN_LOG_INFO(kModule, "Finished parsing Opus header.");
    return true;
}

bool OpusDecoder::openDecoderState() {
    if (channels_ == 1) {
        const int size = opus_decoder_get_size(1);
        // A non-positive size from libopus is treated as an allocation failure.
        state_ = size > 0 ? allocator_.allocate(static_cast<uint64_t>(size), 16) : nullptr;
        if (state_ == nullptr ||
            opus_decoder_init(static_cast<::OpusDecoder*>(state_), rate_, 1) != OPUS_OK) {
            VDN_LOG_ERROR(kModule, "Failed to initialize decoder for single channel.");
            return false;
        }
        return true;
    }
    const int32_t size = opus_multistream_decoder_get_size(static_cast<int>(streams_),
                                                           static_cast<int>(coupledStreams_));
    state_ = size > 0 ? allocator_.allocate(static_cast<uint64_t>(size), 16) : nullptr;
    if (state_ == nullptr ||
        opus_multistream_decoder_init(static_cast<OpusMSDecoder*>(state_), rate_,
                                      static_cast<int>(channels_), static_cast<int>(streams_),
                                      static_cast<int>(coupledStreams_), mapping_) != OPUS_OK) {
        VDN_LOG_ERROR(kModule, "Failed do initialize multichannel decoder.");
        return false;
    }
    return true;
}

bool OpusDecoder::openStreamParts() {
    // One block serves both purposes: streams_ entries followed by the kSplitCapacity bytes of
    // scratch that splitStreams() writes split packets into.
    parts_ = static_cast<StreamPart*>(
        allocator_.allocate(streams_ * sizeof(StreamPart) + kSplitCapacity, 16));
    if (parts_ == nullptr) {
        VDN_LOG_ERROR(kModule, "Unable to allocate decoded buffer! Out of memory?");
        return false;
    }
    auto* state = static_cast<OpusMSDecoder*>(state_);
    for (uint32_t stream = 0; stream < streams_; ++stream) {
        StreamPart& part = parts_[stream];
        // Coupled streams keep plane -1 and always decode into interleaved_.
        part = StreamPart{nullptr, nullptr, 0, -1};
        // The request spelled out: the macro's type check names OpusDecoder,
        // which here is this class.
        opus_multistream_decoder_ctl(state, OPUS_MULTISTREAM_GET_DECODER_STATE_REQUEST,
                                     static_cast<opus_int32>(stream), &part.decoder);
        // Uncoupled stream s yields decoded channel coupledStreams_ + s. For example, with 2
        // coupled streams, stream 3 yields decoded channel 5. The first output channel mapped to
        // it becomes its plane, and any others get copies in decodeStreams().
        if (stream >= coupledStreams_) {
            for (uint32_t k = 0; k < channels_ && part.plane < 0; ++k) {
                if (mapping_[k] == coupledStreams_ + stream) {
                    part.plane = static_cast<int32_t>(k);
                }
            }
        }
    }
    return true;
}

bool OpusDecoder::open(const StreamDescription& description) {
    if (description.codec != CODEC_OPUS) {
        VDN_LOG_ERROR(kModule, "Wrong codec used to encode the stream!");
        return false;
    }
    if (description.headers[0] == nullptr || description.headerSizes[0] == 0) {
        VDN_LOG_ERROR(kModule, "Empty header!");
        return false;
    }
    if (!parseHeader(description.headers[0], description.headerSizes[0])) {
        VDN_LOG_ERROR(kModule, "Invalid header!");
        return false;
    }
    // The header's rate is the encoder's input rate, kept for information
    // only: Opus always decodes at 48 kHz, which the stream must announce.
    rate_ = kDecodingRate;
    if (channels_ != description.channels) {
        VDN_LOG_ERROR(kModule,
                      "Number of channels read from Opus header is different than read from the "
                      "stream!");
        return false;
    }
    if (description.rate != kDecodingRate) {
        VDN_LOG_ERROR(kModule,
                      "Opus does not support sampling rate of %ud, supported rate is 48000.",
                      description.rate);
        return false;
    }
    // 48000 × 120 / 1000 = 5760 samples per channel, enough for the longest packet.
    maxFrameSamples_ = rate_ * kMaxPacketMilliseconds / 1000;
    // Mono needs only its plane; otherwise the channels are stored twice, once as planes and once
    // interleaved. Six channels, for example, take 12 × 5760 floats.
    const uint64_t planes = channels_ == 1 ? 1 : 2 * static_cast<uint64_t>(channels_);
    pcm_ = static_cast<float*>(allocator_.allocate(planes * maxFrameSamples_ * sizeof(float), 16));
    if (pcm_ == nullptr) {
        VDN_LOG_ERROR(kModule, "Unable to allocate decoded buffer! Out of memory?");
        return false;
    }
    // The interleaved area starts right after the last plane.
    interleaved_ =
        channels_ == 1 ? nullptr : pcm_ + static_cast<uint64_t>(channels_) * maxFrameSamples_;
    // On failure the memory allocated so far stays in place until close() releases it.
    if (!openDecoderState() || (channels_ > 1 && !openStreamParts())) {
        return false;
    }
    fill_.start(rate_, 0);
    readIndex_ = 0;
    decodedCount_ = 0;
    // Counting starts at 0 with the whole pre-skip still to drop, as for a stream played from its
    // beginning.
    skipRemaining_ = preSkip_;
    VDN_LOG_INFO(kModule, "Successfully initialized Opus decoder for track %u.", description.id);
    return true;
}

void OpusDecoder::releaseMemory() {
    allocator_.deallocate(parts_);
    allocator_.deallocate(state_);
    allocator_.deallocate(pcm_);
    allocator_.deallocate(mapping_);
    // The pointers are cleared, so close() followed by the destructor never frees the same block
    // twice.
    parts_ = nullptr;
    state_ = nullptr;
    pcm_ = nullptr;
    interleaved_ = nullptr;
    mapping_ = nullptr;
}

int OpusDecoder::splitStreams(const uint8_t* data, uint32_t size) {
    uint8_t* scratch = reinterpret_cast<uint8_t*>(parts_ + streams_);
    uint32_t used = 0;
    uint32_t offset = 0;
    // Each stream but the last goes through undelimitOpusPacket, which writes `written` bytes into
    // scratch and reports `consumed` input bytes; the offset then moves past them.
    for (uint32_t stream = 0; stream + 1 < streams_; ++stream) {
        uint32_t written = 0;
        uint32_t consumed = 0;
        if (!undelimitOpusPacket(data + offset, size - offset, scratch + used,
                                 kSplitCapacity - used, written, consumed)) {
            return kNotSplit;
        }
        parts_[stream].packet = scratch + used;
        parts_[stream].size = static_cast<int32_t>(written);
        used += written;
        offset += consumed;
    }
    // The last stream's packet is the rest of the input, used in place.
    parts_[streams_ - 1].packet = data + offset;
    parts_[streams_ - 1].size = static_cast<int32_t>(std::min<uint32_t>(size - offset, INT32_MAX));
    // Every stream's packet is valid and all last equally long, as libopus
    // checks before it decodes any of them.
    int samples = 0;
    for (uint32_t stream = 0; stream < streams_; ++stream) {
        const StreamPart& part = parts_[stream];
        unsigned char toc = 0;
        // An Opus packet holds at most 48 frames.
        const unsigned char* frames[48];
        opus_int16 sizes[48];
        int payloadOffset = 0;
        if (part.size <= 0 ||
            opus_packet_parse(part.packet, part.size, &toc, frames, sizes, &payloadOffset) < 0) {
            return kNotSplit;
        }
        // The count is taken at 48 kHz, so a 20 ms packet gives 960.
        const int n = opus_packet_get_nb_samples(part.packet, part.size, kDecodingRate);
        if (n <= 0 || (stream > 0 && n != samples)) {
            return kNotSplit;
        }
        samples = n;
    }
    // A count above maxFrameSamples_ would overrun the planes, so such a packet takes the fallback
    // path instead.
    return samples <= static_cast<int>(maxFrameSamples_) ? samples : kNotSplit;
}

void OpusDecoder::scatter(uint32_t source, uint32_t stride, uint32_t samples) {
    for (uint32_t k = 0; k < channels_; ++k) {
        const uint32_t from = mapping_[k];
        // Only output channels whose mapped decoded channel lies in [source, source + stride) are
        // copied. For example, coupled stream 1 covers decoded channels 2 and 3, and a channel
        // mapped to 3 reads interleaved_[1], [3], [5] and so on.
        if (from < source || from >= source + stride) {
            continue;
        }
        float* plane = pcm_ + static_cast<uint64_t>(k) * maxFrameSamples_;
        const float* in = interleaved_ + (from - source);
        for (uint32_t i = 0; i < samples; ++i) {
            plane[i] = in[static_cast<uint64_t>(i) * stride];
        }
    }
}

void OpusDecoder::deinterleave(uint32_t samples) {
    for (uint32_t k = 0; k < channels_; ++k) {
        float* plane = pcm_ + static_cast<uint64_t>(k) * maxFrameSamples_;
        for (uint32_t i = 0; i < samples; ++i) {
            // The multistream entry point writes channels_ interleaved channels in output order,
            // so output channel k sits at offset k in each frame.
            plane[i] = interleaved_[static_cast<uint64_t>(i) * channels_ + k];
        }
    }
}

int OpusDecoder::decodeStreams(const uint8_t* data, uint32_t size) {
    const int samples = splitStreams(data, size);
    if (samples < 0) {
        return samples;
    }
    const auto count = static_cast<uint32_t>(samples);
    for (uint32_t stream = 0; stream < streams_; ++stream) {
        const StreamPart& part = parts_[stream];
        const bool coupled = stream < coupledStreams_;
        // An uncoupled stream with a plane decodes straight into it. A coupled stream, or one that
        // no channel maps to, decodes into interleaved_ as scratch.
        float* out = coupled || part.plane < 0
                         ? interleaved_
                         : pcm_ + static_cast<uint64_t>(part.plane) * maxFrameSamples_;
        const int result = opus_decode_float(part.decoder, part.packet, part.size, out,
                                             static_cast<int>(maxFrameSamples_), 0);
        // Any stream yielding a count other than the split's fails the whole packet; a
        // non-negative mismatch is reported as OPUS_INTERNAL_ERROR.
        if (result != samples) {
            return result < 0 ? result : OPUS_INTERNAL_ERROR;
        }
        if (coupled) {
            scatter(2 * stream, 2, count);
            continue;
        }
        // Further channels that carry the same stream get copies.
        for (uint32_t k = 0; k < channels_; ++k) {
            if (mapping_[k] == coupledStreams_ + stream && static_cast<int32_t>(k) != part.plane) {
                std::memcpy(pcm_ + static_cast<uint64_t>(k) * maxFrameSamples_, out,
                            count * sizeof(float));
            }
        }
    }
    // Mapping value 255 marks a silent channel, which no stream writes.
    for (uint32_t k = 0; k < channels_; ++k) {
        if (mapping_[k] == 255) {
            std::fill_n(pcm_ + static_cast<uint64_t>(k) * maxFrameSamples_, count, 0.0f);
        }
    }
    return samples;
}

void OpusDecoder::close() {
    releaseMemory();
    channels_ = 0;
    rate_ = 0;
    streams_ = 0;
    coupledStreams_ = 0;
    preSkip_ = 0;
    skipRemaining_ = 0;
    gain_ = 1.0f;
    readIndex_ = 0;
    decodedCount_ = 0;
    // The fill is reset with rate 1 so that it never holds a zero rate.
    fill_.start(1, 0);
    VDN_LOG_INFO(kModule, "Closed Opus decoder.");
}

bool OpusDecoder::setPosition(int64_t position) {
    // Samples decoded before a seek or a loss, and the partly filled buffer,
    // belong to another time: keeping them would put them under the new
    // timestamps.
    // Container times count the decoder's output, which begins with the
    // pre-skip: the sound's own time is that much less, and the part of the
    // pre-skip a position lies before is dropped again. A position at or
    // before 0 (the first packet, timed by its start) decodes the stream
    // from its beginning.
    const int64_t time = std::max<int64_t>(position, 0) - static_cast<int64_t>(preSkip_);
    // For example, with a pre-skip of 312, position 100 gives time −212, so 212 samples are
    // dropped and buffers count from 0. Position 48312 gives time 48000, so nothing is dropped and
    // buffers count from 48000.
    skipRemaining_ = time < 0 ? static_cast<uint32_t>(-time) : 0;
    fill_.restart(time < 0 ? 0 : time);
    readIndex_ = 0;
    decodedCount_ = 0;
    // The next packet is decoded as at the start of a stream, whatever was
    // decoded last; the decoder settles within about 80 ms.
    if (channels_ == 1) {
        // OPUS_RESET_STATE clears the decoder's history, so the next packet has no earlier packet
        // to continue from.
        opus_decoder_ctl(static_cast<::OpusDecoder*>(state_), OPUS_RESET_STATE);
    } else {
        opus_multistream_decoder_ctl(static_cast<OpusMSDecoder*>(state_), OPUS_RESET_STATE);
    }
    return true;
}

bool OpusDecoder::decode(Packet& packet, AudioBuffer& buffer, bool& full) {
    if (packet.size == 0) {
        return true;
    }
    // A new packet is decoded only when pcm_ is used up. Once its payload has been taken (data
    // null), a call with nothing left in pcm_ just reports it consumed.
    if (readIndex_ == decodedCount_) {
        if (packet.data == nullptr) {
            return true;
        }
        readIndex_ = 0;
        // libopus takes an int length, so larger sizes are clamped.
        const auto size = static_cast<opus_int32>(std::min<uint32_t>(packet.size, INT32_MAX));
        int result = 0;
        if (channels_ == 1) {
            result = opus_decode_float(static_cast<::OpusDecoder*>(state_), packet.data, size, pcm_,
                                       static_cast<int>(maxFrameSamples_), 0);
        } else {
            result = decodeStreams(packet.data, static_cast<uint32_t>(size));
            // A packet that does not split cleanly goes to the multistream entry point, whose
            // interleaved output is then spread over the planes.
            if (result == kNotSplit) {
                result = opus_multistream_decode_float(static_cast<OpusMSDecoder*>(state_),
                                                       packet.data, size, interleaved_,
                                                       static_cast<int>(maxFrameSamples_), 0);
                if (result > 0) {
                    deinterleave(static_cast<uint32_t>(result));
                }
            }
        }
        // A failed packet is consumed with no output: readIndex_ and decodedCount_ are both 0, so
        // the next call decodes the next packet.
        if (result < 0) {
            decodedCount_ = 0;
            if (channels_ == 1) {
                VDN_LOG_ERROR(kModule, "Failed to decode (single channel decoder)!");
            } else {
                VDN_LOG_ERROR(kModule, "Failed to decode (multichannel decoder)!");
            }
            return true;
        }
        decodedCount_ = static_cast<uint32_t>(result);
        if (gain_ != 1.0f) {
            for (uint32_t k = 0; k < channels_; ++k) {
                float* plane = pcm_ + static_cast<uint64_t>(k) * maxFrameSamples_;
                for (uint32_t i = 0; i < decodedCount_; ++i) {
                    plane[i] *= gain_;
                }
            }
        }
        // The encoder's look-ahead at the start of the stream is no sound.
        const uint32_t skipped = std::min(skipRemaining_, decodedCount_);
        readIndex_ = skipped;
        skipRemaining_ -= skipped;
        if (packet.trimmedEnd >= 0) {
            // The container's end counts the decoder's output, pre-skip
            // included.
            const int64_t keep = std::max<int64_t>(
                packet.trimmedEnd - static_cast<int64_t>(preSkip_) - fill_.next(), 0);
            decodedCount_ = readIndex_ + static_cast<uint32_t>(
                                             std::min<int64_t>(decodedCount_ - readIndex_, keep));
        }
        packet.data = nullptr;
        // Returning false makes the caller call again with the same packet, and that call copies
        // the samples out.
        return false;
    }
    copyOut(packet, buffer, full);
    // After one copy the packet counts as consumed. Samples that did not fit stay in pcm_ and go
    // out first on the next call, whichever packet it brings, or through drain().
    return packet.data == nullptr;
}

void OpusDecoder::copyOut(Packet& packet, AudioBuffer& buffer, bool& full) {
    // The copy is capped by both the buffer's room and what is left: with room 1000 and 960 left,
    // 960 are copied.
    const uint32_t n = std::min(fill_.room(buffer), decodedCount_ - readIndex_);
    for (uint32_t k = 0; k < channels_; ++k) {
        std::memcpy(buffer.channel(k) + fill_.written(),
                    pcm_ + static_cast<uint64_t>(k) * maxFrameSamples_ + readIndex_,
                    n * sizeof(float));
    }
    readIndex_ += n;
    // When this fills the buffer, fill_ sets `full`, stamps packet.pts and restarts its write
    // position.
    fill_.advance(n, buffer, packet, full);
}

bool OpusDecoder::drain(Packet& packet, AudioBuffer& buffer, bool& full) {
    if (readIndex_ != decodedCount_) {
        copyOut(packet, buffer, full);
    }
    // Several calls, each with a fresh buffer, may be needed when more is left than one buffer
    // holds.
    return readIndex_ == decodedCount_;
}

} // namespace Veradin
