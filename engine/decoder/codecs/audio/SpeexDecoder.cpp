/*
 * Wraps libspeex decoding. open checks the stream's Speex header against the stream description,
 * builds one decoder state and bit reader per channel, and sizes the sample buffers. decode first
 * turns a packet into planar 16-bit-scale samples in decoded_, then on later calls scales them
 * into the audio buffer through AudioBufferFill. decodePacket chooses the framing: mono goes to
 * decodeStandard, and multichannel packets are split by their per-channel byte counts, with stereo
 * falling back to intensity stereo. setPosition rebuilds every state and drops pending samples,
 * and close and the destructor free everything through releaseMemory.
 */
#include "decoder/codecs/audio/SpeexDecoder.h"

#include <algorithm>
#include <cstring>
#include <speex/speex.h>
#include <speex/speex_callbacks.h>

#include "demuxers/SpeexHeader.h"
#include "logging/Log.h"
#include "memory/LittleEndian.h"
#include "memory/Rational.h"

namespace Veradin {

namespace {

constexpr const char* kModule = "Speex decoder";
// speexenc writes at most 10; more is taken as a damaged header.
constexpr uint32_t kMaxFramesPerPacket = 64;

} // namespace

SpeexDecoder::SpeexDecoder(Allocator& allocator)
    : AudioDecoder("speex"), allocator_(allocator), states_(&allocator), bits_(&allocator) {}

bool SpeexDecoder::open(const StreamDescription& description) {
    if (description.codec != CODEC_SPEEX) {
        VDN_LOG_ERROR(kModule, "Wrong codec used to encode the stream!");
        return false;
    }
    const uint8_t* header = description.headers[0];
    if (header == nullptr || description.headerSizes[0] == 0) {
        VDN_LOG_ERROR(kModule, "Empty header!");
        return false;
    }
    // The header is read only when it has exactly SpeexHeader::kSize bytes, so fields.read never
    // gets a shorter one.
    if (description.headerSizes[0] != SpeexHeader::kSize) {
        VDN_LOG_ERROR(kModule, "Invalid header size!");
        return false;
    }
    if (std::memcmp(header, "Speex", 5) != 0) {
        VDN_LOG_ERROR(kModule, "Wrong header!");
        return false;
    }
    SpeexHeader fields;
    fields.read(header, description.headerSizes[0]);
    const uint32_t rate = fields.rate;
    if (rate != description.rate) {
        VDN_LOG_ERROR(kModule,
                      "Rate read from Speex header is different than read from the stream!");
        return false;
    }
    // Without channels there is nothing to decode into, and without a rate
    // no time line.
    if (description.channels == 0 || rate == 0 || rate > static_cast<uint32_t>(INT32_MAX)) {
        VDN_LOG_ERROR(kModule, "Invalid stream format: %u channels at %u Hz.", description.channels,
                      rate);
        return false;
    }
    // channels_ must be set before createChannelDecoders, which makes one state per channel.
    rate_ = rate;
    channels_ = description.channels;
    const uint32_t mode = fields.mode;
    // Only mode ids 0 to 2 reach speex_lib_get_mode, and that mode's library bitstream version
    // must also equal the header's.
    if (mode > 2) {
        VDN_LOG_ERROR(kModule, "Unsupported mode!");
        return false;
    }
    const SpeexMode* speexMode = speex_lib_get_mode(static_cast<int>(mode));
    if (speexMode == nullptr ||
        static_cast<uint32_t>(speexMode->bitstream_version) != fields.modeBitstreamVersion) {
        VDN_LOG_ERROR(kModule, "Incompatible bitstream versions!");
        return false;
    }
    if (!createChannelDecoders(static_cast<int>(mode))) {
        return false;
    }
    frameSize_ = fields.frameSize;
    int stateFrameSize = 0;
    speex_decoder_ctl(states_[0], SPEEX_GET_FRAME_SIZE, &stateFrameSize);
    // decoded_ is laid out in units of this size, so a header that disagreed with the library
    // state would misplace every frame.
    if (frameSize_ == 0 || static_cast<uint32_t>(stateFrameSize) != frameSize_) {
        VDN_LOG_ERROR(kModule,
                      "Decoder frame size does not mach frame size of the encoded stream.");
        return false;
    }
    // Only mono and stereo use several frames per packet. More channels keep framesPerPacket_ at
    // 1, which close restores before a reopen. For example, mono with frameSize 160 and 3 frames
    // gives a decoded_ of 480 floats.
    if (channels_ <= 2) {
        framesPerPacket_ = std::clamp<uint32_t>(fields.framesPerPacket, 1, kMaxFramesPerPacket);
    }
    decoded_ = static_cast<float*>(allocator_.allocate(
        static_cast<uint64_t>(channels_) * frameSize_ * framesPerPacket_ * sizeof(float), 16));
    if (decoded_ == nullptr) {
        VDN_LOG_ERROR(kModule, "Unable to allocate decoded buffer! Out of memory?");
        return false;
    }
    if (channels_ == 2) {
        stereoFrame_ = static_cast<float*>(
            allocator_.allocate(2 * static_cast<uint64_t>(frameSize_) * sizeof(float), 16));
        stereo_ = speex_stereo_state_init();
        if (stereoFrame_ == nullptr || stereo_ == nullptr) {
            VDN_LOG_ERROR(kModule, "Unable to allocate decoded buffer! Out of memory?");
            return false;
        }
        // State 0 was configured in createChannelDecoders before stereo_ existed; configuring it
        // again installs the in-band stereo handler.
        configureState(0);
    }
    decodedCount_ = 0;
    readIndex_ = 0;
    fill_.start(rate_, 0);
    VDN_LOG_INFO(kModule, "Successfully initialized Speex decoder for track %u.", description.id);
    return true;
}

bool SpeexDecoder::createChannelDecoders(int mode) {
    if (!states_.reserve(channels_) || !bits_.reserve(channels_)) {
        VDN_LOG_ERROR(kModule, "Failed to initialize decoder for Speex channel %u! Out of memory?",
                      0u);
        return false;
    }
    // Kept for setPosition, which makes the states anew in the same mode.
    mode_ = speex_lib_get_mode(mode);
    for (uint32_t k = 0; k < channels_; ++k) {
        void* state = speex_decoder_init(mode_);
        if (state == nullptr) {
            VDN_LOG_ERROR(kModule,
                          "Failed to initialize decoder for Speex channel %u! Out of memory?", k);
            return false;
        }
        states_.push(state);
        SpeexBits bits;
        speex_bits_init(&bits);
        bits_.push(bits);
        configureState(k);
    }
    return true;
}

void SpeexDecoder::configureState(uint32_t channel) {
    void* state = states_[channel];
    int rate = static_cast<int>(rate_);
    speex_decoder_ctl(state, SPEEX_SET_SAMPLING_RATE, &rate);
    if (channel == 0 && stereo_ != nullptr) {
        SpeexCallback callback{};
        callback.callback_id = SPEEX_INBAND_STEREO;
        callback.func = speex_std_stereo_request_handler;
        callback.data = stereo_;
        speex_decoder_ctl(state, SPEEX_SET_HANDLER, &callback);
    }
}

void SpeexDecoder::releaseMemory() {
    for (uint32_t k = 0; k < states_.count(); ++k) {
        speex_decoder_destroy(states_[k]);
        speex_bits_destroy(&bits_[k]);
    }
    states_.clearStorage();
    bits_.clearStorage();
    if (stereo_ != nullptr) {
        speex_stereo_state_destroy(stereo_);
        stereo_ = nullptr;
    }
    allocator_.deallocate(decoded_);
    allocator_.deallocate(stereoFrame_);
    decoded_ = nullptr;
    stereoFrame_ = nullptr;
}

void SpeexDecoder::close() {
    releaseMemory();
    channels_ = 0;
    rate_ = 0;
    frameSize_ = 0;
    framesPerPacket_ = 1;
    decodedCount_ = 0;
    readIndex_ = 0;
    fill_.start(1, 0);
    VDN_LOG_INFO(kModule, "Closed Speex decoder.");
}

bool SpeexDecoder::setPosition(int64_t position) {
    fill_.restart(position);
    decodedCount_ = 0;
    readIndex_ = 0;
    // The next frame is decoded as at the start of a stream: the decoders'
    // memory of whatever was decoded last would otherwise shape the sound
    // after a seek, differently from one seek to the next. libspeex's own
    // reset leaves part of that memory (the wideband decoder's low band, the
    // previous frame's line spectrum), so each state is made anew.
    for (uint32_t k = 0; k < states_.count(); ++k) {
        void* fresh = speex_decoder_init(mode_);
        if (fresh == nullptr) {
            VDN_LOG_ERROR(kModule,
                          "Failed to initialize decoder for Speex channel %u! Out of memory?", k);
            // If no new state can be made, the old one is kept and only reset by libspeex, so
            // decoding goes on with part of its past memory.
            speex_decoder_ctl(states_[k], SPEEX_RESET_STATE, nullptr);
        } else {
            speex_decoder_destroy(states_[k]);
            states_[k] = fresh;
            configureState(k);
        }
        // Drops any bits left over from the packet being read before the seek.
        speex_bits_reset(&bits_[k]);
    }
    if (stereo_ != nullptr) {
        speex_stereo_state_reset(stereo_);
    }
    return true;
}

void SpeexDecoder::decodeChannelFrame(uint32_t channel) {
    // Channel k writes its single frame at the start of its own region in decoded_.
    float* out = decoded_ + static_cast<uint64_t>(channel) * frameSize_ * framesPerPacket_;
    const int result = speex_decode(states_[channel], &bits_[channel], out);
    if (result < 0) {
        std::fill(out, out + frameSize_, 0.0f);
        // speex_decode returns -1 at end of stream and -2 for a corrupt stream. The frame is
        // silenced either way, but only a corrupt stream or unread bits are logged.
        if (result == -2 || speex_bits_remaining(&bits_[channel]) > 0) {
            VDN_LOG_ERROR(kModule, "Error during the decoding. Corrupted data for channel %u.",
                          channel);
        }
    }
}

void SpeexDecoder::decodeStandard(const uint8_t* data, uint32_t size) {
    SpeexBits& bits = bits_[0];
    // speex_bits_read_from takes an int length, hence the clamp.
    speex_bits_read_from(&bits, reinterpret_cast<const char*>(data),
                         static_cast<int>(std::min<uint32_t>(size, INT32_MAX)));
    const uint64_t channelStride = static_cast<uint64_t>(frameSize_) * framesPerPacket_;
    uint32_t frames = 0;
    while (frames < framesPerPacket_) {
        // Intensity stereo decodes the mono frame into stereoFrame_ to expand it there; mono
        // decodes straight into its slot in decoded_.
        float* mono = channels_ == 2 ? stereoFrame_ : decoded_ + frames * frameSize_;
        const int result = speex_decode(states_[0], &bits, mono);
        // A negative count of remaining bits means the decoder read past the packet's data, so
        // that frame is not counted.
        if (result < 0 || speex_bits_remaining(&bits) < 0) {
            // A broken first frame still stands for its time as silence;
            // after it, the end of the packet's frames ends the packet.
            if (frames == 0) {
                if (result == -2 || speex_bits_remaining(&bits) != 0) {
                    VDN_LOG_ERROR(kModule,
                                  "Error during the decoding. Corrupted data for channel %u.", 0u);
                }
                for (uint32_t k = 0; k < channels_; ++k) {
                    std::fill_n(decoded_ + k * channelStride, frameSize_, 0.0f);
                }
                frames = 1;
            }
            break;
        }
        if (channels_ == 2) {
            // Expands the mono frame in place into interleaved left and right samples, which the
            // loop splits into the two channel regions, channelStride apart.
            speex_decode_stereo(stereoFrame_, static_cast<int>(frameSize_), stereo_);
            float* left = decoded_ + frames * frameSize_;
            float* right = left + channelStride;
            for (uint32_t i = 0; i < frameSize_; ++i) {
                left[i] = stereoFrame_[2 * i];
                right[i] = stereoFrame_[2 * i + 1];
            }
        }
        ++frames;
    }
    // For example, with framesPerPacket_ 3 and frameSize 160, a failing third frame leaves frames
    // at 2 and decodedCount_ at 320.
    decodedCount_ = frames * frameSize_;
}

bool SpeexDecoder::decodePacket(const uint8_t* data, uint32_t size) {
    if (channels_ == 1) {
        decodeStandard(data, size);
        return true;
    }
    uint32_t offset = 0;
    bool fits = true;
    for (uint32_t k = 0; k < channels_ && fits; ++k) {
        // offset never passes size, so size - offset cannot wrap; fewer than four bytes left
        // cannot hold a byte count.
        if (size - offset < 4) {
            fits = false;
            break;
        }
        const uint32_t n = readLe32(data + offset);
        offset += 4;
        // n must fit within the packet and in the int length that speex_bits_read_from takes.
        if (n > size - offset || n > static_cast<uint32_t>(INT32_MAX)) {
            fits = false;
            break;
        }
        speex_bits_read_from(&bits_[k], reinterpret_cast<const char*>(data + offset),
                             static_cast<int>(n));
        offset += n;
    }
    // A stereo packet that is not exactly the recorder's framing is a
    // standard intensity-stereo packet.
    if (channels_ == 2 && (!fits || offset != size)) {
        // Two channels of 38 bytes make 4+38+4+38 = 84 bytes; a stereo packet of any other size is
        // decoded as intensity stereo.
        decodeStandard(data, size);
        return true;
    }
    // With more than two channels, bytes after the last channel are ignored; only a count that
    // overruns the packet rejects it.
    if (!fits) {
        VDN_LOG_ERROR(kModule, "Invalid speex multichannel packet!");
        for (uint32_t k = 0; k < channels_; ++k) {
            speex_bits_reset(&bits_[k]);
        }
        return false;
    }
    for (uint32_t k = 0; k < channels_; ++k) {
        decodeChannelFrame(k);
    }
    // The recorder's framing carries one frame per channel.
    decodedCount_ = frameSize_;
    return true;
}

bool SpeexDecoder::decode(Packet& packet, AudioBuffer& buffer, bool& full) {
    if (packet.size == 0 || packet.data == nullptr) {
        return true;
    }
    // Decoding and copying happen on separate calls. This call only decodes, and returns false so
    // the caller passes the same packet again, unless trimming left nothing.
    if (decodedCount_ - readIndex_ == 0) {
        readIndex_ = 0;
        if (!decodePacket(packet.data, packet.size)) {
            // An invalid packet is dropped: true lets the caller move on to the next one.
            return true;
        }
        if (packet.trimmedEnd >= 0) {
            // For example, trimmedEnd 5000 with next 4900 cuts 320 decoded samples to 100.
            const int64_t keep = std::max<int64_t>(packet.trimmedEnd - fill_.next(), 0);
            decodedCount_ = static_cast<uint32_t>(std::min<int64_t>(decodedCount_, keep));
        }
        return decodedCount_ == 0;
    }
    const uint32_t n = std::min(decodedCount_ - readIndex_, fill_.room(buffer));
    const uint64_t channelStride = static_cast<uint64_t>(frameSize_) * framesPerPacket_;
    for (uint32_t k = 0; k < channels_; ++k) {
        // libspeex decodes in 16-bit sample scale.
        const float* in = decoded_ + k * channelStride + readIndex_;
        float* out = buffer.channel(k) + fill_.written();
        for (uint32_t i = 0; i < n; ++i) {
            // For example, 16384 becomes 0.5, and 40000 is clamped to 1.0.
            out[i] = std::max(-1.0f, std::min(1.0f, in[i] / 32768.0f));
        }
    }
    readIndex_ += n;
    fill_.advance(n, buffer, packet, full);
    // False means the buffer filled; the next call copies from readIndex_ without decoding again.
    if (readIndex_ == decodedCount_) {
        decodedCount_ = 0;
        readIndex_ = 0;
        return true;
    }
    return false;
}

} // namespace Veradin
