#include "decoder/codecs/audio/PCMDecoder.h"

#include <algorithm>
#include <cstring>

#include "logging/Log.h"
#include "memory/Rational.h"

namespace Veradin {

namespace {
constexpr const char* kModule = "PCM decoder";
} // namespace

bool PCMDecoder::open(const StreamDescription& description) {
    if (description.codec != CODEC_PCM) {
        VDN_LOG_ERROR(kModule, "Wrong codec used to encode the stream!");
        return false;
    }
    // A stream without channels would divide by zero in decode, and one
    // without a rate has no time line.
    if (description.channels == 0 || description.rate == 0 ||
        description.rate > static_cast<uint32_t>(INT32_MAX)) {
        VDN_LOG_ERROR(kModule, "Invalid stream format: %u channels at %u Hz.", description.channels,
                      description.rate);
        return false;
    }
    rate_ = description.rate;
    channels_ = description.channels;
    position_ = 0;
    writePosition_ = 0;
    readIndex_ = 0;
    VDN_LOG_INFO(kModule, "Successfully initialized PCM decoder for track %u.", description.id);
    return true;
}

void PCMDecoder::close() {
    channels_ = 0;
    rate_ = 0;
    writePosition_ = 0;
    position_ = 0;
    VDN_LOG_INFO(kModule, "Closed PCM decoder.");
}

bool PCMDecoder::setPosition(int64_t position) {
    position_ = position;
    readIndex_ = 0;
    writePosition_ = 0;
    return true;
}

bool PCMDecoder::decode(Packet& packet, AudioBuffer& buffer, bool& full) {
    if (packet.size == 0 || packet.data == nullptr) {
        return true;
    }
    const uint32_t framesInPacket = (packet.size / 4) / channels_;
    const uint32_t remaining = framesInPacket - readIndex_ / channels_;
    const uint32_t room = buffer.samples() - writePosition_;
    const uint32_t n = std::min(remaining, room);
    for (uint32_t i = 0; i < channels_; ++i) {
        float* out = buffer.channel(i) + writePosition_;
        const uint8_t* in = packet.data + 4 * (static_cast<uint64_t>(readIndex_) + i);
        for (uint32_t j = 0; j < n; ++j) {
            std::memcpy(out + j, in + 4 * static_cast<uint64_t>(j) * channels_, 4);
        }
    }
    writePosition_ += n;
    readIndex_ += n * channels_;
    position_ += n;
    packet.pts = rescale(position_, Rational{1, static_cast<int32_t>(rate_)}, kNanoseconds);
    if (writePosition_ == buffer.samples()) {
        full = true;
        writePosition_ = 0;
    }
    // A trailing partial sample frame can never be copied; the packet ends
    // with its last whole frame, or it would be offered again forever.
    if (readIndex_ == framesInPacket * channels_) {
        if (static_cast<uint64_t>(readIndex_) * 4 != packet.size) {
            VDN_LOG_ERROR(kModule, "Packet of %u bytes is not a whole number of sample frames.",
                          packet.size);
        }
        readIndex_ = 0;
        return true;
    }
    return false;
}

} // namespace Veradin
