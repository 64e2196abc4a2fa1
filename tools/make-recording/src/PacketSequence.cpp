#include "PacketSequence.h"

#include <algorithm>

namespace MakeRecording {

PacketSequence::PacketSequence(std::vector<Packet> base, int64_t baseUnits, int64_t totalUnits,
                               int64_t startUnits, int64_t tailUnits)
    : base_(std::move(base)), baseUnits_(baseUnits), total_(totalUnits), tail_(tailUnits),
      start_(startUnits), nextPts_(startUnits), lastKeyframe_(startUnits) {
    if (totalUnits > baseUnits) {
        // Repeated segments must tile the time line: drop what codes beyond one repetition.
        while (!base_.empty() && !base_.back().vorbisBlockSize && base_.back().pts >= baseUnits)
            base_.pop_back();
    }
    load();
}

bool PacketSequence::atEnd() const {
    return end_;
}

void PacketSequence::load() {
    if (base_.empty() || nextPts_ >= start_ + total_ + tail_) {
        // Stop at the requested length; a final packet that starts before it is still written.
        end_ = true;
        return;
    }
    const Packet& b = base_[index_];
    current_ = b;
    current_.pts = repetition_ == 0 ? start_ + b.pts : nextPts_;
    if (b.vorbisBlockSize) {
        // A Vorbis packet's length depends on its predecessor, which changes at a repetition.
        current_.duration = previousBlock_ ? (previousBlock_ + b.vorbisBlockSize) / 4 : 0;
        previousBlock_ = b.vorbisBlockSize;
        current_.pts = nextPts_;
    }
    if (current_.keyframe)
        lastKeyframe_ = current_.pts;
    nextPts_ = current_.pts + current_.duration;
}

void PacketSequence::advance() {
    if (end_)
        return;
    if (++index_ == base_.size()) {
        index_ = 0;
        ++repetition_;
        // The last repetition runs on into the next one for the decoder delay, if there is one.
        if (repetition_ * baseUnits_ >= total_ + tail_) {
            end_ = true;
            return;
        }
        // Fixed-length codecs continue on a grid of whole repetitions.
        if (!base_.front().vorbisBlockSize)
            nextPts_ = std::max(nextPts_, start_ + repetition_ * baseUnits_);
    }
    load();
}

} // namespace MakeRecording
