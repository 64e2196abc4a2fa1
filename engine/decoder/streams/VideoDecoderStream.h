#pragma once

#include <cstdint>

#include "decoder/VideoDecoder.h"
#include "decoder/streams/DecodedQueue.h"
#include "decoder/streams/DecoderStream.h"
#include "memory/FrameCache.h"

namespace Veradin {

// The decoder stream of the selected video stream: pictures stamped with
// their start time, decoding from a key frame after every discontinuity.
class VideoDecoderStream final : public DecoderStream {
public:
    // The pool is the session's and must outlive the stream.
    VideoDecoderStream(Allocator* allocator, FrameCache* cache);
    ~VideoDecoderStream() override;

    // Playback thread: the earliest decoded picture and its timestamp (ns),
    // or null when there is none or the stream is parked or closed. The
    // caller gives the frame back to the pool after use.
    Frame* takeFrame(int64_t& timestamp);

protected:
    bool openDecoder() override;
    void disableCache() override;
    void enableCache() override;
    void closeDecoder() override;
    void flush() override;
    void decodePacket(Packet& packet) override;
    // Every picture is handed out as its packet decodes.
    void finishStream() override {}
    bool isDrained() override;

private:
    void releaseDecoded();

    static constexpr const char* kVideoModule = "Decoder video stream";
    // Calls that neither consume the packet nor give a picture before an
    // adapter is taken to be stuck on it.
    static constexpr uint32_t kMaxIdleCalls = 16;

    FrameCache* cache_;
    VideoDecoder* decoder_ = nullptr;
    DecodedQueue<Frame> decodedQueue_;
    Frame* current_ = nullptr;
    bool keyframeSynced_ = false;
    // The adapter could not restart with a chained link's headers: packets
    // are dropped until the next link.
    bool adapterFailed_ = false;
};

} // namespace Veradin
