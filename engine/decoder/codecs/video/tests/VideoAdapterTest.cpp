// The four video adapters on the generator's recordings (and on VP9 of other
// picture formats that ffmpeg makes): refusals at open, timestamps from the
// frame counter, pictures cut to frames of another size, Theora's duplicate
// frames and damaged packets.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "LogCapture.h"
#include "VideoTestSupport.h"
#include "decoder/DecoderRegistry.h"
#include "memory/Frame.h"

using namespace Veradin;
using namespace VideoTest;
using Veradin::Testing::LogCapture;

namespace {

const char* const kFixtures[] = {"theora-160x120.ogg", "vp8-160x120.ogg", "vp9-160x120.ogg",
                                 "dirac-160x120.ogg"};

// The fixtures, and VP9 160x120 pictures the adapter converts (GBR, 4:4:4 of
// 12 bits, 4:4:0) in files made for the test and removed with the object.
struct EveryFormat {
    EveryFormat() {
        for (const char* file : kFixtures) {
            paths.push_back(fixture(file));
        }
        for (const char* format : {"gbrp", "yuv444p12le", "yuv440p"}) {
            made.push_back(encodeVp9(format, 160, 120, "webm"));
            paths.push_back(made.back());
        }
    }
    ~EveryFormat() {
        for (const std::string& path : made) {
            std::remove(path.c_str());
        }
    }

    std::vector<std::string> paths;
    std::vector<std::string> made;
};

// Opens a copy of `description` changed by `change` and returns the result.
template <class Change>
bool openChanged(const StreamDescription& description, CodecId adapter, Change change) {
    StreamDescription changed = description;
    change(changed);
    VideoDecoder* decoder = createDecoder<VideoDecoder>(adapter, heap());
    EXPECT_NE(decoder, nullptr);
    const bool opened = decoder->open(changed);
    decoder->close();
    destroyDecoder(decoder, heap());
    return opened;
}

struct RefusedOpen {
    const char* file;
    CodecId adapter;
    void (*change)(StreamDescription&);
    const char* level;
    const char* module;
    const char* message;
};

} // namespace

TEST(VideoAdapterTest, OpenRefusesStreamsItCannotDecode) {
    const RefusedOpen cases[] = {
        {"theora-160x120.ogg", CODEC_THEORA, [](StreamDescription& d) { d.codec = CODEC_VP8; },
         "ERROR", "Theora decoder", "Wrong codec used to encode the stream!"},
        {"theora-160x120.ogg", CODEC_THEORA, [](StreamDescription& d) { d.headerSizes[0] = 0; },
         "ERROR", "Theora decoder", "Empty header!"},
        {"theora-160x120.ogg", CODEC_THEORA, [](StreamDescription& d) { d.headers[2] = nullptr; },
         "ERROR", "Theora decoder", "Invalid header number 2!"},
        {"theora-160x120.ogg", CODEC_THEORA, [](StreamDescription& d) { d.height = 256; }, "DEBUG",
         "Theora decoder",
         "Frame height read from Theora header is different than read from the stream!"},
        {"theora-160x120.ogg", CODEC_THEORA, [](StreamDescription& d) { d.rate = 30; }, "DEBUG",
         "Theora decoder",
         "Frame rate numerator read from Theora header is different than read from the stream!"},
        // A damaged header: a coded frame of 65536 x 128 around the 160 x 120
        // picture, refused before the decoder allocates for it.
        {"theora-160x120.ogg", CODEC_THEORA,
         [](StreamDescription& d) {
             static std::vector<uint8_t> header;
             header.assign(d.headers[0], d.headers[0] + d.headerSizes[0]);
             header[10] = 0x10;
             header[11] = 0x00;
             d.headers[0] = header.data();
             d.width = 160;
         },
         "DEBUG", "Theora decoder",
         "Frame width read from Theora header is different than read from the stream!"},
        {"dirac-160x120.ogg", CODEC_DIRAC, [](StreamDescription& d) { d.codec = CODEC_THEORA; },
         "ERROR", "Dirac decoder", "Wrong codec used to encode the stream!"},
        {"dirac-160x120.ogg", CODEC_DIRAC, [](StreamDescription& d) { d.headers[0] = nullptr; },
         "ERROR", "Dirac decoder", "Empty header!"},
        {"dirac-160x120.ogg", CODEC_DIRAC, [](StreamDescription& d) { d.width = 176; }, "ERROR",
         "Dirac decoder",
         "Frame width read from Dirac header is different than read from the stream!"},
        {"dirac-160x120.ogg", CODEC_DIRAC, [](StreamDescription& d) { d.channels = 2; }, "ERROR",
         "Dirac decoder",
         "Frame rate denominator read from Dirac header is different than read from the stream!"},
        {"dirac-160x120.ogg", CODEC_DIRAC, [](StreamDescription& d) { d.headerSizes[0] = 13; },
         "ERROR", "Dirac decoder", "Unable to get first access unit"},
        {"vp8-160x120.ogg", CODEC_VP8, [](StreamDescription& d) { d.codec = CODEC_VP9; }, "ERROR",
         "VP8 decoder", "Wrong codec used to encode the stream!"},
        {"vp8-160x120.ogg", CODEC_VP8, [](StreamDescription& d) { d.mediaType = MEDIA_AUDIO; },
         "ERROR", "VPX decoder", "Wrong codec type!"},
        {"vp9-160x120.ogg", CODEC_VP9, [](StreamDescription& d) { d.mediaType = MEDIA_AUDIO; },
         "ERROR", "VP9 decoder", "Failed to open VP9 decoder!"},
    };
    for (const RefusedOpen& c : cases) {
        SCOPED_TRACE(c.message);
        DemuxedVideo ogg(fixture(c.file));
        ASSERT_NE(ogg.video, nullptr);
        LogCapture log;
        EXPECT_FALSE(openChanged(*ogg.video, c.adapter, c.change));
        EXPECT_TRUE(log.contains(c.level, c.module, c.message));
    }
}

