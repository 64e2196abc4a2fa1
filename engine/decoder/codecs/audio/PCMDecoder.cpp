/*
 * Copies interleaved 32-bit float sample frames from each packet into a planar audio buffer, with
 * AudioBufferFill tracking where writing stands and the time line. open must succeed before
 * decode, which divides by channels_. A packet may take several decode calls when the buffer
 * fills, resuming at readIndex_, and setPosition drops that progress.
 */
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
    fill_.start(rate_, 0);
    readIndex_ = 0;
    VDN_LOG_INFO(kModule, "Successfully initialized PCM decoder for track %u.", description.id);
    return true;
}

void PCMDecoder::close() {
    channels_ = 0;
    rate_ = 0;
    fill_.start(1, 0);
    VDN_LOG_INFO(kModule, "Closed PCM decoder.");
}

bool PCMDecoder::setPosition(int64_t position) {
    fill_.restart(position);
    readIndex_ = 0;
    return true;
}

bool PCMDecoder::decode(Packet& packet, AudioBuffer& buffer, bool& full) {
    if (packet.size == 0 || packet.data == nullptr) {
        return true;
    }
    if (readIndex_ == 0) {
        // The frame count is taken once per packet, on its first call, at 4 bytes per sample: 100
        // bytes in 2 channels give 12 frames, and the check below finds 96 != 100.
        packetFrames_ = (packet.size / 4) / channels_;
        if (static_cast<uint64_t>(packetFrames_) * 4 * channels_ != packet.size) {
            // A trailing partial sample frame can never be copied; the
            // packet ends with its last whole frame.
            VDN_LOG_ERROR(kModule, "Packet of %u bytes is not a whole number of sample frames.",
                          packet.size);
        }
        if (packet.trimmedEnd >= 0) {
            // Trimming counts from the fill's next sample: trimmedEnd 1000 with next 990 keeps 10
            // frames. A packet starting past trimmedEnd keeps none, and decode then returns true
            // at once.
            const int64_t keep = std::max<int64_t>(packet.trimmedEnd - fill_.next(), 0);
            packetFrames_ = static_cast<uint32_t>(std::min<int64_t>(packetFrames_, keep));
        }
    }
    const uint32_t n = std::min(packetFrames_ - readIndex_, fill_.room(buffer));
    for (uint32_t i = 0; i < channels_; ++i) {
        float* out = buffer.channel(i) + fill_.written();
        // Sample i of frame f sits at byte 4 x (f x channels + i), so successive frames of one
        // channel are 4 x channels bytes apart.
        const uint8_t* in = packet.data + 4 * (static_cast<uint64_t>(readIndex_) * channels_ + i);
        for (uint32_t j = 0; j < n; ++j) {
            std::memcpy(out + j, in + 4 * static_cast<uint64_t>(j) * channels_, 4);
        }
    }
    readIndex_ += n;
    fill_.advance(n, buffer, packet, full);
    // False tells the caller the buffer filled first and to call again with the same packet.
    if (readIndex_ == packetFrames_) {
        readIndex_ = 0;
        return true;
    }
    return false;
}

} // namespace Veradin
