#pragma once

#include <cstdint>
#include <ogg/ogg.h>

#include "demuxers/Demuxer.h"
#include "demuxers/ogg/OggStream.h"
#include "input/InputStream.h"
#include "memory/Allocator.h"
#include "memory/GrowableArray.h"

namespace Veradin {

// One link of a chained Ogg file: a group of logical streams that begins
// with their BOS pages, after the end of the group before it.
struct OggLink {
    // Its first BOS page, the first page after its header pages, and the
    // next link's first page (or the end of the file).
    int64_t byteStart;
    int64_t dataStart;
    int64_t byteEnd;
    // Nanoseconds on the file's time line.
    int64_t start;
    int64_t end;
    // Every audio stream of the first link (every video stream where there
    // is none) continues through this link and all before it.
    bool plays;
};

// A stream of a link that continues one of the first link's streams: the
// same codec, rate and channels or picture size and frame rate.
struct OggLinkStream {
    uint32_t link;
    // The demuxer's stream record it continues.
    uint32_t stream;
    uint32_t serial;
    uint32_t granuleShift;
    uint32_t frameOffset;
    // Samples before the sound in its granule count (Opus pre-skip).
    uint32_t origin;
    // Where its granule count 0 lies on the file's time line, in the time
    // base of the stream it continues.
    int64_t offset;
    // The granule count (by the codec's granule function) of its last page
    // with a granule position; -1 when it has none.
    int64_t lastGranule;
    uint32_t headerCount;
    // Its header packets (and codec, rate, channels, picture) as the
    // stream's description has them; owned.
    StreamDescription description;
};

// The links of a chained Ogg file, found once when it opens by reading it
// whole (a file whose streams do not change is not read so), with the header
// packets of each link's streams, which a decoder needs again after a seek.
// Used by the demuxer's thread only.
class OggChain {
public:
    explicit OggChain(Allocator* allocator)
        : allocator_(allocator), links_(allocator), streams_(allocator) {}
    ~OggChain() { clear(); }
    OggChain(const OggChain&) = delete;
    OggChain& operator=(const OggChain&) = delete;

    // Reads `input` (from byte 0 to `size`) for its links; `records` and
    // `descriptions` are the first link's streams as the demuxer found them.
    // Leaves the input anywhere. False on a read error or without memory.
    bool scan(InputStream* input, int64_t size, const GrowableArray<OggStream>& records,
              const StreamDescription* descriptions);
    void clear();

    // Links, the first included; 0 when nothing is scanned.
    uint32_t count() const { return links_.count(); }
    const OggLink& link(uint32_t index) const { return links_[index]; }
    // The stream of link `link` that continues stream record `stream`; null
    // when that link has none.
    const OggLinkStream* find(uint32_t link, uint32_t stream) const;
    // The playing link that holds `time` (nanoseconds): the last whose start
    // is not after it.
    uint32_t linkAt(int64_t time) const;
    // The file's end: that of its last playing link.
    int64_t end() const;
    // Link `link`'s streams, continuing the first link's or not (whose
    // `stream` is UINT32_MAX), in file order: the `index`th, or null.
    const OggLinkStream* streamOf(uint32_t link, uint32_t index) const;
    // The first link starts where the file does.
    void setStart(int64_t start) {
        if (links_.count() != 0) {
            links_[0].start = start;
        }
    }

private:
    struct Active {
        uint32_t serial;
        uint32_t entry;
        ogg_stream_state state;
    };

    // Identifies a BOS page of link `link` and, where it continues one of
    // the first link's streams, starts collecting it.
    bool beginStream(ogg_page& page, uint32_t link, const GrowableArray<OggStream>& records,
                     const StreamDescription* descriptions, GrowableArray<Active>& active);
    // Collects a page's header packets and its granule position.
    bool takePage(ogg_page& page, Active& active, const GrowableArray<OggStream>& records,
                  int64_t pageEnd);
    void placeLinks(const GrowableArray<OggStream>& records, const StreamDescription* descriptions);
    // The index of the stream of `link` that continues record `stream`; -1.
    int32_t indexOf(uint32_t link, uint32_t stream) const;

    Allocator* allocator_;
    GrowableArray<OggLink> links_;
    GrowableArray<OggLinkStream> streams_;
};

} // namespace Veradin
