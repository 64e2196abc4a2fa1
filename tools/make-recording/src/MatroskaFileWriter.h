#pragma once

#include "EbmlWriter.h"
#include "OutputStream.h"

#include <cstdio>
#include <vector>

namespace MakeRecording {

struct MatroskaWriterOptions {
    bool webm = false;
    bool seekHead = true;
    bool unknownSegmentSize = false;
    bool liveClusters = false; // clusters of unknown size, as a live recorder writes them
    bool blockGroups = false;  // BlockGroup/Block in place of SimpleBlock
    int lacing = 0;            // audio frames per Xiph-laced block; 0 or 1 for none
    bool privateBeforeCodecId = false;
    bool cues = true;
    bool tags = true;
    bool duration = true;
    bool unsupportedTrack = false; // add a subtitle track, which carries no audio or video
    double durationSeconds = 0;
    std::vector<TagList> untargetedTags; // Tags without Targets
};

// Writes a Matroska or WebM file: EBML header, Segment with SeekHead, Info, Tracks, Tags,
// Clusters of blocks interleaved by time (a new cluster at each video keyframe, or every second
// without video), and Cues with one point per cluster. Positions are patched in at the end.
class MatroskaFileWriter {
public:
    MatroskaFileWriter(std::FILE* out, MatroskaWriterOptions options);

    void write(const std::vector<OutputStream*>& streams);

private:
    struct CuePoint {
        uint64_t time, track, clusterPosition, blockNumber;
    };

    void writeTracks(EbmlWriter& w, const std::vector<OutputStream*>& streams);
    void writeTags(EbmlWriter& w, const std::vector<OutputStream*>& streams);
    void writeBlock(EbmlWriter& w, uint64_t track, int16_t relative, bool keyframe,
                    const std::vector<const Bytes*>& frames, int64_t referenceMs);
    void put(const Bytes& b);
    uint64_t position() const;

    std::FILE* out_;
    MatroskaWriterOptions options_;
};

} // namespace MakeRecording
