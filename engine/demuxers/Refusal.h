#pragma once

#include <cstdint>

namespace Veradin {

// Why the engine does not play a recording, so that its user is told the
// cause: the codec it is coded in, encryption, a damaged codec header. A
// plain value, filled by whoever finds the cause; the first cause found is
// kept.
class Refusal {
public:
    // The values of the exported VDN_REFUSAL_* codes.
    enum Reason : int32_t {
        NONE = 0,
        UNSUPPORTED_CODEC = 1,
        ENCRYPTED = 2,
        DAMAGED_HEADER = 3,
    };

    // Keeps `reason` and the codec it names (may be null), unless a cause
    // is known already.
    void note(Reason reason, const char* codec);
    void clear() { *this = Refusal(); }

    Reason reason() const { return reason_; }
    // The codec the reason names ("FLAC", "H.264", "Opus"); "" when none.
    const char* codec() const { return codec_; }
    // The cause in English, as the engine's log and its tools tell it
    // ("it is coded in FLAC, which the engine does not play"); "" for NONE.
    // Writes at most `capacity` bytes, terminated.
    void describe(char* text, uint32_t capacity) const;

private:
    static constexpr uint32_t kCodecCapacity = 48;

    Reason reason_ = NONE;
    char codec_[kCodecCapacity] = {};
};

} // namespace Veradin
