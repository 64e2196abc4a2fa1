#pragma once

#include <cstdint>

#include "demuxers/CodecId.h"
#include "demuxers/TagList.h"
#include "memory/Allocator.h"

namespace Veradin {

// Seconds per unit of a stream's packet timestamps.
struct TimeBase {
    uint32_t num;
    uint32_t den;
};

// One elementary stream of a file, filled by the demuxer during open. The
// header buffers and the tag list come from the engine allocator and belong
// to the description.
struct StreamDescription {
    static constexpr int kMaxHeaders = 3;

    CodecId codec;
    MediaType mediaType;
    // Ogg serial number or Matroska track number; packets are routed by it.
    uint32_t id;
    // Codec header packets; null where absent.
    uint8_t* headers[kMaxHeaders];
    uint32_t headerSizes[kMaxHeaders];
    // Set by the decoder stream when it opens the stream: audio {1, rate},
    // video {channels, rate} unless the demuxer set a finer one for video
    // timed by its container's timestamps.
    TimeBase timeBase;
    // Audio: sampling rate in Hz. Video: frame-rate numerator.
    uint32_t rate;
    // Audio: channel count. Video: frame-rate denominator.
    uint32_t channels;
    uint16_t width;
    uint16_t height;
    TagList* tags;

    // Frees the header buffers and, when asked, the tag list; nulls them.
    void release(Allocator& allocator, bool releaseTags);
};

// Nanoseconds of sound a decoder must decode and discard before a point it
// jumps to, so that the sound from that point on is right; 0 where the
// decoder starts cleanly at any packet. Opus: 200 ms (the 80 ms Opus asks
// for at least still leave a 13-channel recording 52 dB from a continuous
// decode after 127 ms; after 200 ms it matches it). Vorbis: half its long
// block, since the first block after a jump only primes the overlap.
int64_t seekPreRoll(const StreamDescription& description);

// Releases `count` descriptions of an array.
void releaseDescriptions(StreamDescription* descriptions, uint32_t count, Allocator& allocator,
                         bool releaseTags);

} // namespace Veradin
