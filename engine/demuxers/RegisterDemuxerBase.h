#pragma once

#include <cstdint>

#include "demuxers/Demuxer.h"
#include "memory/Allocator.h"

namespace Veradin {

// One registered demuxer. Each record appends itself to the tail of one
// global list when it is constructed, during library start-up; the list is
// only read afterwards. The registration order is the probing order.
class RegisterDemuxerBase {
public:
    explicit RegisterDemuxerBase(const char* name);
    virtual ~RegisterDemuxerBase() = default;
    RegisterDemuxerBase(const RegisterDemuxerBase&) = delete;
    RegisterDemuxerBase& operator=(const RegisterDemuxerBase&) = delete;

    // A new demuxer in memory from `allocator` (alignment 8); null when out
    // of memory. The caller destroys it with destroyDemuxer and the same
    // allocator.
    virtual Demuxer* create(Allocator* allocator) = 0;
    // Whether the first bytes of a file belong to this format.
    virtual bool probe(const uint8_t* bytes, uint32_t length) = 0;

    const char* name() const { return name_; }
    RegisterDemuxerBase* next() const { return next_; }

    // The first record of the list.
    static RegisterDemuxerBase* first();

private:
    const char* name_;
    RegisterDemuxerBase* next_ = nullptr;
};

} // namespace Veradin
