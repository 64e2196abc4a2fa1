#pragma once

#include <cstdint>

#include "demuxers/Demuxer.h"
#include "demuxers/matroska/EbmlReader.h"
#include "demuxers/matroska/MatroskaBlock.h"
#include "demuxers/matroska/MatroskaClusterReader.h"
#include "demuxers/matroska/MatroskaCues.h"
#include "demuxers/matroska/MatroskaTracks.h"
#include "memory/Allocator.h"

namespace Veradin {

// Reads Matroska files (and, through WebMDemuxer, WebM files): locates the
// top-level elements of the first segment, reads the segment information,
// tracks, tags and cue points, and delivers the frames of SimpleBlocks
// cluster by cluster. Seeks through the cue points. Used by one thread at a
// time (see Demuxer).
class MatroskaDemuxer : public Demuxer {
public:
    explicit MatroskaDemuxer(Allocator* allocator) : MatroskaDemuxer(allocator, "matroska") {}
    ~MatroskaDemuxer() override;

    // An EBML header of doc type "matroska" with a read version up to 4.
    static bool probe(const uint8_t* bytes, uint32_t length);

    // Accepts either doc type.
    bool open(InputStream* input, StreamDescriptions& streams) override;
    void close() override;
    // After a failure `position` is 0 and nothing is read until a seek
    // succeeds or another file is opened.
    bool seek(int64_t& position) override;
    void setStreamEnabled(uint32_t id, bool enabled) override;
    // One packet per frame of a laced block, the later ones timed on from
    // the first. Ends with false at damaged data, as at the end of the
    // clusters.
    bool readPacket(uint32_t& id, Packet& packet) override;

    // Timecode units in nanoseconds.
    uint64_t timecodeScale() const { return timecodeScale_; }
    const char* muxingApp() const { return muxingApp_; }
    const char* writingApp() const { return writingApp_; }
    const MatroskaCues& cues() const { return cues_; }

protected:
    MatroskaDemuxer(Allocator* allocator, const char* name);

private:
    // Bits of the seek index, in this order.
    enum IndexedElement : uint32_t {
        INDEX_INFO,
        INDEX_TRACKS,
        INDEX_CLUSTER,
        INDEX_TAGS,
        INDEX_CUES
    };
    static constexpr uint32_t kIndexed = 5;

    bool openSegment(EbmlReader& reader, StreamDescriptions& streams, uint32_t base);
    bool findSegment(EbmlReader& reader);
    bool buildSeekIndex(EbmlReader& reader);
    bool readSeekHead(EbmlReader& reader, uint64_t size);
    // Drops the SeekHead's entries that do not point at the element they
    // name, so that the segment is scanned for those.
    void checkSeekHead(EbmlReader& reader);
    // Whether the element at `position` (relative to the segment data) has
    // identifier `id`.
    bool holds(EbmlReader& reader, uint64_t position, uint32_t id);
    // Reads the Tags and Cues elements where the segment has them.
    bool readIndexedExtras(EbmlReader& reader, StreamDescriptions& streams, uint32_t base);
    // The last cluster starting at or before `target` (timecode units),
    // found by walking the clusters' headers; its position relative to the
    // segment data.
    uint64_t clusterBefore(EbmlReader& reader, uint64_t target);
    bool readSegmentInformation(EbmlReader& reader);
    bool seekToIndexed(IndexedElement element);
    // Gives video tracks with neither frame duration nor frame rate the
    // common rate nearest to what their first blocks' times show.
    void estimateFrameRates(EbmlReader& reader, StreamDescriptions& streams, uint32_t base);
    // For a file without Duration: the end time from the last cluster's
    // frames, or -1 where none can be found.
    void findEnd(EbmlReader& reader);
    // Reads the frames from the cluster at `position` (absolute) to the end
    // of the segment; true with the end time set when they all read.
    bool endFromCluster(EbmlReader& reader, uint64_t position);
    bool known(IndexedElement element) const { return (knownMask_ >> element & 1) != 0; }
    int64_t toNanoseconds(int64_t timecode) const;

    Allocator* allocator_;
    InputStream* input_ = nullptr;
    int64_t segmentStart_ = -1;
    int64_t segmentEnd_ = -1;
    // The segment runs to the end of the input (its size is unknown or
    // reaches past it), where a recording cut short ends inside its last
    // cluster.
    bool openEnded_ = false;
    // Its size reaches past the end of the input: the recording was cut
    // short, and what its Info says about its duration is not what is there.
    bool cut_ = false;
    // Positions relative to the segment data start.
    uint64_t index_[kIndexed] = {};
    uint32_t knownMask_ = 0;
    uint64_t timecodeScale_ = 1000000;
    double duration_ = 0;
    char muxingApp_[128] = {};
    char writingApp_[128] = {};
    MatroskaTracks tracks_;
    MatroskaClusterReader clusters_;
    MatroskaCues cues_;
    MatroskaBlock block_ = {};
    bool pendingBlock_ = false;
    bool endOfStream_ = true;
};

} // namespace Veradin
