#pragma once

#include "demuxers/RegisterDemuxerBase.h"

namespace Veradin {

// Registers demuxer class T, which provides a constructor taking the
// allocator and a static probe(bytes, length).
template <class T> class RegisterDemuxer final : public RegisterDemuxerBase {
public:
    explicit RegisterDemuxer(const char* name) : RegisterDemuxerBase(name) {}

    Demuxer* create(Allocator* allocator) override {
        return createObject<T>(*allocator, allocator);
    }
    bool probe(const uint8_t* bytes, uint32_t length) override { return T::probe(bytes, length); }
};

} // namespace Veradin
