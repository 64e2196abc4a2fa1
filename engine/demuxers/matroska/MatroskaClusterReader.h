#pragma once

#include <cstdint>

#include "demuxers/matroska/EbmlReader.h"
#include "demuxers/matroska/MatroskaBlock.h"
#include "memory/Allocator.h"

namespace Veradin {

// Reads the blocks of a segment cluster by cluster (SimpleBlocks, and the
// Block of each BlockGroup with its other elements ignored) into one block
// buffer that only grows (doubling from 131072 bytes), and splits laced
// blocks (Xiph, EBML and fixed-size lacing) into their frames.
class MatroskaClusterReader {
public:
    explicit MatroskaClusterReader(Allocator* allocator) : allocator_(allocator) {}
    ~MatroskaClusterReader();
    MatroskaClusterReader(const MatroskaClusterReader&) = delete;
    MatroskaClusterReader& operator=(const MatroskaClusterReader&) = delete;

    // Enters the Cluster at the reader's position, in a segment that ends
    // at `segmentEnd`, and stops before its first block. Clusters without
    // blocks are passed over. False at the end of the clusters (with
    // `endOfStream` set) or on damaged data. An `openEnded` segment runs to
    // the end of the input, where a recording cut short ends inside a
    // cluster or a block: the clusters end there.
    bool open(EbmlReader& reader, uint64_t segmentEnd, bool openEnded, bool& endOfStream);
    // The next frame, entering the following clusters as needed. False at
    // the end of the clusters (with `endOfStream` set) or on a block that
    // cannot be read: oversized, lace sizes that do not add up, damage.
    bool next(EbmlReader& reader, MatroskaBlock& block, bool& endOfStream);
    // Forgets the cluster and frees the block buffer.
    void reset();

    // Timecode units.
    uint64_t clusterTimecode() const { return clusterTimecode_; }

private:
    bool enter(EbmlReader& reader, bool& endOfStream);
    // Reads an element header before `limit`. Where the limit is the end of
    // an open-ended segment, an element cut off there comes back with
    // unknown size.
    bool readHeader(EbmlReader& reader, uint64_t limit, uint32_t& id, uint64_t& size) const;
    // Whether reading stopped at the end of an open-ended segment.
    bool atCut(EbmlReader& reader) const;
    // Reads a block's payload and splits it into laces. Only a SimpleBlock's
    // flags tell a keyframe; a BlockGroup tells it by having no reference.
    bool readBlock(EbmlReader& reader, uint64_t size, bool simple);
    bool readBlockGroup(EbmlReader& reader, uint64_t size);
    bool splitLaces(uint32_t lacing, uint64_t at, uint64_t size);
    // The next lace of the block read last, into `block`.
    void takeLace(MatroskaBlock& block);

    Allocator* allocator_;
    uint64_t segmentEnd_ = 0;
    bool openEnded_ = false;
    uint64_t clusterEnd_ = 0;
    uint64_t clusterTimecode_ = 0;
    uint8_t* buffer_ = nullptr;
    uint64_t capacity_ = 0;
    // The block read last: its header fields and its frames.
    static constexpr uint32_t kMaxLaces = 256;
    MatroskaBlock current_ = {};
    uint32_t laceSizes_[kMaxLaces] = {};
    uint32_t laceCount_ = 0;
    uint32_t laceNext_ = 0;
    uint64_t laceOffset_ = 0;
};

} // namespace Veradin
