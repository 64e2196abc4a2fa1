#pragma once

#include <cstdint>

#include "decoder/AudioDecoder.h"
#include "decoder/VideoDecoder.h"
#include "memory/Allocator.h"

namespace Veradin {

// Creates the adapter registered first for `codec` in the list of Base
// (AudioDecoder or VideoDecoder), in memory from `allocator`. Null when no
// adapter of that list decodes the codec or the allocator has no memory.
// Thread-safe: the lists are read-only.
template <class Base> Base* createDecoder(uint32_t codec, Allocator& allocator);

// Destroys an adapter from createDecoder() and gives its memory back to the
// allocator it came from.
template <class Base> void destroyDecoder(Base* decoder, Allocator& allocator) {
    if (decoder != nullptr) {
        decoder->~Base();
        allocator.deallocate(decoder);
    }
}

} // namespace Veradin
