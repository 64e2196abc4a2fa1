#include "decoder/streams/VideoDecoderStream.h"

#include "logging/Log.h"
#include "platform/LockGuard.h"

namespace Veradin {

VideoDecoderStream::VideoDecoderStream(Allocator* allocator, FrameCache* cache)
    : PooledDecoderStream(allocator, cache, kVideoModule, "video") {}

// The thread calls this object's operations until it ends.
VideoDecoderStream::~VideoDecoderStream() {
    stopThread();
}

bool VideoDecoderStream::openDecoder() {
    const StreamDescription* description = description_.load();
    // About one second of pictures: (fpsNum + 1) / fpsDen, and at least one
    // below one picture a second, or nothing could ever be decoded.
    uint64_t count = (static_cast<uint64_t>(description->rate) + 1) / description->channels;
    if (count == 0) {
        count = 1;
    }
    if (count > UINT32_MAX ||
        !cache_->create(static_cast<uint32_t>(count), description->width, description->height)) {
        VDN_LOG_FATAL(kVideoModule, "Failed to allocate frames for the decoded data!");
        return false;
    }
    if (!openAdapter()) {
        return false;
    }
    keyframeSynced_ = false;
    return true;
}

void VideoDecoderStream::flush() {
    LockGuard guard(queueLock_);
    releaseDecoded();
    keyframeSynced_ = false;
}

void VideoDecoderStream::decodePacket(Packet& packet) {
    if ((packet.flags & PACKET_FLAG_HEADERS) != 0) {
        // A chained link: the adapter restarts with its headers, from its
        // first key frame.
        StreamDescription next;
        restartAdapter(packet, next);
        keyframeSynced_ = false;
        return;
    }
    if (adapterFailed_) {
        return;
    }
    if ((packet.flags & PACKET_FLAG_DISCONTINUITY) != 0) {
        keyframeSynced_ = false;
    }
    uint32_t idleCalls = 0;
    for (;;) {
        if (pauseRequested_) {
            return;
        }
        if (current_ == nullptr && !cache_->acquire(current_)) {
            return;
        }
        if (!keyframeSynced_) {
            if ((packet.flags & PACKET_FLAG_KEYFRAME) == 0) {
                return;
            }
            keyframeSynced_ = true;
            decoder_->setPosition(packet.pts);
        }
        bool full = false;
        const bool consumed = decoder_->decode(packet, *current_, full);
        if (full) {
            idleCalls = 0;
            // During a seek every picture is judged by its own time, also
            // those of adapters that hand out pictures before consuming
            // their packet.
            bool keep = true;
            if (seekTarget_ >= 0) {
                keep = packet.pts >= seekTarget_;
                if (keep) {
                    seekTarget_ = -1;
                }
            }
            if (keep) {
                LockGuard guard(queueLock_);
                if (!pauseRequested_) {
                    if (decodedQueue_.insert(packet.pts, current_)) {
                        current_ = nullptr;
                    } else {
                        VDN_LOG_ERROR(kVideoModule,
                                      "No memory to queue a decoded picture; dropped.");
                    }
                }
            }
        } else if (!consumed && ++idleCalls > kMaxIdleCalls) {
            VDN_LOG_ERROR(kVideoModule, "Decoder makes no progress on a packet; skipped.");
            return;
        }
        if (consumed) {
            return;
        }
    }
}

} // namespace Veradin
