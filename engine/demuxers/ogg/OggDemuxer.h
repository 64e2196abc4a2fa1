#pragma once

#include <cstdint>
#include <ogg/ogg.h>

#include "demuxers/Demuxer.h"
#include "demuxers/ogg/OggStream.h"
#include "memory/Allocator.h"
#include "memory/GrowableArray.h"

namespace Veradin {

// Reads Ogg files with any number of multiplexed logical streams: identifies
// them from their first packets, collects their header packets, works out
// the start and end time, delivers packets with timestamps from granule
// positions and seeks by bisection. In a chained file only the streams of
// the first link are read. Used by one thread at a time (see Demuxer).
class OggDemuxer final : public Demuxer {
public:
    explicit OggDemuxer(Allocator* allocator);
    ~OggDemuxer() override;

    // "OggS", structure version 0 and a header-type byte not above 7.
    static bool probe(const uint8_t* bytes, uint32_t length);

    bool open(InputStream* input, StreamDescriptions& streams) override;
    void close() override;
    bool seek(int64_t& position) override;
    void setStreamEnabled(uint32_t id, bool enabled) override;
    bool readPacket(uint32_t& id, Packet& packet) override;

    // Pages handed to libogg since open; lets tests bound the cost of a seek.
    uint64_t pagesRead() const { return pagesRead_; }

private:
    bool readMore(ogg_sync_state& sync);
    bool nextPage(ogg_sync_state& sync, ogg_page& page);
    bool nextPageOfSerial(ogg_sync_state& sync, ogg_page& page, uint32_t serial);
    int64_t pageEndOffset(const ogg_sync_state& sync);
    int32_t findStream(uint32_t serial) const;

    bool identifyStreams(StreamDescriptions& streams, ogg_page& page);
    bool readBosPacket(OggStream& stream, StreamDescription& description, ogg_page& page);
    bool collectHeaders(int32_t index, StreamDescriptions& streams, ogg_page& page);
    bool computeStartAndEnd(const StreamDescriptions& streams, uint32_t base);
    bool computeStart(const StreamDescriptions& streams, uint32_t base, ogg_sync_state& sync,
                      int64_t& start);
    // The latest end of any page with a granule position above 0; -1 when
    // there is none.
    bool computeEnd(ogg_sync_state& sync, int64_t size, int64_t& end);
    void failOpen(StreamDescriptions& streams, uint32_t base);
    void clearStreams();

    int64_t granuleToTime(const OggStream& stream, int64_t granule) const;
    // Where the sound or the picture of a page with this granule ends.
    int64_t endOfGranule(const OggStream& stream, int64_t granule) const;
    int64_t toStreamUnits(const OggStream& stream, int64_t time) const;
    void resetStreams(bool atStart);
    // Whether a BOS page of a stream repeats its identification header;
    // then its header packets are dropped once more.
    bool repeatsHeaders(OggStream& stream, ogg_page& page);
    // A page found by the seek search: its time, its granule (-1 for the
    // start) and the offset to resume reading at so that it is delivered.
    struct SeekPoint {
        int64_t time;
        int64_t granule;
        int64_t resumeOffset;
    };
    // The seek point for `target`: byte 0 for the start time, else bisection.
    bool findSeekPoint(ogg_sync_state& sync, const OggStream& stream, int64_t target, int64_t size,
                       SeekPoint& point);
    bool bisect(ogg_sync_state& sync, const OggStream& stream, int64_t target, int64_t size,
                SeekPoint& point, uint32_t& tries);
    bool scanBefore(ogg_sync_state& sync, const OggStream& stream, int64_t target,
                    SeekPoint& point);

    Allocator* allocator_;
    InputStream* input_ = nullptr;
    // Record i describes the open's description descriptionBase_ + i.
    GrowableArray<OggStream> streams_;
    uint32_t descriptionBase_ = 0;
    // Index of the stream whose page is being unpacked; -1 for none.
    int32_t current_ = -1;
    ogg_sync_state sync_;
    // Header packets are skipped while the stream's packets are numbered
    // from its beginning: after open and after a seek back to byte 0.
    bool skipHeaders_ = true;
    // File offset after the last header page.
    int64_t dataStart_ = 0;
    uint64_t pagesRead_ = 0;
};

} // namespace Veradin
