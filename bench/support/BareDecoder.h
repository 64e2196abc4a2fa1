#pragma once

#include <cstdint>
#include <memory>

#include "demuxers/StreamDescription.h"

namespace VeradinBench {

// One stream decoded by its codec library alone, in a plain loop, the output
// thrown away: the floor under the engine's decoding path. The destructor
// releases whatever open() set up.
class BareDecoder {
public:
    BareDecoder() = default;
    BareDecoder(const BareDecoder&) = delete;
    BareDecoder& operator=(const BareDecoder&) = delete;
    virtual ~BareDecoder() = default;

    // Sets the library up from the stream's description and header packets
    // (read during the call only); false when the library refuses them.
    virtual bool open(const Veradin::StreamDescription& description) = 0;
    // Decodes one packet; returns the samples per channel (audio) or the
    // pictures (video) the library gave back for it.
    virtual uint64_t decode(const uint8_t* data, uint32_t size) = 0;
};

// The bare decoder of `codec`; null for a codec without one.
std::unique_ptr<BareDecoder> createBareDecoder(Veradin::CodecId codec);

} // namespace VeradinBench
