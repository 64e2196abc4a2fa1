/*
 * Shares the adapter and pool handling of sound and picture streams. The adapter is created from
 * the registry for the description's codec and opened once the derived stream has made its pool; a
 * chained link closes and reopens the same adapter. Filled objects wait in decodedQueue_, keyed by
 * timestamp, until takeDecoded hands the earliest one to the playback thread under queueLock_.
 * closeDecoder returns the queue, current_ and the pool's objects.
 */
#include "decoder/streams/PooledDecoderStream.h"

#include "decoder/AudioDecoder.h"
#include "decoder/DecoderRegistry.h"
#include "decoder/VideoDecoder.h"
#include "logging/Log.h"
#include "memory/AudioBuffer.h"
#include "memory/Frame.h"
#include "platform/LockGuard.h"

namespace Veradin {

template <class Decoder, class T>
PooledDecoderStream<Decoder, T>::PooledDecoderStream(Allocator* allocator, DataCache<T>* cache,
                                                     const char* module, const char* kind)
    : DecoderStream(allocator), cache_(cache), decodedQueue_(allocator), module_(module),
      kind_(kind) {}

template <class Decoder, class T> bool PooledDecoderStream<Decoder, T>::openAdapter() {
    const StreamDescription* description = description_.load();
    decoder_ = createDecoder<Decoder>(description->codec, *allocator_);
    if (decoder_ == nullptr) {
        VDN_LOG_ERROR(module_, "Failed to create %s decoder '%s'!", kind_,
                      codecDisplayName(description->codec));
    } else if (decoder_->open(*description)) {
        adapterFailed_ = false;
        return true;
    } else {
        VDN_LOG_ERROR(module_, "Failed to open decoder!");
    }
    // Either failure empties the pool openDecoder created and drops any adapter, so the failed
    // open leaves neither behind.
    cache_->releaseAll();
    destroyAdapter();
    return false;
}

template <class Decoder, class T>
bool PooledDecoderStream<Decoder, T>::restartAdapter(const Packet& headers,
                                                     StreamDescription& next) {
    // The adapter object is reused, not recreated.
    decoder_->close();
    // Damaged headers skip the open; the flag stays set until a later link opens.
    adapterFailed_ = !linkDescription(headers, next) || !decoder_->open(next);
    if (adapterFailed_) {
        VDN_LOG_ERROR(module_, "Failed to open decoder!");
    }
    return !adapterFailed_;
}

template <class Decoder, class T> void PooledDecoderStream<Decoder, T>::destroyAdapter() {
    // Null after a failed open or an earlier destroy, so a second close does nothing here.
    if (decoder_ != nullptr) {
        decoder_->close();
        destroyDecoder(decoder_, *allocator_);
        decoder_ = nullptr;
    }
}

template <class Decoder, class T> void PooledDecoderStream<Decoder, T>::disableCache() {
    cache_->disable();
}

template <class Decoder, class T> void PooledDecoderStream<Decoder, T>::enableCache() {
    cache_->enable();
}

template <class Decoder, class T> void PooledDecoderStream<Decoder, T>::releaseDecoded() {
    // Heap order is fine: every object goes back.
    for (uint32_t i = 1; i <= decodedQueue_.count(); ++i) {
        cache_->release(decodedQueue_.objectAt(i));
    }
    decodedQueue_.clear();
}

template <class Decoder, class T> void PooledDecoderStream<Decoder, T>::closeDecoder() {
    destroyAdapter();
    {
        // The adapter is gone first, then queued objects, the half-filled current_, and finally
        // the whole pool.
        LockGuard guard(queueLock_);
        releaseDecoded();
    }
    if (current_ != nullptr) {
        cache_->release(current_);
        current_ = nullptr;
    }
    cache_->releaseAll();
}

template <class Decoder, class T> bool PooledDecoderStream<Decoder, T>::isDrained() {
    return decodedQueue_.isEmpty();
}

template <class Decoder, class T>
T* PooledDecoderStream<Decoder, T>::takeDecoded(int64_t& timestamp) {
    LockGuard guard(queueLock_);
    // Nothing while parked, so between a seek's pause and its flush the playback thread cannot
    // take pre-seek output.
    if (description_.load() == nullptr || isPaused() || decodedQueue_.isEmpty()) {
        return nullptr;
    }
    const typename DecodedQueue<T>::Entry entry = decodedQueue_.removeEarliest();
    timestamp = entry.timestamp;
    return entry.object;
}

// Member definitions live here, so both pairs are instantiated explicitly.
template class PooledDecoderStream<AudioDecoder, AudioBuffer>;
template class PooledDecoderStream<VideoDecoder, Frame>;

} // namespace Veradin
