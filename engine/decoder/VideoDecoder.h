#pragma once

#include <cstdint>

#include "demuxers/Packet.h"
#include "demuxers/StreamDescription.h"
#include "memory/Frame.h"

namespace Veradin {

// A codec adapter that turns the packets of one video stream into I420
// pictures. One decoder stream owns it and calls, in this order: open()
// once, then any number of setPosition() and decode() from its decoding
// thread, then close() once (also after a failed open()), then the
// registry's destroyDecoder(). open() and close() run while the decoding
// thread is parked. An adapter holds no lock.
class VideoDecoder {
public:
    explicit VideoDecoder(const char* name) : name_(name) {}
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Checks the description and its header packets (owned by the
    // description, valid until close()) and sets the library decoder up.
    // Logs the reason and returns false when the stream cannot be decoded.
    virtual bool open(const StreamDescription& description) = 0;
    // Releases whatever open() set up, also after a partly failed open().
    virtual void close() = 0;
    // Writes at most one picture of `packet` into `frame` (sized as the
    // description). When it does, it sets `full`, stores the picture's start
    // time in nanoseconds in packet.pts and advances its frame counter.
    // Returns true once the packet is consumed; until then the caller
    // repeats the call with the same packet (and, after a full frame, a
    // fresh one). The adapter may set packet.data to null to record that it
    // has taken the payload. A packet without payload is consumed without
    // output.
    virtual bool decode(Packet& packet, Frame& frame, bool& full) = 0;
    // Sets the frame counter from which the following picture times are
    // counted (after a seek or a discontinuity).
    virtual bool setPosition(int64_t position) = 0;
    virtual ~VideoDecoder() = default;

    // "dirac", "theora", "vp8" or "vp9".
    const char* name() const { return name_; }

private:
    const char* name_;
};

} // namespace Veradin
