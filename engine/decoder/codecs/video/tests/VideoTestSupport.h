#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decoder/VideoDecoder.h"
#include "demuxers/Demuxer.h"
#include "input/FileInputStream.h"
#include "memory/MallocAllocator.h"
#include "platform/FileHandle.h"

namespace VideoTest {

Veradin::MallocAllocator& heap();

std::string fixture(const std::string& name);
std::string external(const std::string& name);
// A file of the running test in the temporary directory, apart from those of
// other test processes running at the same time.
std::string temporaryPath(const std::string& name);

struct VideoPacket {
    std::vector<uint8_t> data;
    int64_t pts;
    uint32_t flags;
};

// The first video stream of an Ogg or Matroska file as the engine's demuxer
// (probed through the registry) reads it: its description (headers owned by
// the demuxer's list) and every packet.
struct DemuxedVideo {
    explicit DemuxedVideo(const std::string& path);
    ~DemuxedVideo();
    DemuxedVideo(const DemuxedVideo&) = delete;
    DemuxedVideo& operator=(const DemuxedVideo&) = delete;

    Veradin::FileHandle file;
    Veradin::FileInputStream input;
    Veradin::Demuxer* demuxer = nullptr;
    Veradin::StreamDescriptions streams;
    Veradin::StreamDescription* video = nullptr;
    std::vector<VideoPacket> packets;
};

struct Picture {
    int64_t pts;
    uint32_t width;
    uint32_t height;
    // I420 as the frame holds it.
    std::vector<uint8_t> bytes;
};

// Feeds the packets to an opened adapter the way the decoder stream does:
// from the first key frame on, whose time sets the frame counter, each
// packet repeated until consumed. Frames have the description's size.
std::vector<Picture> decodeAll(Veradin::VideoDecoder& decoder,
                               const Veradin::StreamDescription& description,
                               const std::vector<VideoPacket>& packets);

// One second of ffmpeg's test pattern at 10 pictures a second, encoded by
// libvpx-vp9 in `pixelFormat` (profile 1 to 3 for all but 8-bit 4:2:0). The
// pattern comes in even sizes only, and subsampled pictures crop to even
// sizes: odd ones are cut from a larger RGB pattern.
// The file is a temporaryPath(); `container` is its
// extension (webm, mkv).
std::string encodeVp9(const std::string& pixelFormat, uint32_t width, uint32_t height,
                      const std::string& container);

// Creates and opens the registered adapter of the description's codec.
Veradin::VideoDecoder* openAdapter(const Veradin::StreamDescription& description);
void closeAdapter(Veradin::VideoDecoder* decoder);

} // namespace VideoTest
