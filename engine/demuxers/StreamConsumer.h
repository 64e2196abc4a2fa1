#pragma once

#include <cstdint>

#include "demuxers/Packet.h"
#include "demuxers/StreamDescription.h"

namespace Veradin {

// The receiver of one selected stream of the open file: the audio or the
// video decoder stream. The data reader does not own it. It calls, from the
// control thread: startThread() when the reader starts and stopThread()
// after its demuxing thread has ended; open() for the stream chosen when a
// file opens; prepareSeek() before and seek() after each demuxer seek, and
// prepareSeek() then close() when the file closes (close() also for a
// consumer that was not opened). close() and seek() run under the reader's
// lock, so never during a pushPacket(). From the demuxing thread, holding
// the reader's lock: pushPacket() for each packet of its stream.
// setEndOfInput() from either thread, holding the reader's lock. The
// consumer's own locks come after the reader's lock.
class StreamConsumer {
public:
    virtual ~StreamConsumer() = default;

    virtual bool startThread() = 0;
    virtual void stopThread() = 0;
    // Begins consuming `description`, which the reader owns and keeps alive
    // until close(); the consumer may set its time base. `startTime` is the
    // file's start in nanoseconds. Enables the packet queue.
    virtual bool open(StreamDescription* description, int64_t startTime) = 0;
    // Stops consuming; flushes and disables the packet queue, which releases
    // a pushPacket() waiting on a full queue.
    virtual void close() = 0;
    // Flushes and disables the packet queue (releasing a waiting
    // pushPacket()) and pauses; nothing happens when not open.
    virtual void prepareSeek() = 0;
    // Resumes after a seek to `target` nanoseconds and drops what lies
    // before it; nothing happens when not open.
    virtual void seek(int64_t target) = 0;
    // Copies the packet into the packet queue (its duration turned into
    // nanoseconds); may wait while the queue is full.
    virtual void pushPacket(Packet& packet) = 0;
    virtual void setEndOfInput(bool endOfInput) = 0;
};

} // namespace Veradin
