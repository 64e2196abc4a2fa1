#pragma once

#include <cstdint>

#include "demuxers/Packet.h"
#include "demuxers/Refusal.h"
#include "demuxers/StreamDescription.h"
#include "input/InputStream.h"
#include "memory/GrowableArray.h"

namespace Veradin {

using StreamDescriptions = GrowableArray<StreamDescription>;

// One link of a chained recording, as the tools list it.
struct ChainLink {
    // Nanoseconds on the file's time line.
    int64_t start;
    int64_t end;
    // Its first stream: codec, rate and channels or picture.
    const StreamDescription* stream;
    // Whether it plays: it continues the first link's streams.
    bool plays;
};

// Reads one container format. The data reader drives it: open() and
// setStreamEnabled() while its demuxing thread is idle; readPacket() on the
// demuxing thread and seek() and close() on the control thread, both under
// the data reader's lock. A demuxer therefore takes no lock of its own.
class Demuxer {
public:
    explicit Demuxer(const char* name) : name_(name) {}
    virtual ~Demuxer() = default;
    Demuxer(const Demuxer&) = delete;
    Demuxer& operator=(const Demuxer&) = delete;

    // Reads the container headers from `input`, appends one complete
    // description per usable stream to `streams` (which then owns their
    // buffers) and sets the start and end time. The input stays in use
    // until close(). All streams start disabled.
    virtual bool open(InputStream* input, StreamDescriptions& streams) = 0;
    // Forgets the input and every per-stream state.
    virtual void close() = 0;
    // Moves the reading point to a point at or before `position`
    // (nanoseconds) and writes that point's time back. On failure the
    // reading point is unchanged.
    virtual bool seek(int64_t& position) = 0;
    // Only enabled streams produce packets.
    virtual void setStreamEnabled(uint32_t id, bool enabled) = 0;
    // The links of a chained recording, after open: none for a file of one.
    virtual uint32_t linkCount() const { return 0; }
    // False when there is no such link.
    virtual bool link(uint32_t, ChainLink&) const { return false; }
    // The next packet of an enabled stream and its stream id; false at the
    // end of the input or on an error.
    virtual bool readPacket(uint32_t& id, Packet& packet) = 0;

    const char* name() const { return name_; }
    // Nanoseconds on the file's time line; -1 until known.
    int64_t startTime() const { return startTime_; }
    int64_t endTime() const { return endTime_; }
    // After open: why streams of the file are not described (a codec the
    // engine does not play, encryption, a damaged codec header); the cause
    // of a failed open when it lies there.
    const Refusal& refusal() const { return refusal_; }

protected:
    const char* name_;
    int64_t startTime_ = -1;
    int64_t endTime_ = -1;
    Refusal refusal_;
};

} // namespace Veradin
