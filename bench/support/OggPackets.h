#pragma once

#include <cstdint>
#include <ogg/ogg.h>

#include "demuxers/StreamDescription.h"

namespace VeradinBench {

// Header packet `index` of a Xiph stream (Vorbis, Theora) as libogg hands
// it to the codec library; its packet is null when the header is missing.
inline ogg_packet headerPacket(const Veradin::StreamDescription& description, int index) {
    ogg_packet header{};
    header.packet = description.headers[index];
    header.bytes = static_cast<long>(description.headerSizes[index]);
    header.b_o_s = index == 0;
    header.packetno = index;
    return header;
}

// A data packet without granule position.
inline ogg_packet dataPacket(const uint8_t* data, uint32_t size) {
    ogg_packet packet{};
    packet.packet = const_cast<uint8_t*>(data);
    packet.bytes = static_cast<long>(size);
    packet.granulepos = -1;
    packet.packetno = -1;
    return packet;
}

} // namespace VeradinBench
