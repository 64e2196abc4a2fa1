#pragma once

#include "Bytes.h"
#include "Packet.h"

#include <string>
#include <utility>
#include <vector>

namespace MakeRecording {

enum class Codec { Speex, Vorbis, Opus, Pcm, Theora, Dirac, Vp8, Vp9 };

using TagList = std::vector<std::pair<std::string, std::string>>;

// What every stream of a recording knows about itself.
struct StreamFormat {
    Codec codec = Codec::Vorbis;
    bool video = false;
    uint32_t rate = 0;     // audio sampling rate
    uint32_t channels = 0; // audio channels
    uint32_t width = 0, height = 0;
    uint32_t fpsNum = 25, fpsDen = 1;
    // Speakers' turns in seconds (audio): 0 for every channel sounding at once.
    double turns = 0.0;
    // Stream units per second: the sampling rate, or the frame rate as num/den frames.
    double unitsPerSecond() const {
        return video ? static_cast<double>(fpsNum) / fpsDen : static_cast<double>(rate);
    }
};

// An encoder of one stream: produces the header packets of the Ogg mapping and the Matroska
// codec private data, encodes content, and turns packet times into Ogg granule positions.
class StreamEncoder {
public:
    virtual ~StreamEncoder() = default;

    const StreamFormat& format() const { return format_; }
    // Channel k sounds only in turns k, k + channels, ... of `seconds` each.
    void setTurns(double seconds) { format_.turns = seconds; }

    // Header packets in Ogg order: identification, comments, further headers.
    virtual std::vector<Bytes> oggHeaders(const TagList& tags) const = 0;
    virtual std::string matroskaCodecId() const = 0;
    virtual Bytes matroskaCodecPrivate() const = 0;

    // Encodes at least `units` units of content whose first unit sits at stream position
    // `startUnits` (the content depends on the position). Packet times start at 0.
    virtual std::vector<Packet> encode(int64_t startUnits, int64_t units) = 0;

    // Ogg granule position of a packet at `pts` (absolute, stream units). `lastKeyframe` is the
    // pts of the latest keyframe at or before it; `end` clamps the last audio packet.
    virtual int64_t oggGranule(const Packet& packet, int64_t lastKeyframe, int64_t end) const = 0;

    // Whether every packet must end its Ogg page (one granule position per packet).
    virtual bool flushEveryPacket() const { return false; }
    // Decoder delay in stream units (Opus pre-skip, Speex look-ahead).
    virtual uint32_t delay() const { return 0; }

protected:
    StreamFormat format_;
};

} // namespace MakeRecording
