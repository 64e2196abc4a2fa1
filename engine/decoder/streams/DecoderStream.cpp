/*
 * Runs the decoding thread and the control calls around it. run() parks whenever a pause is
 * requested, reporting it through paused_ and pauseCondition_; otherwise it asks nextWork()
 * whether to decode the next queued packet, finish the stream once the input has ended, or wait.
 * pause() closes the pool and packet queue first so a blocked thread can reach its park point, and
 * close() and seek() rely on that park. resume() reopens both. pushPacket converts durations to
 * nanoseconds, and isEndOfStream combines the flags kept under queueLock_.
 */
#include "decoder/streams/DecoderStream.h"

#include <cstring>

#include "demuxers/XiphLacing.h"
#include "logging/Log.h"
#include "memory/Rational.h"
#include "platform/LockGuard.h"

namespace Veradin {

DecoderStream::DecoderStream(Allocator* allocator)
    : allocator_(allocator), packetQueue_(allocator) {}

DecoderStream::~DecoderStream() {
    // Frees the last link's header copy even if close() never ran.
    allocator_->deallocate(linkHeaders_);
}

bool DecoderStream::startThread() {
    LockGuard guard(stateLock_);
    paused_ = false;
    // The new thread parks itself at once in run(), and startThread waits for that.
    pauseRequested_ = true;
    stopping_ = false;
    {
        LockGuard queueGuard(queueLock_);
        endOfInput_ = false;
    }
    if (!thread_.start(threadBody, this, "Decoder stream", PlaybackThread::Normal)) {
        VDN_LOG_FATAL(kModule, "Failed to start decoding thread! Out of memory?");
        // Left parked, so a later pause() finds paused_ set and does not wait forever.
        paused_ = true;
        pauseRequested_ = false;
        return false;
    }
    // Returns only once run() has set paused_, so open() sets up the adapter with the thread idle.
    while (!paused_) {
        pauseCondition_.wait(stateLock_);
    }
    return true;
}

void DecoderStream::stopThread() {
    if (!thread_.started()) {
        return;
    }
    // close() parks the thread; stopping_ then lets run() return from its parked wait.
    close();
    {
        LockGuard guard(stateLock_);
        stopping_ = true;
        pauseCondition_.wakeAll();
    }
    thread_.stop();
}

void DecoderStream::threadBody(void* context, PlaybackThread*) {
    static_cast<DecoderStream*>(context)->run();
}

void DecoderStream::run() {
    VDN_LOG_DEBUG(kModule, "Starting decoder stream thread...");
    while (thread_.running()) {
        {
            LockGuard guard(stateLock_);
            // Acknowledges a pause: pause() or startThread, waiting on pauseCondition_, is woken.
            if (pauseRequested_) {
                paused_ = true;
                pauseRequested_ = false;
                pauseCondition_.wakeAll();
            }
            while (paused_) {
                // The thread ends only here while parked, or when the thread is no longer running.
                if (stopping_ || !thread_.running()) {
                    VDN_LOG_DEBUG(kModule, "Closing decoder stream thread...");
                    return;
                }
                pauseCondition_.wait(stateLock_);
            }
        }
        const Work work = nextWork();
        // nextWork already waited; the loop checks again for a pause or a stop.
        if (work == Work::None) {
            continue;
        }
        if (work == Work::Finish) {
            finishStream();
        } else if (Packet* copy = packetQueue_.pop()) {
            decodePacket(*copy);
            packetQueue_.release(copy);
        }
        // Cleared only after the packet's output is queued, so isEndOfStream cannot report the end
        // mid-decode.
        LockGuard guard(queueLock_);
        inFlight_ = false;
    }
    VDN_LOG_DEBUG(kModule, "Closing decoder stream thread...");
}

DecoderStream::Work DecoderStream::nextWork() {
    {
        LockGuard guard(queueLock_);
        // While input continues, an empty queue still means Decode: the pop waits for the next
        // packet. inFlight_ is set under the lock that guards endOfInput_, so isEndOfStream sees
        // either the queued packet or inFlight_.
        if (!endOfInput_ || !packetQueue_.isEmpty()) {
            inFlight_ = true;
            return Work::Decode;
        }
        if (!finished_) {
            // finishStream runs once per end of input; open() and setEndOfInput(false) clear this.
            finished_ = true;
            inFlight_ = true;
            return Work::Finish;
        }
    }
    // Everything is decoded: wait for a pause, a seek or the end.
    LockGuard guard(stateLock_);
    // Waits only when no pause or stop is pending, so a wake sent before this lock was taken is
    // not missed.
    if (!pauseRequested_ && !stopping_) {
        pauseCondition_.wait(stateLock_);
    }
    return Work::None;
}

bool DecoderStream::open(StreamDescription* description, int64_t startTime) {
    LockGuard guard(stateLock_);
    if (description->mediaType == MEDIA_AUDIO) {
        // One tick per sample: 48000 Hz gives 1/48000.
        description->timeBase = TimeBase{1, description->rate};
    } else if (description->mediaType == MEDIA_VIDEO) {
        // A demuxer that times pictures finer than the frame rate (by the
        // container's timestamps) has set the time base already.
        if (description->timeBase.den == 0) {
            // One tick per picture, with rate and channels as the frame rate's numerator and
            // denominator: 30000/1001 fps gives 1001/30000.
            description->timeBase = TimeBase{description->channels, description->rate};
        }
    } else {
        VDN_LOG_ERROR(kModule, "Invalid stream type!");
        return false;
    }
    // A zero rate (or frame-rate part) has no time line and would size the
    // pool by dividing by zero; time bases are signed 32-bit.
    if (description->rate == 0 || description->channels == 0 ||
        description->rate > static_cast<uint32_t>(INT32_MAX) ||
        description->channels > static_cast<uint32_t>(INT32_MAX)) {
        VDN_LOG_ERROR(kModule, "Invalid stream rate %u/%u!", description->rate,
                      description->channels);
        return false;
    }
    // Published only once valid; reset to null when the adapter fails, so pushPacket drops
    // packets.
    description_ = description;
    seekTarget_ = -1;
    {
        LockGuard queueGuard(queueLock_);
        endOfInput_ = false;
        finished_ = false;
    }
    if (!openDecoder()) {
        VDN_LOG_ERROR(kModule, "Failed to open stream data!");
        description_ = nullptr;
        return false;
    }
    if (startTime > 0) {
        // Output after a nonzero start is treated as new, as after a seek.
        flush();
    }
    resume();
    return true;
}

void DecoderStream::resume() {
    pauseRequested_ = false;
    if (paused_) {
        paused_ = false;
        pauseCondition_.wakeAll();
    }
    // Reopened because pause() flushed it.
    packetQueue_.enable(kQueueLimit);
    enableCache();
}

void DecoderStream::pause() {
    // Done before taking stateLock_ so a thread blocked on a pool object or a packet returns and
    // reaches the park point.
    disableCache();
    packetQueue_.flush();
    LockGuard guard(stateLock_);
    pauseRequested_ = true;
    pauseCondition_.wakeAll();
    while (!paused_) {
        pauseCondition_.wait(stateLock_);
    }
}

void DecoderStream::prepareSeek() {
    if (description_.load() != nullptr) {
        pause();
    }
}

void DecoderStream::seek(int64_t target) {
    if (description_.load() == nullptr) {
        return;
    }
    LockGuard guard(stateLock_);
    // Flushed before the stream counts as running again, so that the
    // playback thread cannot take a buffer from before the seek.
    flush();
    // Read by the thread only after resume() below.
    seekTarget_ = target;
    resume();
}

void DecoderStream::close() {
    pause();
    // The adapter and pool are torn down only with the thread parked.
    closeDecoder();
    description_ = nullptr;
    // Descriptions built by linkDescription point into this memory and end with it.
    allocator_->deallocate(linkHeaders_);
    linkHeaders_ = nullptr;
    linkHeadersCapacity_ = 0;
}

bool DecoderStream::linkDescription(const Packet& packet, StreamDescription& description) {
    if (packet.data == nullptr || packet.size == 0) {
        return false;
    }
    // The buffer only grows; a failed allocation leaves capacity zero so the next link allocates
    // again.
    if (packet.size > linkHeadersCapacity_) {
        allocator_->deallocate(linkHeaders_);
        linkHeaders_ = static_cast<uint8_t*>(allocator_->allocate(packet.size, 16));
        linkHeadersCapacity_ = linkHeaders_ == nullptr ? 0 : packet.size;
        if (linkHeaders_ == nullptr) {
            return false;
        }
    }
    // Copied because the description's header pointers must outlive the packet copy, released
    // after decodePacket.
    std::memcpy(linkHeaders_, packet.data, packet.size);
    const uint8_t* packets[kMaxLacedPackets];
    uint64_t sizes[kMaxLacedPackets];
    uint32_t count = 0;
    if (!xiphUnlace(linkHeaders_, packet.size, packets, sizes, count)) {
        return false;
    }
    description = *description_.load();
    // The first kMaxHeaders unlaced packets become headers, the remaining slots null with size 0.
    for (uint32_t i = 0; i < StreamDescription::kMaxHeaders; ++i) {
        description.headers[i] = i < count ? const_cast<uint8_t*>(packets[i]) : nullptr;
        description.headerSizes[i] = i < count ? static_cast<uint32_t>(sizes[i]) : 0;
    }
    return true;
}

void DecoderStream::pushPacket(Packet& packet) {
    const StreamDescription* description = description_.load();
    if (description == nullptr) {
        return;
    }
    const Rational timeBase{static_cast<int32_t>(description->timeBase.num),
                            static_cast<int32_t>(description->timeBase.den)};
    // From stream ticks to nanoseconds: 1024 ticks at 1/48000 is about 21333333 ns. Anything above
    // UINT32_MAX (about 4.29 s) is clamped.
    const int64_t duration = rescale(packet.duration, timeBase, kNanoseconds);
    packet.duration = duration > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(duration);
    packetQueue_.push(packet);
}

void DecoderStream::setEndOfInput(bool endOfInput) {
    LockGuard guard(queueLock_);
    endOfInput_ = endOfInput;
    // A finished end stays finished only while input stays ended, so a later end runs finishStream
    // again.
    finished_ = finished_ && endOfInput;
    // Nothing more will come: a thread waiting for a packet is released (the
    // queue is enabled again when the stream resumes).
    if (endOfInput && packetQueue_.isEmpty()) {
        packetQueue_.flush();
    }
}

bool DecoderStream::isEndOfStream() {
    LockGuard guard(queueLock_);
    // The end needs every step empty: no input, no packet being decoded or queued, no buffer left
    // to take.
    return endOfInput_ && !inFlight_ && packetQueue_.isEmpty() && isDrained();
}

} // namespace Veradin
