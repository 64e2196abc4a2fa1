#pragma once

#include <cstdint>

namespace Veradin {

enum PacketFlags : uint32_t {
    // The packet starts a frame that decodes on its own.
    PACKET_FLAG_KEYFRAME = 1,
    // Data was lost in the container just before this packet.
    PACKET_FLAG_DISCONTINUITY = 2,
    // The packet holds the codec header packets of the next link of a
    // chained file, Xiph-laced (see XiphLacing), which the stream's decoder
    // restarts with; its pts is where that link's time count 0 lies.
    PACKET_FLAG_HEADERS = 4,
};

// One demuxed unit of compressed data. Times are in the stream's time base
// (audio: samples; video: frames).
struct Packet {
    int64_t pts;
    int64_t dts;
    // Owned by the demuxer; valid until its next readPacket.
    const uint8_t* data;
    uint32_t size;
    uint32_t duration;
    uint32_t flags;
    // Where the stream's sound ends when the container says so (the last
    // Ogg page's granule position, Matroska's DiscardPadding), in time-base
    // units on the scale the decoder counts its output (as setPosition);
    // decoded samples past it are padding. -1: the packet ends no stream.
    int64_t trimmedEnd = -1;
};

} // namespace Veradin
