#pragma once

#include <atomic>
#include <cstdint>

#include "demuxers/PacketQueue.h"
#include "demuxers/StreamConsumer.h"
#include "memory/Allocator.h"
#include "platform/ConditionVariable.h"
#include "platform/Lock.h"
#include "platform/PlaybackThread.h"

namespace Veradin {

// Decodes one elementary stream on its own thread "Decoder stream", ahead of
// playback. The data reader's demuxing thread pushes packets into its packet
// queue; the decoding thread decodes them with a codec adapter into pooled
// objects kept in a queue ordered by timestamp, from which the session's
// playback thread takes them.
//
// Threads: the data reader's control calls (startThread, open, prepareSeek,
// seek, close, stopThread) come from one control thread; pushPacket and
// setEndOfInput from the demuxing thread under the reader's lock; the
// playback thread takes objects and the end-of-stream answer.
//
// Lock order: the reader's lock, then stateLock_, then queueLock_, then the
// packet queue's or a pool's lock.
class DecoderStream : public StreamConsumer {
public:
    static constexpr uint64_t kQueueLimit = 1000000000;

    explicit DecoderStream(Allocator* allocator);
    ~DecoderStream() override;
    DecoderStream(const DecoderStream&) = delete;
    DecoderStream& operator=(const DecoderStream&) = delete;

    // Starts the decoding thread and returns once it is parked.
    bool startThread() override;
    // Closes the stream and ends the thread for good; nothing when the
    // thread is not running. The derived destructors call it.
    void stopThread() override;
    // Sets the description's time base, opens the adapter and the pool and
    // lets the thread decode. False (stream closed) when the stream cannot
    // be decoded.
    bool open(StreamDescription* description, int64_t startTime) override;
    // Parks the thread and releases the adapter and the pool. Every pooled
    // object must be back in its pool first.
    void close() override;
    // Parks the thread; queued packets are dropped.
    void prepareSeek() override;
    // Resumes after a seek: decoded output is dropped, and what decodes
    // before `target` (nanoseconds) is skipped.
    void seek(int64_t target) override;
    void pushPacket(Packet& packet) override;
    void setEndOfInput(bool endOfInput) override;

    // Playback thread: the input has ended and every packet is decoded
    // and every buffer taken.
    bool isEndOfStream();
    // The stream being decoded, null when closed; valid until close().
    const StreamDescription* description() const { return description_.load(); }

protected:
    // Sets up the pool and the adapter; logs and cleans up on failure.
    virtual bool openDecoder() = 0;
    // The pool refuses (and releases) its waiters, or accepts them again.
    virtual void disableCache() = 0;
    virtual void enableCache() = 0;
    // Releases the adapter, hands every held object back and empties the
    // pool. Runs while the thread is parked.
    virtual void closeDecoder() = 0;
    // Hands every decoded object back (under queueLock_) and marks the next
    // packets as the start of new output.
    virtual void flush() = 0;
    // Decoding thread: decodes one packet copy into the decoded queue.
    virtual void decodePacket(Packet& packet) = 0;
    // Decoding thread, once the input has ended and every packet is
    // decoded: hands out what the adapter still holds.
    virtual void finishStream() = 0;
    // Whether the decoded queue is empty (under queueLock_).
    virtual bool isDrained() = 0;

    bool isPaused() const { return paused_.load(); }
    // Decoding thread: the stream's description with the header packets of
    // a chained link (a PACKET_FLAG_HEADERS packet), copied into memory the
    // stream keeps until the next link or close(); false when damaged.
    bool linkDescription(const Packet& packet, StreamDescription& description);

    static constexpr const char* kModule = "Decoder stream";

    Allocator* allocator_;
    Lock stateLock_;
    Lock queueLock_;
    std::atomic<bool> pauseRequested_{false};
    std::atomic<StreamDescription*> description_{nullptr};
    // Nanoseconds; -1 when no seek is pending. Written while the thread is
    // parked, read by the thread.
    int64_t seekTarget_ = -1;

private:
    enum class Work { Decode, Finish, None };

    static void threadBody(void* context, PlaybackThread* thread);
    void run();
    // Decoding thread: what to do next: take the next packet, finish the
    // stream once the input has ended and every packet is decoded, or
    // nothing (after waiting) once it is finished.
    Work nextWork();
    void pause();
    // With stateLock_ held.
    void resume();

    ConditionVariable pauseCondition_;
    PlaybackThread thread_;
    // The header packets of the chained link being decoded.
    uint8_t* linkHeaders_ = nullptr;
    uint64_t linkHeadersCapacity_ = 0;
    PacketQueue packetQueue_;
    std::atomic<bool> paused_{true};
    bool stopping_ = false;
    // Under queueLock_: the input has ended; the decoding thread holds (or
    // is about to take) a packet, so the stream has not ended yet.
    bool endOfInput_ = false;
    bool inFlight_ = false;
    // Under queueLock_: the end of the input has been handled.
    bool finished_ = false;
};

} // namespace Veradin
