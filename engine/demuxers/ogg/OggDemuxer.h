#pragma once

#include <cstdint>
#include <ogg/ogg.h>

#include "demuxers/Demuxer.h"
#include "demuxers/ogg/OggChain.h"
#include "demuxers/ogg/OggStream.h"
#include "memory/Allocator.h"
#include "memory/GrowableArray.h"

namespace Veradin {

// Reads Ogg files with any number of multiplexed logical streams: identifies
// them from their first packets, collects their header packets, works out
// the start and end time, delivers packets with timestamps from granule
// positions and seeks by bisection. A chained file plays link after link
// while each continues the first link's streams (codec, rate and channels,
// or picture size): their times follow on, and each link's header packets
// go to the decoder first. Used by one thread at a time (see Demuxer).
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
    uint32_t linkCount() const override;
    bool link(uint32_t index, ChainLink& link) const override;

    // Pages handed to libogg since open; lets tests bound the cost of a seek.
    uint64_t pagesRead() const { return pagesRead_; }

private:
    bool readMore(ogg_sync_state& sync);
    bool nextPage(ogg_sync_state& sync, ogg_page& page);
    bool nextPageOfSerial(ogg_sync_state& sync, ogg_page& page, uint32_t serial);
    int64_t pageEndOffset(const ogg_sync_state& sync);
    int32_t findStream(uint32_t serial) const;
    // The stream whose pages in the link being read have this serial.
    int32_t findPageStream(uint32_t serial) const;

    bool identifyStreams(StreamDescriptions& streams, ogg_page& page);
    bool readBosPacket(OggStream& stream, StreamDescription& description, ogg_page& page);
    bool collectHeaders(int32_t index, StreamDescriptions& streams, ogg_page& page);
    bool computeStartAndEnd(const StreamDescriptions& streams, uint32_t base);
    // Reads a file whose end holds pages of other streams for its links.
    bool scanChain(const StreamDescriptions& streams, uint32_t base);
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
    // A BOS page after data: the next link begins. False when it does not
    // continue the streams (or is unknown): the recording ends there.
    bool beginNextLink(ogg_page& page);
    // Reads the streams' pages of link `index` from here on; with
    // `fromItsStart` their times run from the link's start.
    void enterLink(uint32_t index, bool fromItsStart);
    // The next link's headers for a stream that waits for them.
    bool takeLinkHeaders(uint32_t& id, Packet& packet);
    // A page found by the seek search: its time, its granule (-1 for the
    // start) and the offset to resume reading at so that it is delivered.
    struct SeekPoint {
        int64_t time;
        int64_t granule;
        int64_t resumeOffset;
    };
    // What a seek searches: a time span and its bytes (the whole file, or
    // the link it falls in).
    struct SeekRange {
        int64_t start;
        int64_t end;
        int64_t dataStart;
        int64_t byteEnd;
    };
    // The seek point for `target`: byte 0 for the start time, else bisection.
    bool findSeekPoint(ogg_sync_state& sync, const OggStream& stream, int64_t target,
                       SeekPoint& point);
    bool bisect(ogg_sync_state& sync, const OggStream& stream, int64_t target, SeekPoint& point,
                uint32_t& tries);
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
    // Serial numbers of the first link's streams that are not read; pages
    // of other serials at the end tell a chained file.
    GrowableArray<uint32_t> ignored_;
    bool foreignAtEnd_ = false;
    OggChain chain_;
    // The link being read; inside its BOS pages; past the last playing one.
    uint32_t link_ = 0;
    bool linkStarting_ = false;
    bool chainEnded_ = false;
    // Stream records (the first 32) whose link headers go out next.
    uint32_t headerQueue_ = 0;
    uint8_t* lacedHeaders_ = nullptr;
    uint64_t lacedCapacity_ = 0;
    SeekRange range_{};
};

} // namespace Veradin
