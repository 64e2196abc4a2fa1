#pragma once

#include <atomic>
#include <cstdint>

#include "demuxers/Demuxer.h"
#include "demuxers/Refusal.h"
#include "demuxers/StreamConsumer.h"
#include "input/InputStream.h"
#include "memory/Allocator.h"
#include "platform/ConditionVariable.h"
#include "platform/Lock.h"
#include "platform/PlaybackThread.h"

namespace Veradin {

// Connects one opened input to the audio and the video consumer: chooses
// and opens the demuxer, picks one audio and one video stream, and runs the
// demuxing thread "Demuxer", which hands each packet of those streams to
// its consumer. Performs seeks end to end and the orderly close.
//
// One control thread calls start, open, seek, close and stop. The demuxing
// thread holds the reader's lock while it reads a packet and pushes it, so
// seek and close first make the consumers flush their queues (releasing a
// push that waits) and only then take the lock.
class DataReader {
public:
    // The consumers are not owned and must outlive the reader. A null
    // consumer leaves streams of its kind unselected, so that they are never
    // read into a queue that nobody empties.
    DataReader(Allocator* allocator, StreamConsumer* audio, StreamConsumer* video);
    ~DataReader();
    DataReader(const DataReader&) = delete;
    DataReader& operator=(const DataReader&) = delete;

    // Starts the consumers' threads and the idle demuxing thread.
    bool start();
    // Ends all threads; closes the consumers.
    void stop();

    // Opens an input positioned at its start and begins demuxing. On failure
    // nothing stays open and the consumers are closed.
    bool open(InputStream* input);
    // Closes the open input, if any; another can then be opened.
    void close();
    // `position` in nanoseconds, in and out: moves to a point at or before
    // it, at least the audio codec's pre-roll before it where the file
    // allows, and writes that point's time back. After a failure nothing is
    // read until a seek succeeds or another input is opened.
    bool seek(int64_t& position);

    // The file's start and end in nanoseconds; -1 when nothing is open or
    // they are unknown.
    int64_t beginning() const;
    int64_t duration() const;
    // Control thread: why the last open failed, where the cause is known.
    const Refusal& refusal() const { return refusal_; }

private:
    static void demuxingThread(void* context, PlaybackThread* thread);
    void demux();
    void cleanUp(Demuxer* demuxer);
    // Logs why the recording is not played, where the cause is known.
    void logRefusal() const;
    // The operation on each consumer that is there.
    template <class Operation> void forEachConsumer(Operation operation);

    Allocator* allocator_;
    StreamDescriptions streams_;
    StreamConsumer* audio_;
    StreamConsumer* video_;
    PlaybackThread thread_;
    // The reader lock: guards the demuxer, the routing and endOfInput_.
    // Lock order: taken before a consumer's locks and a packet queue's lock.
    Lock lock_;
    ConditionVariable wake_;
    Demuxer* demuxer_ = nullptr;
    Refusal refusal_;
    // Ids routed to the audio and the video consumer.
    bool routeAudio_ = false;
    bool routeVideo_ = false;
    uint32_t audioId_ = 0;
    uint32_t videoId_ = 0;
    // Of the routed audio stream (seekPreRoll), in nanoseconds.
    int64_t audioPreRoll_ = 0;
    // Written without the lock by seek and close, so that they can stop the
    // demuxing thread while it holds the lock.
    std::atomic<bool> active_{false};
    bool endOfInput_ = true;
    std::atomic<bool> stopping_{false};
};

} // namespace Veradin
