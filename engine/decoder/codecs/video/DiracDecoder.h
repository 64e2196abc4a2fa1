#pragma once

#include <cstdint>

#include "decoder/VideoDecoder.h"

struct AVCodecContext;
struct AVDiracSeqHeader;
struct AVFrame;
struct AVPacket;

namespace Veradin {

// Decodes Dirac (and its VC-2 subset) with libavcodec's decoder, which owns
// its memory and keeps its own copy of every packet it is given. The stream's
// first header is the sequence header that opens the first access unit.
class DiracDecoder final : public VideoDecoder {
public:
    // The library allocates for itself; the allocator is not kept.
    explicit DiracDecoder(Allocator&) : VideoDecoder("dirac") {}
    ~DiracDecoder() override;

    bool open(const StreamDescription& description) override;
    void close() override;
    bool decode(Packet& packet, Frame& frame, bool& full) override;
    bool setPosition(int64_t position) override;

private:
    bool pushHeader(const StreamDescription& description);
    bool checkFormat(const StreamDescription& description) const;
    // Writes the next decoded picture, if the library has one.
    void fetchPicture(Packet& packet, Frame& frame, bool& full);
    void release();

    AVCodecContext* context_ = nullptr;
    AVPacket* input_ = nullptr;
    AVFrame* picture_ = nullptr;
    // The sequence header's video format, kept until close().
    AVDiracSeqHeader* format_ = nullptr;
    int64_t counter_ = -1;
};

} // namespace Veradin