TEST(VideoAdapterTest, OpenAndCloseAreLogged) {
    const struct {
        const char* file;
        const char* module;
        const char* opened;
        const char* closed;
    } cases[] = {
        {"theora-160x120.ogg", "Theora decoder",
         "Successfully initialized Theora decoder for track 100.", "Closed Theora decoder."},
        {"dirac-160x120.ogg", "Dirac decoder",
         "Successfully initialized Dirac decoder for track 100.", "Closed Dirac decoder."},
        {"vp8-160x120.ogg", "VP8 decoder", "Successfully opened VP8 encoder.",
         "Closed VP8 decoder."},
        {"vp9-160x120.ogg", "VP9 decoder", "Successfully opened VP9 encoder.",
         "Closed VP9 decoder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        DemuxedVideo ogg(fixture(c.file));
        ASSERT_NE(ogg.video, nullptr);
        LogCapture log;
        VideoDecoder* decoder = openAdapter(*ogg.video);
        ASSERT_NE(decoder, nullptr);
        EXPECT_TRUE(log.contains("INFO", c.module, c.opened));
        closeAdapter(decoder);
        EXPECT_TRUE(log.contains("INFO", c.module, c.closed));
    }
}

// At 25 frames per second, a counter set to 100 stamps 4 s, then 4.04 s.
TEST(VideoAdapterTest, SetPositionSetsTheNextTimestamps) {
    for (const char* file : kFixtures) {
        SCOPED_TRACE(file);
        DemuxedVideo ogg(fixture(file));
        ASSERT_NE(ogg.video, nullptr);
        VideoDecoder* decoder = openAdapter(*ogg.video);
        ASSERT_NE(decoder, nullptr);
        std::vector<VideoPacket> packets(ogg.packets.begin(), ogg.packets.begin() + 3);
        packets[0].pts = 100;
        packets[1].pts = 101;
        const std::vector<Picture> pictures = decodeAll(*decoder, *ogg.video, packets);
        closeAdapter(decoder);
        ASSERT_GE(pictures.size(), 2u);
        EXPECT_EQ(pictures[0].pts, 4000000000);
        EXPECT_EQ(pictures[1].pts, 4040000000);
    }
}

// The VPX adapters stamp a picture with its packet's time, so that a
// missing frame leaves a gap and an irregular one keeps its time.
TEST(VideoAdapterTest, VpxPicturesTakeTheirPacketsTimes) {
    for (const char* file : {"vp8-160x120.ogg", "vp9-160x120.ogg"}) {
        SCOPED_TRACE(file);
        DemuxedVideo ogg(fixture(file));
        ASSERT_NE(ogg.video, nullptr);
        VideoDecoder* decoder = openAdapter(*ogg.video);
        ASSERT_NE(decoder, nullptr);
        std::vector<VideoPacket> packets(ogg.packets.begin(), ogg.packets.begin() + 3);
        packets[0].pts = 100;
        packets[1].pts = 103;
        packets[2].pts = 104;
        const std::vector<Picture> pictures = decodeAll(*decoder, *ogg.video, packets);
        closeAdapter(decoder);
        ASSERT_EQ(pictures.size(), 3u);
        EXPECT_EQ(pictures[0].pts, 4000000000);
        EXPECT_EQ(pictures[1].pts, 4120000000);
        EXPECT_EQ(pictures[2].pts, 4160000000);
    }
}

// A decoded picture larger than the frame (a size change, odd sizes) is cut
// to the frame's planes, a smaller one is framed in black; nothing is ever
// written outside the frame (the address sanitizer build checks that).
TEST(VideoAdapterTest, PicturesAreCutToFramesOfAnotherSize) {
    const struct {
        uint32_t width;
        uint32_t height;
    } sizes[] = {{100, 50}, {99, 61}, {1, 1}, {161, 121}, {250, 200}};
    const EveryFormat formats;
    for (const std::string& file : formats.paths) {
        DemuxedVideo ogg(file);
        ASSERT_NE(ogg.video, nullptr);
        VideoDecoder* decoder = openAdapter(*ogg.video);
        ASSERT_NE(decoder, nullptr);
        const std::vector<VideoPacket> first(ogg.packets.begin(), ogg.packets.begin() + 1);
        const std::vector<Picture> whole = decodeAll(*decoder, *ogg.video, first);
        ASSERT_EQ(whole.size(), 1u);
        const uint32_t w = whole[0].width;
        for (const auto& size : sizes) {
            SCOPED_TRACE(file + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            StreamDescription resized = *ogg.video;
            resized.width = static_cast<uint16_t>(size.width);
            resized.height = static_cast<uint16_t>(size.height);
            decoder->setPosition(0);
            const std::vector<Picture> cut = decodeAll(*decoder, resized, first);
            ASSERT_EQ(cut.size(), 1u);
            // The picture's visible region is 160x120 in every fixture.
            for (uint32_t y = 0; y < size.height; ++y) {
                for (uint32_t x = 0; x < size.width; ++x) {
                    const uint8_t got = cut[0].bytes[y * size.width + x];
                    if (x < 160 && y < 120) {
                        ASSERT_EQ(got, whole[0].bytes[y * w + x]) << x << "," << y;
                    } else {
                        ASSERT_EQ(got, 16) << x << "," << y;
                    }
                }
            }
        }
        closeAdapter(decoder);
    }
}

// A Theora packet of zero bytes keeps the previous picture through its time
// slot: no new picture comes, and the next one is a frame later.
TEST(VideoAdapterTest, TheoraDuplicateFrameKeepsThePreviousPicture) {
    DemuxedVideo ogg(fixture("theora-160x120.ogg"));
    ASSERT_NE(ogg.video, nullptr);
    VideoDecoder* decoder = openAdapter(*ogg.video);
    ASSERT_NE(decoder, nullptr);
    std::vector<VideoPacket> packets(ogg.packets.begin(), ogg.packets.begin() + 2);
    packets.insert(packets.begin() + 1, VideoPacket{{}, 1, 0});
    const std::vector<Picture> pictures = decodeAll(*decoder, *ogg.video, packets);
    closeAdapter(decoder);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].pts, 0);
    EXPECT_EQ(pictures[1].pts, 80000000);
    EXPECT_NE(pictures[1].bytes, pictures[0].bytes);
}

