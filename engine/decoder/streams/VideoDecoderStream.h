#pragma once

#include <cstdint>

#include "decoder/VideoDecoder.h"
#include "decoder/streams/PooledDecoderStream.h"
#include "memory/FrameCache.h"

namespace Veradin {

// The decoder stream of the selected video stream: pictures stamped with
// their start time, decoding from a key frame after every discontinuity.
class VideoDecoderStream final : public PooledDecoderStream<VideoDecoder, Frame> {
public:
    // The pool is the session's and must outlive the stream.
    VideoDecoderStream(Allocator* allocator, FrameCache* cache);
    ~VideoDecoderStream() override;

    // Playback thread: takeDecoded() for pictures.
    Frame* takeFrame(int64_t& timestamp) { return takeDecoded(timestamp); }

protected:
    bool openDecoder() override;
    void flush() override;
    void decodePacket(Packet& packet) override;
    // Every picture is handed out as its packet decodes.
    void finishStream() override {}

private:
    static constexpr const char* kVideoModule = "Decoder video stream";
    // Calls that neither consume the packet nor give a picture before an
    // adapter is taken to be stuck on it.
    static constexpr uint32_t kMaxIdleCalls = 16;

    bool keyframeSynced_ = false;
};

} // namespace Veradin
