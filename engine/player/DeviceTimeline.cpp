#include "player/DeviceTimeline.h"

namespace Veradin {

void DeviceTimeline::configure(uint32_t whole, uint32_t latency) {
    hiddenAtMost_ = whole > latency ? whole - latency : 0;
    queueShown_ = false;
}

void DeviceTimeline::reset(int64_t mediaFrame, uint32_t rate) {
    rate_ = rate > 0 ? rate : 1;
    playing_ = false;
    hidden_ = 0;
    originCount_ = 0;
    lastPlayed_ = 0;
    first_ = 0;
    count_ = 0;
    deviceTaken_ = 0;
    deviceRecorded_ = 0;
    resetFrame_ = mediaFrame;
    publish(mediaFrame, 0, 0);
}

void DeviceTimeline::started(int64_t now) {
    startTime_ = now;
    playing_ = false;
}

void DeviceTimeline::record(int64_t mediaStart, uint32_t mediaLength, uint32_t deviceLength) {
    if (count_ == kBlocks) {
        // The oldest block has long been played: a device holds far fewer.
        first_ = (first_ + 1) % kBlocks;
        --count_;
    }
    deviceRecorded_ += deviceLength;
    blocks_[(first_ + count_) % kBlocks] = {deviceRecorded_, deviceLength, mediaStart, mediaLength};
    ++count_;
}

void DeviceTimeline::taken(uint32_t frames) {
    deviceTaken_ += frames;
}

int64_t DeviceTimeline::mediaAt(int64_t deviceFrame) const {
    int64_t media = resetFrame_;
    for (uint32_t k = 0; k < count_; ++k) {
        const Block& block = blocks_[(first_ + k) % kBlocks];
        const int64_t deviceStart = block.deviceEnd - block.deviceLength;
        if (deviceFrame < deviceStart) {
            return k == 0 ? block.mediaStart : media;
        }
        if (deviceFrame < block.deviceEnd) {
            return block.mediaStart +
                   (deviceFrame - deviceStart) * block.mediaLength / block.deviceLength;
        }
        media = block.mediaStart + block.mediaLength;
    }
    return media;
}

int64_t DeviceTimeline::mediaTaken() const {
    return mediaAt(deviceTaken_);
}

int64_t DeviceTimeline::playedBehindTheQueue(int64_t played, int64_t now) {
    if (!playing_) {
        playing_ = true;
        // PulseAudio asks for more only when it holds a period less than its
        // queue shows, which its stated latency (the buffer less a period)
        // tells; PipeWire's queue is what it holds. Where that period would
        // mean sound heard before the device started, the queue is right.
        const int64_t sinceStart = (now - startTime_) * rate_ / 1000000000;
        queueShown_ = queueShown_ || played + hiddenAtMost_ > sinceStart;
        hidden_ = queueShown_ ? 0 : hiddenAtMost_;
    }
    return played + hidden_ < deviceTaken_ ? played + hidden_ : deviceTaken_;
}

void DeviceTimeline::update(int64_t queued, int64_t now) {
    const int64_t left = deviceTaken_ - (queued < deviceTaken_ ? queued : deviceTaken_);
    if (left == lastPlayed_) {
        return;
    }
    lastPlayed_ = left;
    const int64_t played = playedBehindTheQueue(left, now);
    // A report comes a little after the device played its frame, later
    // still when this thread was held up: the earliest origin of the last
    // few dates the step best.
    const int64_t playedTime = played * 1000000000 / rate_;
    origins_[originCount_ % kOrigins] = now - playedTime;
    ++originCount_;
    const uint32_t count = originCount_ < kOrigins ? originCount_ : kOrigins;
    int64_t origin = origins_[0];
    for (uint32_t k = 1; k < count; ++k) {
        origin = origins_[k] < origin ? origins_[k] : origin;
    }
    const int64_t frame = mediaAt(played);
    const Heard last = heard();
    if (frame > last.frame) {
        publish(frame, origin + playedTime, frame - last.frame);
    }
}

void DeviceTimeline::publish(int64_t frame, int64_t time, int64_t step) {
    const uint32_t sequence = sequence_.load(std::memory_order_relaxed);
    sequence_.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    frame_.store(frame, std::memory_order_relaxed);
    time_.store(time, std::memory_order_relaxed);
    step_.store(step, std::memory_order_relaxed);
    sequence_.store(sequence + 2, std::memory_order_release);
}

DeviceTimeline::Heard DeviceTimeline::heard() const {
    for (;;) {
        const uint32_t before = sequence_.load(std::memory_order_acquire);
        Heard result{frame_.load(std::memory_order_relaxed), time_.load(std::memory_order_relaxed),
                     step_.load(std::memory_order_relaxed)};
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1u) == 0 && sequence_.load(std::memory_order_relaxed) == before) {
            return result;
        }
    }
}

} // namespace Veradin
