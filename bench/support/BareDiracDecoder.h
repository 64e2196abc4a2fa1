#pragma once

#include "BareDecoder.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace VeradinBench {

// libavcodec's Dirac decoder on one thread, as the engine's adapter runs it.
class BareDiracDecoder : public BareDecoder {
public:
    ~BareDiracDecoder() override;
    bool open(const Veradin::StreamDescription& description) override;
    uint64_t decode(const uint8_t* data, uint32_t size) override;

private:
    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
};

} // namespace VeradinBench
