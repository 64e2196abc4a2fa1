/*
 * Declares the libtheora bare decoder. Its header state is held in value members, and its setup
 * and context are pointers the destructor frees.
 */
#pragma once

#include <theora/theoradec.h>

#include "BareDecoder.h"

namespace VeradinBench {

// libtheora: each packet decoded and its picture fetched.
class BareTheoraDecoder : public BareDecoder {
public:
    ~BareTheoraDecoder() override;
    bool open(const Veradin::StreamDescription& description) override;
    uint64_t decode(const uint8_t* data, uint32_t size) override;

private:
    th_info info_{};
    th_comment comment_{};
    th_setup_info* setup_ = nullptr;
    th_dec_ctx* context_ = nullptr;
    // True once info_ and comment_ are initialised. It guards their clearing.
    bool infoReady_ = false;
};

} // namespace VeradinBench
