#pragma once

#include <cstdint>

#include "demuxers/CodecId.h"
#include "memory/Allocator.h"

namespace Veradin {

// One entry of the decoder list of Base (AudioDecoder or VideoDecoder).
// Constructing a record appends it at the tail of its list; all records are
// static objects of the registry, so the lists are complete before any
// engine call and only read afterwards.
template <class Base> class RegisterDecoderBase {
public:
    RegisterDecoderBase(const char* name, CodecId codec) : next(nullptr), name(name), codec(codec) {
        if (tail_ == nullptr) {
            head_ = this;
        } else {
            tail_->next = this;
        }
        tail_ = this;
    }
    RegisterDecoderBase(const RegisterDecoderBase&) = delete;
    RegisterDecoderBase& operator=(const RegisterDecoderBase&) = delete;

    // Builds the adapter in memory from `allocator` (alignment 8); null when
    // the allocator has none. The caller destroys it with destroyDecoder().
    virtual Base* create(Allocator& allocator) const = 0;

    static const RegisterDecoderBase* head() { return head_; }

    RegisterDecoderBase* next;
    // The codec's display name.
    const char* name;
    CodecId codec;

protected:
    ~RegisterDecoderBase() = default;

private:
    static inline RegisterDecoderBase* head_ = nullptr;
    static inline RegisterDecoderBase* tail_ = nullptr;
};

} // namespace Veradin
