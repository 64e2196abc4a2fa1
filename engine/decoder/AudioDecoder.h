#pragma once

#include <cstdint>

#include "demuxers/Packet.h"
#include "demuxers/StreamDescription.h"
#include "memory/AudioBuffer.h"

namespace Veradin {

// A codec adapter that turns the packets of one audio stream into planar
// 32-bit float buffers. One decoder stream owns it and calls, in this order:
// open() once, then any number of setPosition() and decode() from its
// decoding thread, then close() once (also after a failed open()), then the
// registry's destroyDecoder(). open() and close() run while the decoding
// thread is parked. An adapter holds no lock.
class AudioDecoder {
public:
    explicit AudioDecoder(const char* name) : name_(name) {}
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Checks the description and its header packets (which stay owned by the
    // description and valid until close()) and sets the library decoder up.
    // Logs the reason and returns false when the stream cannot be decoded.
    virtual bool open(const StreamDescription& description) = 0;
    // Releases whatever open() set up, also after a partly failed open().
    virtual void close() = 0;
    // Appends decoded samples of `packet` to `buffer` (channels as the
    // description, any length) at the adapter's own write position, which it
    // keeps across calls and packets. When the buffer becomes full it sets
    // `full`, restarts its write position at 0 and stores the buffer's end
    // time in nanoseconds in packet.pts. Returns true once the packet is
    // consumed; until then the caller repeats the call with the same packet
    // (and, after a full buffer, a fresh one). The adapter may set
    // packet.data to null to record that it has taken the payload. The
    // packet and its payload belong to the caller. A packet without payload
    // is consumed without output. Samples past packet.trimmedEnd (where it
    // is set) are dropped.
    virtual bool decode(Packet& packet, AudioBuffer& buffer, bool& full) = 0;
    // After the stream's last packet: writes the samples the adapter still
    // holds into `buffer` as decode() does (setting `full` and packet.pts
    // when it fills) and returns true once it holds none.
    virtual bool drain(Packet& packet, AudioBuffer& buffer, bool& full) = 0;
    // Then ends the buffer being filled part-way: returns how many samples
    // per channel it holds (0: none) and, when there are some, stores the
    // time just past the last in packet.pts; the next buffer starts empty.
    virtual uint32_t finish(Packet& packet) = 0;
    // Sets the running position in samples from which the following buffer
    // times are counted (after a seek or a discontinuity). Samples decoded
    // for the old position and the partly filled buffer are dropped.
    virtual bool setPosition(int64_t position) = 0;
    virtual ~AudioDecoder() = default;

    // "opus", "pcm", "speex" or "vorbis".
    const char* name() const { return name_; }

private:
    const char* name_;
};

} // namespace Veradin
