#pragma once

#include "decoder/RegisterDecoderBase.h"

namespace Veradin {

// The registration record of the adapter class Decoder, derived from Base.
template <class Base, class Decoder>
class RegisterDecoder final : public RegisterDecoderBase<Base> {
public:
    using RegisterDecoderBase<Base>::RegisterDecoderBase;

    Base* create(Allocator& allocator) const override {
        void* memory = allocator.allocate(sizeof(Decoder), 8);
        if (memory == nullptr) {
            return nullptr;
        }
        return new (memory) Decoder(allocator);
    }
};

} // namespace Veradin
