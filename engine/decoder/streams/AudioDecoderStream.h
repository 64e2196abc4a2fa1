#pragma once

#include <cstdint>

#include "decoder/AudioDecoder.h"
#include "decoder/streams/PooledDecoderStream.h"
#include "memory/AudioBufferCache.h"
#include "platform/ConditionVariable.h"

namespace Veradin {

// The decoder stream of the selected audio stream: full buffers of
// kSamplesPerBuffer samples per channel, each stamped with the stream time
// just past its last sample.
class AudioDecoderStream final : public PooledDecoderStream<AudioDecoder, AudioBuffer> {
public:
    static constexpr uint32_t kSamplesPerBuffer = 4096;

    // The pool is the session's and must outlive the stream.
    AudioDecoderStream(Allocator* allocator, AudioBufferCache* cache);
    ~AudioDecoderStream() override;

    // Playback thread: takeDecoded() for sound.
    AudioBuffer* takeBuffer(int64_t& timestamp) { return takeDecoded(timestamp); }
    // Playback thread: returns once half the pool is decoded and queued, or
    // after about `milliseconds` (spuriously too), so that a playback thread
    // that outruns the decoder is woken for several buffers at a time.
    void waitForBuffer(int64_t milliseconds);

protected:
    bool openDecoder() override;
    void flush() override;
    void decodePacket(Packet& packet) override;
    void finishStream() override;

private:
    // Queues the current buffer, holding `length` samples per channel and
    // ending at `end` nanoseconds of its link, unless a pause is asked for.
    void queueCurrent(int64_t end, uint32_t length);
    // A chained link begins: what the last one left is handed out, and the
    // adapter restarts with the link's headers.
    void beginLink(const Packet& headers);

    static constexpr const char* kAudioModule = "Decoder audio stream";
    // Calls that neither consume the packet nor fill a buffer before an
    // adapter is taken to be stuck on it; a working adapter needs two.
    static constexpr uint32_t kMaxIdleCalls = 16;

    // Under queueLock_: wakeCount_ buffers are queued.
    ConditionVariable decoded_;
    uint32_t wakeCount_ = 1;
    uint32_t samplesPerBuffer_ = kSamplesPerBuffer;
    bool discontinuity_ = false;
    // The adapter counts from the start of the chained link being decoded,
    // which lies here on the file's time line (samples; nanoseconds).
    int64_t linkOffset_ = 0;
    int64_t linkOffsetTime_ = 0;
};

} // namespace Veradin
