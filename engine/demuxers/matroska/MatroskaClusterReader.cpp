/*
 * Walks the clusters of a Matroska segment and turns each SimpleBlock or BlockGroup into frames.
 * open and enter read a cluster's Timecode and stop with the stream at its first block. next reads
 * block after block, entering the following cluster when the current one ends, and hands out one
 * lace per call from the block read last. readBlock copies the whole block payload into a buffer,
 * decodes the track, relative timecode and flags, and splitLaces fills laceSizes_ so that takeLace
 * can step laceOffset_ through the buffer. In an open-ended segment, headers read against the
 * segment end may come back with unknown size, and atCut tells a stop at the cut apart from
 * damage.
 */
#include "demuxers/matroska/MatroskaClusterReader.h"
#include "demuxers/matroska/MatroskaIds.h"

namespace Veradin {

namespace {

using namespace MatroskaId;

// First allocation of the block buffer; from here it doubles until a block fits.
constexpr uint64_t kFirstCapacity = 131072;
// Blocks of this size or more are refused, which keeps every lace size within the uint32_t entries
// of laceSizes_.
constexpr uint64_t kMaxBlockSize = 2147483648u;
// Bits 1 and 2 of the flags byte. Shifted right by one they give the lacing kind 0 to 3; 3 falls
// into the EBML branch of splitLaces.
constexpr uint8_t kLacing = 0x06;
constexpr uint32_t kNoLacing = 0;
constexpr uint32_t kXiphLacing = 1;
constexpr uint32_t kFixedLacing = 2;
// The flags' high bit marks a SimpleBlock keyframe.
constexpr uint8_t kKeyframe = 0x80;

} // namespace

MatroskaClusterReader::~MatroskaClusterReader() {
    allocator_->deallocate(buffer_);
}

// openEnded_ is left as it is; open sets it again before any further reading.
void MatroskaClusterReader::reset() {
    allocator_->deallocate(buffer_);
    buffer_ = nullptr;
    capacity_ = 0;
    segmentEnd_ = clusterEnd_ = clusterTimecode_ = 0;
    laceCount_ = laceNext_ = 0;
}

bool MatroskaClusterReader::open(EbmlReader& reader, uint64_t segmentEnd, bool openEnded,
                                 bool& endOfStream) {
    // The lace state is cleared so that next does not hand out frames of a block read at an
    // earlier position.
    segmentEnd_ = segmentEnd;
    openEnded_ = openEnded;
    clusterTimecode_ = 0;
    laceCount_ = laceNext_ = 0;
    return enter(reader, endOfStream);
}

bool MatroskaClusterReader::readHeader(EbmlReader& reader, uint64_t limit, uint32_t& id,
                                       uint64_t& size) const {
    // A cut-off size is tolerated only when reading against the end of an open-ended segment;
    // inside a cluster of known size the strict check applies.
    return openEnded_ && limit == segmentEnd_ ? reader.readElementHeaderUpTo(limit, id, size)
                                              : reader.readElementHeader(limit, id, size);
}

bool MatroskaClusterReader::atCut(EbmlReader& reader) const {
    const int64_t position = reader.input()->tell();
    // A failure counts as end of stream only when the stream has reached the end of an open-ended
    // segment.
    return openEnded_ && position >= 0 && static_cast<uint64_t>(position) >= segmentEnd_;
}

bool MatroskaClusterReader::enter(EbmlReader& reader, bool& endOfStream) {
    InputStream* input = reader.input();
    for (;;) {
        // Each pass of the outer loop reads one Cluster header; a cluster without blocks is
        // passed, and the loop goes on to the next.
        const int64_t start = input->tell();
        if (start < 0) {
            return false;
        }
        // Reaching the segment end is the normal end of the clusters.
        if (static_cast<uint64_t>(start) >= segmentEnd_) {
            endOfStream = true;
            return false;
        }
        uint32_t id;
        uint64_t size;
        if (!readHeader(reader, segmentEnd_, id, size)) {
            endOfStream = atCut(reader);
            return false;
        }
        // Any other element at cluster level ends the clusters.
        if (id != kCluster) {
            endOfStream = true;
            return false;
        }
        const int64_t data = input->tell();
        if (data < 0) {
            return false;
        }
        // A cluster of unknown size is bounded by the segment end until another Cluster header is
        // met.
        clusterEnd_ = size == kEbmlUnknownSize ? segmentEnd_ : static_cast<uint64_t>(data) + size;
        bool timecodeRead = false;
        for (;;) {
            const int64_t child = input->tell();
            if (child < 0) {
                return false;
            }
            if (static_cast<uint64_t>(child) >= clusterEnd_) {
                break;
            }
            uint32_t childId;
            uint64_t childSize;
            if (!readHeader(reader, clusterEnd_, childId, childSize)) {
                endOfStream = atCut(reader);
                return false;
            }
            if (childId == kSimpleBlock || childId == kBlockGroup) {
                // Returns with the stream back at the block's header so that next reads it. A
                // block met before any Timecode fails, because its times would have no base.
                return timecodeRead && input->seek(static_cast<uint64_t>(child));
            }
            if (childId == kCluster) {
                // Only a cluster of unknown size runs into the next one.
                if (!input->seek(static_cast<uint64_t>(child))) {
                    return false;
                }
                // Leaving the inner loop with the stream at that header makes the outer loop read
                // it as the next cluster.
                break;
            }
            if (childId == kTimecode) {
                // The Timecode is kept whole as uint64_t; readBlock clamps it to int64_t.
                if (!reader.readUnsigned(childSize, clusterTimecode_)) {
                    endOfStream = atCut(reader);
                    return false;
                }
                timecodeRead = true;
            } else if (childSize == kEbmlUnknownSize || !input->skip(childSize)) {
                return false;
            }
        }
    }
}

bool MatroskaClusterReader::next(EbmlReader& reader, MatroskaBlock& block, bool& endOfStream) {
    // Frames left from a laced block are handed out before any more input is read.
    if (laceNext_ < laceCount_) {
        takeLace(block);
        return true;
    }
    InputStream* input = reader.input();
    for (;;) {
        const int64_t position = input->tell();
        if (position < 0) {
            return false;
        }
        // enter moves past the finished cluster and reads the next one's Timecode; it returns true
        // only with the stream at a block.
        if (static_cast<uint64_t>(position) >= clusterEnd_ && !enter(reader, endOfStream)) {
            return false;
        }
        const int64_t start = input->tell();
        uint32_t id;
        uint64_t size;
        if (start < 0 || !readHeader(reader, clusterEnd_, id, size)) {
            endOfStream = atCut(reader);
            return false;
        }
        if (id == kSimpleBlock || id == kBlockGroup) {
            if (size == kEbmlUnknownSize) {
                // Only a block cut off by the end of the input has no size.
                endOfStream = openEnded_ && clusterEnd_ == segmentEnd_;
                return false;
            }
            if (!(id == kSimpleBlock ? readBlock(reader, size, true)
                                     : readBlockGroup(reader, size))) {
                return false;
            }
            // A BlockGroup without a Block holds no frame.
            if (laceCount_ == 0) {
                // Loops on to the next element, since a BlockGroup without a Block leaves
                // laceCount_ at 0.
                continue;
            }
            takeLace(block);
            return true;
        }
        if (id == kCluster) {
            if (!input->seek(static_cast<uint64_t>(start))) {
                return false;
            }
            // A Cluster header inside a cluster of unknown size ends that cluster. Setting
            // clusterEnd_ to its start makes the next pass call enter, which reads it as a new
            // cluster.
            clusterEnd_ = static_cast<uint64_t>(start);
            continue;
        }
        // Any other element where a block is expected ends the frames.
        endOfStream = true;
        return false;
    }
}

bool MatroskaClusterReader::readBlockGroup(EbmlReader& reader, uint64_t size) {
    InputStream* input = reader.input();
    const int64_t start = input->tell();
    if (start < 0) {
        return false;
    }
    // end is absolute, and every child header is checked against it.
    const uint64_t end = static_cast<uint64_t>(start) + size;
    bool blockRead = false;
    bool referenced = false;
    int64_t discardPadding = 0;
    for (;;) {
        const int64_t position = input->tell();
        if (position < 0) {
            return false;
        }
        if (static_cast<uint64_t>(position) >= end) {
            break;
        }
        uint32_t id;
        uint64_t childSize;
        if (!reader.readElementHeader(end, id, childSize) || childSize == kEbmlUnknownSize) {
            return false;
        }
        // Only the first Block is read; a second one falls through to the skip below.
        if (id == kBlock && !blockRead) {
            if (!readBlock(reader, childSize, false)) {
                return false;
            }
            blockRead = true;
            // readBlock consumes exactly the child's payload, so the loop goes on at the next
            // child.
            continue;
        }
        if (id == kDiscardPadding) {
            uint64_t value = 0;
            if (!reader.readUnsigned(childSize, value)) {
                return false;
            }
            // A signed integer of childSize bytes.
            const uint32_t unused = 64 - 8 * static_cast<uint32_t>(childSize);
            // Sign-extends by moving the value's top byte to bit 63 and shifting back
            // arithmetically: 2 bytes 0xFF38 shifted left by 48 and back give -200.
            discardPadding = unused == 0 ? static_cast<int64_t>(value)
                                         : static_cast<int64_t>(value << unused) >> unused;
            continue;
        }
        // A block that refers to another is no keyframe.
        referenced = referenced || id == kReferenceBlock;
        if (!input->skip(childSize)) {
            return false;
        }
    }
    if (!blockRead) {
        // A group without a Block yields no frame, and next passes over it.
        laceCount_ = laceNext_ = 0;
        return true;
    }
    // Overwrites what readBlock set, since it gives no keyframe for a Block.
    current_.keyframe = !referenced;
    // Negative padding is dropped; only positive padding reaches the frame.
    current_.discardPadding = discardPadding > 0 ? discardPadding : 0;
    return true;
}

bool MatroskaClusterReader::readBlock(EbmlReader& reader, uint64_t size, bool simple) {
    // Cleared first so that a failed read leaves no stale laces for next to hand out.
    laceCount_ = laceNext_ = 0;
    if (size >= kMaxBlockSize) {
        return false;
    }
    // A buffer with capacity_ 0 starts from 131072 bytes: a 300000-byte block makes it 262144 and
    // then 524288.
    if (buffer_ == nullptr || size > capacity_) {
        uint64_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_;
        while (capacity < size) {
            capacity *= 2;
        }
        // The old contents need not survive, so the buffer is freed before the new one is
        // allocated.
        allocator_->deallocate(buffer_);
        buffer_ = static_cast<uint8_t*>(allocator_->allocate(capacity, 16));
        // On failure capacity_ goes back to 0, so the next block starts again from kFirstCapacity.
        capacity_ = buffer_ == nullptr ? 0 : capacity;
        if (buffer_ == nullptr) {
            return false;
        }
    }
    if (reader.input()->read(buffer_, size) != static_cast<int64_t>(size)) {
        return false;
    }
    // Track number (a variable-length integer), relative timecode, flags.
    uint32_t length = 0;
    // Counts the leading zero bits of the first byte to get the track number's length; a zero byte
    // drives length to 9 after the increment, and it fails below.
    while (length < 8 && size > 0 && (buffer_[0] & (0x80u >> length)) == 0) {
        ++length;
    }
    ++length;
    // The block must hold the track number, two bytes of relative timecode and one byte of flags.
    if (size == 0 || length > 8 || size < length + 3) {
        return false;
    }
    uint64_t track = buffer_[0] & (0xFFu >> length);
    for (uint32_t i = 1; i < length; ++i) {
        track = track << 8 | buffer_[i];
    }
    const uint8_t flags = buffer_[length + 2];
    if (track > UINT32_MAX) {
        return false;
    }
    // The relative timecode is a signed 16-bit big-endian value: bytes 0xFF 0xF6 give -10.
    const auto relative = static_cast<int16_t>(buffer_[length] << 8 | buffer_[length + 1]);
    // Saturates: a cluster timecode above INT64_MAX, or a sum that overflows, gives INT64_MAX.
    const int64_t cluster =
        clusterTimecode_ > INT64_MAX ? INT64_MAX : static_cast<int64_t>(clusterTimecode_);
    int64_t timecode;
    if (__builtin_add_overflow(cluster, relative, &timecode)) {
        timecode = INT64_MAX;
    }
    current_.timecode = timecode;
    current_.track = static_cast<uint32_t>(track);
    // For a Block inside a BlockGroup, readBlockGroup sets the keyframe flag afterwards.
    current_.keyframe = simple && (flags & kKeyframe) != 0;
    current_.discardPadding = 0;
    // The lace data starts after the two timecode bytes and the flags byte that follow the track
    // number.
    return splitLaces((flags & kLacing) >> 1, length + 3, size);
}

namespace {

// An EBML variable-length integer of up to 8 bytes at `data[at]`, before
// `end`; its length into `length`.
bool readLaceNumber(const uint8_t* data, uint64_t& at, uint64_t end, uint64_t& value,
                    uint32_t& length) {
    // A zero first byte has no marker bit within 8 bits, so it fails.
    if (at >= end || data[at] == 0) {
        return false;
    }
    length = 1;
    // Always ends within 8 steps, because data[at] is nonzero.
    while ((data[at] & (0x80u >> (length - 1))) == 0) {
        ++length;
    }
    // The whole number must lie before end.
    if (end - at < length) {
        return false;
    }
    value = data[at] & (0xFFu >> length);
    for (uint32_t i = 1; i < length; ++i) {
        value = value << 8 | data[at + i];
    }
    at += length;
    return true;
}

} // namespace

bool MatroskaClusterReader::splitLaces(uint32_t lacing, uint64_t at, uint64_t size) {
    if (lacing == kNoLacing) {
        // A single frame spanning the rest of the payload.
        laceSizes_[0] = static_cast<uint32_t>(size - at);
        laceCount_ = 1;
        laceOffset_ = at;
        return true;
    }
    if (at >= size) {
        return false;
    }
    // The count byte stores the count minus 1, so bytes 0 to 255 give 1 to 256 frames, which fits
    // kMaxLaces.
    const uint32_t count = buffer_[at++] + 1u;
    uint64_t laced = 0;
    if (lacing == kFixedLacing) {
        // Fixed lacing splits evenly: 900 bytes over 3 frames gives 300 each, while 901 bytes
        // fails.
        if ((size - at) % count != 0) {
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            laceSizes_[i] = static_cast<uint32_t>((size - at) / count);
        }
        laced = size - at;
    } else if (lacing == kXiphLacing) {
        // In Xiph lacing, each of the first count - 1 sizes is a run of 255 bytes ended by a
        // smaller byte, so 255 255 10 gives 520. The last size is whatever remains.
        for (uint32_t i = 0; i + 1 < count; ++i) {
            uint64_t lace = 0;
            uint8_t byte;
            do {
                if (at >= size) {
                    return false;
                }
                byte = buffer_[at++];
                lace += byte;
            } while (byte == 255);
            laceSizes_[i] = static_cast<uint32_t>(lace);
            laced += lace;
        }
    } else {
        // EBML lacing: the first size, then signed differences to the one
        // before.
        uint64_t value = 0;
        uint32_t length = 0;
        int64_t lace = 0;
        for (uint32_t i = 0; i + 1 < count; ++i) {
            if (!readLaceNumber(buffer_, at, size, value, length)) {
                return false;
            }
            if (i == 0) {
                lace = static_cast<int64_t>(value);
            } else {
                // Differences are stored with a bias of 2^(7n-1) - 1 for an n-byte number. One
                // byte has bias 63, so a value of 60 means -3: after a size of 500 the next is
                // 497.
                const int64_t bias = (int64_t{1} << (7 * length - 1)) - 1;
                lace += static_cast<int64_t>(value) - bias;
            }
            // Every running size must stay between 0 and the block size.
            if (lace < 0 || lace > static_cast<int64_t>(size)) {
                return false;
            }
            laceSizes_[i] = static_cast<uint32_t>(lace);
            laced += static_cast<uint64_t>(lace);
        }
    }
    if (lacing != kFixedLacing) {
        // The listed sizes must fit in what remains, and the last frame takes the rest: 1000 bytes
        // after the sizes, with 300 and 400 listed, leave 300.
        if (laced > size - at) {
            return false;
        }
        laceSizes_[count - 1] = static_cast<uint32_t>(size - at - laced);
    }
    laceCount_ = count;
    laceOffset_ = at;
    return true;
}

void MatroskaClusterReader::takeLace(MatroskaBlock& block) {
    // Copies the block's shared fields, then sets the fields that belong to each frame.
    block = current_;
    block.lace = laceNext_;
    // Only the last frame keeps the DiscardPadding.
    if (laceNext_ + 1 != laceCount_) {
        block.discardPadding = 0;
    }
    block.data = buffer_ + laceOffset_;
    block.size = laceSizes_[laceNext_];
    // Frames lie back to back, so the offset advances to the next frame's start.
    laceOffset_ += laceSizes_[laceNext_];
    ++laceNext_;
}

} // namespace Veradin
