/*
 * Runs the audio side of a pooled decoder stream: a decoding thread feeds packets to an audio
 * adapter, fills buffers from the cache and queues each one keyed by its end time, and a consumer
 * waits on a condition until buffers arrive. A header packet starts a new link, and beginLink
 * drains the old adapter, restarts it and records where the link starts. Adapter positions are
 * counted from that start, so times are shifted by the link offset in both directions. Seeks and
 * discontinuities set the adapter's position again from packet times. queueLock_ guards the queue
 * shared with the consumer, and pauseRequested_ is checked at each step so work can stop early.
 */
#include "decoder/streams/AudioDecoderStream.h"

#include "logging/Log.h"
#include "memory/Rational.h"
#include "platform/LockGuard.h"

namespace Veradin {

AudioDecoderStream::AudioDecoderStream(Allocator* allocator, AudioBufferCache* cache)
    : PooledDecoderStream(allocator, cache, kAudioModule, "audio") {}

// The thread calls this object's operations until it ends.
AudioDecoderStream::~AudioDecoderStream() {
    stopThread();
}

bool AudioDecoderStream::openDecoder() {
    const StreamDescription* description = description_.load();
    // Allocates enough buffers for one second, rounded up: 48000 Hz with 1024 samples per buffer
    // gives 47.
    const uint32_t count = static_cast<uint32_t>(
        (static_cast<uint64_t>(description->rate) + samplesPerBuffer_ - 1) / samplesPerBuffer_);
    if (!cache_->create(count, description->channels, samplesPerBuffer_)) {
        VDN_LOG_FATAL(kAudioModule, "Failed to allocate audio buffers for the decoded data!");
        return false;
    }
    // The consumer is woken once half the buffers are queued (23 of 47); a single buffer wakes it
    // at once.
    wakeCount_ = count > 1 ? count / 2 : 1;
    if (!openAdapter()) {
        return false;
    }
    discontinuity_ = false;
    linkOffset_ = linkOffsetTime_ = 0;
    return true;
}

void AudioDecoderStream::flush() {
    LockGuard guard(queueLock_);
    // After queued buffers are dropped, the next decoded packet sets the adapter position again.
    releaseDecoded();
    discontinuity_ = true;
}

void AudioDecoderStream::waitForBuffer(int64_t milliseconds) {
    LockGuard guard(queueLock_);
    if (decodedQueue_.isEmpty()) {
        // Waits only when the queue is empty, and may return on timeout with the queue still
        // empty.
        decoded_.waitFor(queueLock_, milliseconds);
    }
}

void AudioDecoderStream::decodePacket(Packet& packet) {
    if ((packet.flags & PACKET_FLAG_HEADERS) != 0) {
        beginLink(packet);
        return;
    }
    if (adapterFailed_) {
        return;
    }
    // One tick equals one sample, matching packet times.
    const Rational timeBase{1, static_cast<int32_t>(description_.load()->rate)};
    if ((packet.flags & PACKET_FLAG_DISCONTINUITY) != 0) {
        discontinuity_ = true;
    }
    if (seekTarget_ >= 0) {
        // Packet times are their ends: a packet ending before the target
        // only tells where the next one starts.
        if (packet.pts < rescale(seekTarget_, kNanoseconds, timeBase)) {
            if (packet.pts >= 0) {
                decoder_->setPosition(packet.pts - linkOffset_);
                discontinuity_ = false;
            }
            return;
        }
        seekTarget_ = -1;
    }
    // trimmedEnd is made relative to the link, like the adapter's position.
    if (packet.trimmedEnd >= 0) {
        packet.trimmedEnd -= linkOffset_;
    }
    uint32_t idleCalls = 0;
    for (;;) {
        if (pauseRequested_) {
            return;
        }
        // With no free buffer, the rest of the packet is abandoned.
        if (current_ == nullptr && !cache_->acquire(current_)) {
            return;
        }
        bool full = false;
        if (discontinuity_) {
            if (packet.pts < 0) {
                return;
            }
            // Positions at the packet's start, which is its end minus its duration; a pts of 96000
            // with a 20 ms duration at 48 kHz and no link offset gives 95040.
            decoder_->setPosition(packet.pts - linkOffset_ -
                                  rescale(packet.duration, kNanoseconds, timeBase));
            discontinuity_ = false;
        }
        const bool consumed = decoder_->decode(packet, *current_, full);
        if (full) {
            idleCalls = 0;
            queueCurrent(packet.pts, current_->samples());
        } else if (!consumed && ++idleCalls > kMaxIdleCalls) {
            VDN_LOG_ERROR(kAudioModule, "Decoder makes no progress on a packet; skipped.");
            return;
        }
        if (consumed) {
            return;
        }
    }
}

void AudioDecoderStream::beginLink(const Packet& headers) {
    if (!adapterFailed_) {
        // The previous link is drained before its adapter is replaced, unless that adapter has
        // already failed.
        finishStream();
    }
    if (pauseRequested_) {
        return;
    }
    StreamDescription next;
    if (!restartAdapter(headers, next)) {
        return;
    }
    // The adapter counts afresh from the link's start.
    linkOffset_ = headers.pts;
    // linkOffset_ stays in the new link's samples, while linkOffsetTime_ is converted to
    // nanoseconds and added to queue keys.
    linkOffsetTime_ =
        rescale(headers.pts, Rational{1, static_cast<int32_t>(next.rate)}, kNanoseconds);
    discontinuity_ = false;
}

void AudioDecoderStream::queueCurrent(int64_t end, uint32_t length) {
    LockGuard guard(queueLock_);
    if (pauseRequested_) {
        return;
    }
    current_->setLength(length);
    // If the insert fails, current_ is kept and reused for the next decode.
    if (decodedQueue_.insert(end + linkOffsetTime_, current_)) {
        current_ = nullptr;
        if (decodedQueue_.count() >= wakeCount_) {
            decoded_.wakeOne();
        }
    } else {
        VDN_LOG_ERROR(kAudioModule, "No memory to queue a decoded buffer; dropped.");
    }
}

void AudioDecoderStream::finishStream() {
    if (adapterFailed_) {
        return;
    }
    Packet packet{};
    bool drained = false;
    while (!drained) {
        if (pauseRequested_ || (current_ == nullptr && !cache_->acquire(current_))) {
            return;
        }
        bool full = false;
        // Called with an empty packet until the adapter reports it is drained; each buffer filled
        // along the way is queued.
        drained = decoder_->drain(packet, *current_, full);
        if (full) {
            queueCurrent(packet.pts, current_->samples());
        }
    }
    // The last buffer holds the end of the sound and no more.
    if (current_ != nullptr) {
        // finish returns the length of the partly filled last buffer, and zero means there is
        // nothing left to queue.
        const uint32_t length = decoder_->finish(packet);
        if (length != 0) {
            queueCurrent(packet.pts, length);
        }
    }
}

} // namespace Veradin
