#pragma once

#include <cstdint>

#include "demuxers/matroska/EbmlReader.h"
#include "demuxers/matroska/MatroskaBlock.h"
#include "memory/Allocator.h"

namespace Veradin {

// Reads the SimpleBlocks of a segment cluster by cluster into one block
// buffer that only grows (doubling from 131072 bytes).
class MatroskaClusterReader {
public:
    explicit MatroskaClusterReader(Allocator* allocator) : allocator_(allocator) {}
    ~MatroskaClusterReader();
    MatroskaClusterReader(const MatroskaClusterReader&) = delete;
    MatroskaClusterReader& operator=(const MatroskaClusterReader&) = delete;

    // Enters the Cluster at the reader's position, in a segment that ends
    // at `segmentEnd`, and stops before its first block. Clusters without
    // blocks are passed over. False at the end of the clusters (with
    // `endOfStream` set) or on damaged data.
    bool open(EbmlReader& reader, uint64_t segmentEnd, bool& endOfStream);
    // The next block, entering the following clusters as needed. False at
    // the end of the clusters (with `endOfStream` set) or on a block that
    // cannot be read: a BlockGroup, a laced or oversized block, damage.
    bool next(EbmlReader& reader, MatroskaBlock& block, bool& endOfStream);
    // Forgets the cluster and frees the block buffer.
    void reset();

    // Timecode units.
    uint64_t clusterTimecode() const { return clusterTimecode_; }

private:
    bool enter(EbmlReader& reader, bool& endOfStream);
    bool readSimpleBlock(EbmlReader& reader, uint64_t size, MatroskaBlock& block);

    Allocator* allocator_;
    uint64_t segmentEnd_ = 0;
    uint64_t clusterEnd_ = 0;
    uint64_t clusterTimecode_ = 0;
    uint8_t* buffer_ = nullptr;
    uint64_t capacity_ = 0;
};

} // namespace Veradin
