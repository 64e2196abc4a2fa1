/*
 * Helpers for the video adapter tests: they build fixture and scratch paths, read a file's first
 * video stream into packets the test owns, run an adapter over those packets to collect pictures,
 * encode VP9 samples with an external ffmpeg, and create or destroy adapters. Every engine object
 * here draws from the single allocator that heap() returns, so each one must be released through
 * it. A test typically builds a DemuxedVideo, passes its video description to openAdapter, runs
 * decodeAll on its packets and ends with closeAdapter. Failures are reported with ADD_FAILURE and
 * leave results partly filled instead of aborting the test.
 */
#include "VideoTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "decoder/DecoderRegistry.h"
#include "demuxers/DemuxerRegistry.h"
#include "memory/Frame.h"

using namespace Veradin;

namespace VideoTest {

MallocAllocator& heap() {
    // A function-local static, built on the first call and shared by every test in the process.
    static MallocAllocator allocator;
    return allocator;
}

std::string fixture(const std::string& name) {
    return std::string(SHARED_FIXTURE_DIR) + "/" + name;
}

std::string external(const std::string& name) {
    return std::string(EXTERNAL_TESTDATA_DIR) + "/" + name;
}

std::string temporaryPath(const std::string& name) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps concurrent test processes apart and the test name keeps tests within
    // one process apart; outside a running test the name part is empty, so "clip.webm" becomes
    // "video-4242--clip.webm" in the temporary directory.
    return testing::TempDir() + "video-" + std::to_string(getpid()) + "-" +
           (test != nullptr ? test->name() : "") + "-" + name;
}

// Each failure returns early and leaves demuxer or video null and packets empty; the destructor
// handles each of these states.
DemuxedVideo::DemuxedVideo(const std::string& path) : input(&heap()), streams(&heap()) {
    if (!file.open(path.c_str(), FileHandle::Read)) {
        ADD_FAILURE() << "cannot open " << path;
        return;
    }
    input.attach(&file);
    const char* name = probeInput(&input);
    demuxer = name == nullptr ? nullptr : createDemuxer(name, &heap());
    if (demuxer == nullptr || !demuxer->open(&input, streams)) {
        ADD_FAILURE() << "demuxer refuses " << path;
        return;
    }
    // Stops at the first video stream; video points into streams, so it is valid only while this
    // object lives.
    for (uint32_t i = 0; i < streams.count() && video == nullptr; ++i) {
        if (streams[i].mediaType == MEDIA_VIDEO) {
            video = &streams[i];
        }
    }
    if (video == nullptr) {
        ADD_FAILURE() << "no video stream in " << path;
        return;
    }
    demuxer->setStreamEnabled(video->id, true);
    uint32_t id;
    Packet packet;
    // Each packet's bytes are copied into an owned vector, so the stored packets do not rely on
    // the demuxer's buffers.
    while (demuxer->readPacket(id, packet)) {
        packets.push_back({std::vector<uint8_t>(packet.data, packet.data + packet.size), packet.pts,
                           packet.flags});
    }
}

DemuxedVideo::~DemuxedVideo() {
    if (demuxer != nullptr) {
        demuxer->close();
        destroyDemuxer(demuxer, &heap());
    }
    // Only a non-empty list is indexed; the demuxer is closed and destroyed before its
    // descriptions are released.
    if (streams.count() != 0) {
        releaseDescriptions(&streams[0], streams.count(), heap(), true);
    }
}

std::vector<Picture> decodeAll(VideoDecoder& decoder, const StreamDescription& description,
                               const std::vector<VideoPacket>& packets) {
    std::vector<Picture> pictures;
    Frame frame(&heap());
    // The frame takes the description's size, and each picture copies exactly byteSize bytes from
    // it.
    if (!frame.allocate(description.width, description.height)) {
        ADD_FAILURE() << "no memory for a frame";
        return pictures;
    }
    const uint64_t bytes = Frame::byteSize(description.width, description.height);
    bool synced = false;
    for (const VideoPacket& input : packets) {
        // Packets before the first key frame are skipped, and that key frame's pts sets the
        // decoder position once.
        if (!synced) {
            if ((input.flags & PACKET_FLAG_KEYFRAME) == 0) {
                continue;
            }
            synced = true;
            decoder.setPosition(input.pts);
        }
        Packet packet{
            input.pts, input.pts,  input.data.data(), static_cast<uint32_t>(input.data.size()),
            1,         input.flags};
        // The same packet is resubmitted until decode reports it consumed, and a picture can come
        // out on any of these calls, including the consuming one; once 65 calls have failed to
        // consume it, the test fails and returns the pictures gathered so far.
        for (int calls = 0;; ++calls) {
            if (calls > 64) {
                ADD_FAILURE() << "adapter never consumes a packet";
                return pictures;
            }
            bool full = false;
            const bool consumed = decoder.decode(packet, frame, full);
            if (full) {
                // The picture carries the pts of the packet that completed it.
                pictures.push_back({packet.pts, frame.width(), frame.height(),
                                    std::vector<uint8_t>(frame.data(), frame.data() + bytes)});
            }
            if (consumed) {
                break;
            }
        }
    }
    return pictures;
}

std::string encodeVp9(const std::string& pixelFormat, uint32_t width, uint32_t height,
                      const std::string& container) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string path = temporaryPath("vp9-" + pixelFormat + "-" + size + "." + container);
    // The pattern is rendered one pixel larger on each side, converted to gbrp and cropped from
    // the top-left corner; for 33x17 it renders 34x18 and crops to 33x17. At 10 pictures a second
    // for one second, this gives ten pictures.
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=" + std::to_string(width + 1) + "x" +
        std::to_string(height + 1) + ":rate=10 -t 1 -vf format=gbrp,crop=" + std::to_string(width) +
        ":" + std::to_string(height) + ":0:0 -c:v libvpx-vp9 -deadline realtime -cpu-used 8 " +
        "-pix_fmt " + pixelFormat + " '" + path + "'";
    // A nonzero exit status records a failure showing the command, but the path is returned
    // anyway.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

VideoDecoder* openAdapter(const StreamDescription& description) {
    VideoDecoder* decoder = createDecoder<VideoDecoder>(description.codec, heap());
    if (decoder == nullptr) {
        ADD_FAILURE() << "no adapter for codec " << description.codec;
        return nullptr;
    }
    // If open fails, the created decoder is closed and destroyed through closeAdapter before null
    // is returned.
    if (!decoder->open(description)) {
        ADD_FAILURE() << decoder->name() << " refuses the stream";
        closeAdapter(decoder);
        return nullptr;
    }
    return decoder;
}

void closeAdapter(VideoDecoder* decoder) {
    // Null is accepted, so this can follow a failed openAdapter.
    if (decoder != nullptr) {
        decoder->close();
        destroyDecoder(decoder, heap());
    }
}

} // namespace VideoTest
