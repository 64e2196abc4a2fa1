#pragma once

#include <cstdint>

#include "decoder/streams/DecodedQueue.h"
#include "decoder/streams/DecoderStream.h"
#include "memory/DataCache.h"

namespace Veradin {

// The part of a decoder stream that is the same for sound and pictures: one
// adapter of type Decoder decoding into objects of type T from the stream's
// pool, queued by timestamp until the playback thread takes them. Built for
// (AudioDecoder, AudioBuffer) and (VideoDecoder, Frame).
//
// Threads and lock order are DecoderStream's. The derived stream decodes its
// packets and queues what they give; its destructor must call stopThread().
template <class Decoder, class T> class PooledDecoderStream : public DecoderStream {
public:
    // Playback thread: the earliest decoded object and its timestamp (ns),
    // or null when there is none or the stream is parked or closed. The
    // caller gives the object back to the pool after use.
    T* takeDecoded(int64_t& timestamp);

protected:
    // The pool is the session's and must outlive the stream. Failures are
    // logged under `module`, naming the adapter's `kind` ("audio" or
    // "video"); both are string literals.
    PooledDecoderStream(Allocator* allocator, DataCache<T>* cache, const char* module,
                        const char* kind);

    // Creates and opens the adapter of the open stream's codec once the
    // derived stream has created the pool; on failure logs, empties the pool
    // and returns false.
    bool openAdapter();
    // Decoding thread: a chained link begins with the header packet
    // `headers`; the adapter restarts with them, described in `next`. False,
    // logged, when it cannot: adapterFailed_ is then set until the next link.
    bool restartAdapter(const Packet& headers, StreamDescription& next);
    void disableCache() final;
    void enableCache() final;
    void closeDecoder() final;
    bool isDrained() final;
    // Under queueLock_: hands every decoded object back to the pool.
    void releaseDecoded();

    DataCache<T>* cache_;
    Decoder* decoder_ = nullptr;
    DecodedQueue<T> decodedQueue_;
    // Decoding thread: the object being filled, taken from the pool.
    T* current_ = nullptr;
    // The adapter could not restart with a chained link's headers: packets
    // are dropped until the next link.
    bool adapterFailed_ = false;

private:
    void destroyAdapter();

    const char* const module_;
    const char* const kind_;
};

} // namespace Veradin
