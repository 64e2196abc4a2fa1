#pragma once

#include "Packet.h"

#include <vector>

namespace MakeRecording {

// The packets of one stream as written: a coded base segment, repeated as often as needed to
// reach the requested length, with continuous timestamps from the stream's first position.
// Repetition lets a two-hour file be written from a few seconds of coding.
class PacketSequence {
public:
    // `baseUnits` is the length of one repetition in stream units; `totalUnits` the length of the
    // whole stream; `startUnits` the position of its first packet. `tailUnits` (the decoder delay)
    // extends the last repetition so that the decoder yields the whole length.
    PacketSequence(std::vector<Packet> base, int64_t baseUnits, int64_t totalUnits,
                   int64_t startUnits, int64_t tailUnits);

    bool atEnd() const;
    // The next packet, with its absolute pts; only valid when not at the end.
    const Packet& peek() const { return current_; }
    void advance();

    // Position of the latest keyframe at or before the current packet.
    int64_t lastKeyframe() const { return lastKeyframe_; }
    int64_t startUnits() const { return start_; }
    int64_t endUnits() const { return start_ + total_; }

private:
    void load();

    std::vector<Packet> base_;
    int64_t baseUnits_;
    int64_t total_;
    int64_t tail_;
    int64_t start_;
    size_t index_ = 0;
    int64_t repetition_ = 0;
    int64_t nextPts_;
    uint32_t previousBlock_ = 0;
    int64_t lastKeyframe_;
    bool end_ = false;
    Packet current_;
};

} // namespace MakeRecording