// Damaged packets (bytes flipped, cut short, replaced by noise) are each
// consumed within a few calls and never crash a decoder; a VPX packet that
// the library calls an unsupported bitstream is given up at once.
TEST(VideoAdapterTest, DamagedPacketsAreConsumedWithoutCrashing) {
    std::mt19937 random(11);
    const EveryFormat formats;
    for (const std::string& file : formats.paths) {
        SCOPED_TRACE(file);
        DemuxedVideo ogg(file);
        ASSERT_NE(ogg.video, nullptr);
        for (int damage = 0; damage < 3; ++damage) {
            std::vector<VideoPacket> packets = ogg.packets;
            for (size_t k = 1; k < packets.size(); ++k) {
                std::vector<uint8_t>& data = packets[k].data;
                if (data.empty()) {
                    continue;
                }
                if (damage == 0) {
                    for (int i = 0; i < 8; ++i) {
                        data[random() % data.size()] ^= static_cast<uint8_t>(1 + random() % 255);
                    }
                } else if (damage == 1) {
                    data.resize(random() % data.size());
                } else {
                    for (uint8_t& b : data) {
                        b = static_cast<uint8_t>(random());
                    }
                }
            }
            VideoDecoder* decoder = openAdapter(*ogg.video);
            ASSERT_NE(decoder, nullptr);
            LogCapture log;
            decodeAll(*decoder, *ogg.video, packets);
            closeAdapter(decoder);
        }
    }
}

