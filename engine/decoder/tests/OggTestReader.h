#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demuxers/StreamDescription.h"

namespace VeradinTest {

struct TestPacket {
    std::vector<uint8_t> data;
    int64_t granule;
    // The end-of-stream packet of a Vorbis or Opus stream ends its sound at
    // its granule position; -1 for the others.
    int64_t trimmedEnd = -1;
};

// The first audio stream of an Ogg file, read with libogg independently of
// the engine's demuxer, and described as that demuxer describes it: codec,
// id (serial), rate, channels (a serial-1 Speex stream with one channel and
// one extra header has 13) and the header packets, the rest as data.
struct OggTestStream {
    Veradin::StreamDescription description() const;

    Veradin::CodecId codec = Veradin::CODEC_UNKNOWN;
    uint32_t serial = 0;
    uint32_t rate = 0;
    uint32_t channels = 0;
    std::vector<std::vector<uint8_t>> headers;
    std::vector<TestPacket> packets;
};

// Fails the calling test (and returns an empty stream) when the file cannot
// be read or has no audio stream of the four codecs.
OggTestStream readOggAudio(const std::string& path);

} // namespace VeradinTest
