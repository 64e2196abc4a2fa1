#pragma once

#include <cstdint>

#include "demuxers/Packet.h"
#include "memory/AudioBuffer.h"
#include "memory/Rational.h"

namespace Veradin {

// An audio adapter's progress through the buffers it fills: how many
// samples per channel the current buffer holds, and the stream position
// (samples) of its first one, which times every buffer handed out. Used by
// the adapter's decoding thread only.
class AudioBufferFill {
public:
    // A stream of `rate` Hz; the next buffer starts at `position`.
    void start(uint32_t rate, int64_t position) {
        rate_ = rate;
        restart(position);
    }
    // The next buffer starts afresh at `position`.
    void restart(int64_t position) {
        first_ = position;
        written_ = 0;
    }

    // Samples per channel in the current buffer, and the room left there.
    uint32_t written() const { return written_; }
    uint32_t room(const AudioBuffer& buffer) const { return buffer.samples() - written_; }
    // The stream position of the next sample written.
    int64_t next() const { return first_ + written_; }

    // Records `n` samples written after written(). When that fills the
    // buffer: sets `full`, stores in packet.pts the time just past its last
    // sample (nanoseconds) and starts the next buffer.
    void advance(uint32_t n, const AudioBuffer& buffer, Packet& packet, bool& full) {
        written_ += n;
        if (written_ == buffer.samples()) {
            full = true;
            first_ += written_;
            written_ = 0;
            packet.pts = rescale(first_, Rational{1, static_cast<int32_t>(rate_)}, kNanoseconds);
        }
    }
    // Ends the current buffer part-way (the end of a stream): the samples
    // it holds, and, when there are some, packet.pts stamped as by advance.
    uint32_t finish(Packet& packet) {
        const uint32_t n = written_;
        if (n != 0) {
            first_ += n;
            written_ = 0;
            packet.pts = rescale(first_, Rational{1, static_cast<int32_t>(rate_)}, kNanoseconds);
        }
        return n;
    }

private:
    uint32_t rate_ = 1;
    int64_t first_ = 0;
    uint32_t written_ = 0;
};

} // namespace Veradin
