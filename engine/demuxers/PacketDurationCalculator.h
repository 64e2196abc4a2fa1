#pragma once

#include <cstdint>

#include "demuxers/StreamDescription.h"

namespace Veradin {

// Works out how long each packet of a stream lasts, in time-base units
// (audio: samples; video: one frame), from the codec's header packets.
// Shared by the container demuxers. A plain value: copying it copies the
// state, so a copy can run ahead without disturbing the original.
struct PacketDurationCalculator {
    using Function = uint32_t (*)(PacketDurationCalculator& state, const uint8_t* data,
                                  uint32_t size);

    Function function;
    // Speex: samples per packet and the decoder lookahead in samples.
    uint32_t samplesPerPacket;
    uint32_t lookahead;
    // OggPCM: interleaved 32-bit channels per sample.
    uint32_t channels;
    // Vorbis: block sizes in samples, the mode table and the block size of
    // the previous packet.
    uint32_t shortBlock;
    uint32_t longBlock;
    uint32_t previousBlock;
    uint32_t modeCount;
    uint32_t modeBits;
    uint64_t longModes;
};

// Prepares `calculator` for the description's codec; false when its headers
// do not allow it.
bool setUpDurationCalculator(PacketDurationCalculator& calculator,
                             const StreamDescription& description);

// Forgets the previous packet, as at the start of the stream (after a seek).
void resetDurationCalculator(PacketDurationCalculator& calculator);

// The duration of one packet; 0 when it cannot be told.
uint32_t packetDuration(PacketDurationCalculator& calculator, const uint8_t* data, uint32_t size);

} // namespace Veradin
