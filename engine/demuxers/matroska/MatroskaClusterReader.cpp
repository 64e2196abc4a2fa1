#include "demuxers/matroska/MatroskaClusterReader.h"

namespace Veradin {

namespace {

constexpr uint32_t kCluster = 0x1F43B675;
constexpr uint32_t kTimecode = 0xE7;
constexpr uint32_t kSimpleBlock = 0xA3;
constexpr uint32_t kBlockGroup = 0xA0;

constexpr uint64_t kFirstCapacity = 131072;
constexpr uint64_t kMaxBlockSize = 2147483648u;
constexpr uint8_t kLacing = 0x06;
constexpr uint8_t kKeyframe = 0x80;

} // namespace

MatroskaClusterReader::~MatroskaClusterReader() {
    allocator_->deallocate(buffer_);
}

void MatroskaClusterReader::reset() {
    allocator_->deallocate(buffer_);
    buffer_ = nullptr;
    capacity_ = 0;
    segmentEnd_ = clusterEnd_ = clusterTimecode_ = 0;
}

bool MatroskaClusterReader::open(EbmlReader& reader, uint64_t segmentEnd, bool& endOfStream) {
    segmentEnd_ = segmentEnd;
    clusterTimecode_ = 0;
    return enter(reader, endOfStream);
}

bool MatroskaClusterReader::enter(EbmlReader& reader, bool& endOfStream) {
    InputStream* input = reader.input();
    for (;;) {
        const int64_t start = input->tell();
        if (start < 0) {
            return false;
        }
        if (static_cast<uint64_t>(start) >= segmentEnd_) {
            endOfStream = true;
            return false;
        }
        uint32_t id;
        uint64_t size;
        if (!reader.readElementHeader(segmentEnd_, id, size)) {
            return false;
        }
        if (id != kCluster) {
            endOfStream = true;
            return false;
        }
        const int64_t data = input->tell();
        if (data < 0) {
            return false;
        }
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
            if (!reader.readElementHeader(clusterEnd_, childId, childSize)) {
                return false;
            }
            if (childId == kSimpleBlock || childId == kBlockGroup) {
                return timecodeRead && input->seek(static_cast<uint64_t>(child));
            }
            if (childId == kCluster) {
                // Only a cluster of unknown size runs into the next one.
                if (!input->seek(static_cast<uint64_t>(child))) {
                    return false;
                }
                break;
            }
            if (childId == kTimecode) {
                if (!reader.readUnsigned(childSize, clusterTimecode_)) {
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
    InputStream* input = reader.input();
    for (;;) {
        const int64_t position = input->tell();
        if (position < 0) {
            return false;
        }
        if (static_cast<uint64_t>(position) >= clusterEnd_ && !enter(reader, endOfStream)) {
            return false;
        }
        const int64_t start = input->tell();
        uint32_t id;
        uint64_t size;
        if (start < 0 || !reader.readElementHeader(clusterEnd_, id, size)) {
            return false;
        }
        if (id == kSimpleBlock) {
            return readSimpleBlock(reader, size, block);
        }
        if (id == kCluster) {
            if (!input->seek(static_cast<uint64_t>(start))) {
                return false;
            }
            clusterEnd_ = static_cast<uint64_t>(start);
            continue;
        }
        if (id != kBlockGroup) {
            endOfStream = true;
        }
        return false;
    }
}

bool MatroskaClusterReader::readSimpleBlock(EbmlReader& reader, uint64_t size,
                                            MatroskaBlock& block) {
    if (size >= kMaxBlockSize) {
        return false;
    }
    if (buffer_ == nullptr || size > capacity_) {
        uint64_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_;
        while (capacity < size) {
            capacity *= 2;
        }
        allocator_->deallocate(buffer_);
        buffer_ = static_cast<uint8_t*>(allocator_->allocate(capacity, 16));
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
    while (length < 8 && size > 0 && (buffer_[0] & (0x80u >> length)) == 0) {
        ++length;
    }
    ++length;
    if (size == 0 || length > 8 || size < length + 3) {
        return false;
    }
    uint64_t track = buffer_[0] & (0xFFu >> length);
    for (uint32_t i = 1; i < length; ++i) {
        track = track << 8 | buffer_[i];
    }
    const uint8_t flags = buffer_[length + 2];
    if (track > UINT32_MAX || (flags & kLacing) != 0) {
        return false;
    }
    const auto relative = static_cast<int16_t>(buffer_[length] << 8 | buffer_[length + 1]);
    const int64_t cluster =
        clusterTimecode_ > INT64_MAX ? INT64_MAX : static_cast<int64_t>(clusterTimecode_);
    int64_t timecode;
    if (__builtin_add_overflow(cluster, relative, &timecode)) {
        timecode = INT64_MAX;
    }
    block.timecode = timecode;
    block.track = static_cast<uint32_t>(track);
    block.data = buffer_ + length + 3;
    block.size = static_cast<uint32_t>(size - length - 3);
    block.keyframe = (flags & kKeyframe) != 0;
    return true;
}

} // namespace Veradin