TEST(VideoAdapterTest, VpxGivesUpAnUnsupportedBitstream) {
    DemuxedVideo vp8(fixture("vp8-160x120.ogg"));
    DemuxedVideo vp9(fixture("vp9-160x120.ogg"));
    ASSERT_NE(vp8.video, nullptr);
    ASSERT_NE(vp9.video, nullptr);
    VideoDecoder* decoder = openAdapter(*vp8.video);
    ASSERT_NE(decoder, nullptr);
    LogCapture log;
    Frame frame(&heap());
    ASSERT_TRUE(frame.allocate(160, 120));
    const VideoPacket& foreign = vp9.packets[0];
    Packet packet{0, 0, foreign.data.data(), static_cast<uint32_t>(foreign.data.size()), 1, 1};
    bool full = false;
    EXPECT_TRUE(decoder->decode(packet, frame, full));
    EXPECT_FALSE(full);
    EXPECT_TRUE(log.contains("ERROR", "VPX decoder", "Unsupported bitstream!"));
    closeAdapter(decoder);
}

// A damaged VP8 keyframe that declares a huge picture (13592x11255, found by
// fuzzing) is skipped before libvpx allocates for it; the next real keyframe
// decodes.
TEST(VideoAdapterTest, VpxSkipsAKeyframeDeclaringAHugePicture) {
    DemuxedVideo vp8(fixture("vp8-160x120.ogg"));
    ASSERT_NE(vp8.video, nullptr);
    VideoDecoder* decoder = openAdapter(*vp8.video);
    ASSERT_NE(decoder, nullptr);
    LogCapture log;
    Frame frame(&heap());
    ASSERT_TRUE(frame.allocate(160, 120));
    std::vector<uint8_t> damaged = vp8.packets[0].data;
    // After the frame tag and the start code: 14-bit width and height.
    ASSERT_GE(damaged.size(), 10u);
    ASSERT_EQ(damaged[3], 0x9d);
    damaged[6] = 13592 & 0xFF;
    damaged[7] = 13592 >> 8;
    damaged[8] = 11255 & 0xFF;
    damaged[9] = 11255 >> 8;
    Packet packet{0, 0, damaged.data(), static_cast<uint32_t>(damaged.size()), 1, 1};
    bool full = false;
    EXPECT_TRUE(decoder->decode(packet, frame, full));
    EXPECT_FALSE(full);
    EXPECT_TRUE(
        log.contains("WARNING", "VPX decoder",
                     "Skipping a keyframe of 13592x11255 in a stream of 160x120 pictures."));
    const VideoPacket& keyframe = vp8.packets[0];
    packet = Packet{0, 0, keyframe.data.data(), static_cast<uint32_t>(keyframe.data.size()), 1, 1};
    EXPECT_TRUE(decoder->decode(packet, frame, full));
    EXPECT_TRUE(full);
    closeAdapter(decoder);
}
