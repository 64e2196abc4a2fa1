/*
 * Tests the registry and stream selection. probeInput names a demuxer from the first bytes and
 * leaves the read position at 0. createDemuxer matches the name exactly. The selection functions
 * return an index into the description list, or -1 when no stream of the kind is present.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "demuxers/DemuxerRegistry.h"
#include "demuxers/StreamSelection.h"
#include "input/MemoryInputStream.h"
#include "memory/MallocAllocator.h"

using namespace Veradin;

// The test accepts the Ogg capture pattern with structure version 0 and header types up to 7. It
// rejects fewer than six bytes, a non-zero version, header type 8, empty input and text.
TEST(DemuxerRegistryTest, ProbesTheFirstBytes) {
    const struct {
        const char* what;
        std::string bytes;
        const char* name;
    } cases[] = {
        {"Ogg page", std::string("OggS\0\x02", 6), "Ogg"},
        {"header type 7", std::string("OggS\0\x07rest", 10), "Ogg"},
        {"five bytes", std::string("OggS\0", 5), nullptr},
        {"structure version 1", std::string("OggS\x01\x02", 6), nullptr},
        {"header type 8", std::string("OggS\0\x08", 6), nullptr},
        {"empty", std::string(), nullptr},
        {"text", std::string("hello world, not a recording"), nullptr},
    };
    for (const auto& c : cases) {
        MemoryInputStream input(c.bytes.data(), c.bytes.size());
        const char* name = probeInput(&input);
        if (c.name == nullptr) {
            EXPECT_EQ(name, nullptr) << c.what;
        } else {
            ASSERT_NE(name, nullptr) << c.what;
            EXPECT_STREQ(name, c.name) << c.what;
        }
        // Probing must not move the stream, so the chosen demuxer can read from the first byte.
        EXPECT_EQ(input.tell(), 0) << c.what;
    }
    MemoryInputStream noSource;
    EXPECT_EQ(probeInput(&noSource), nullptr);
}

TEST(DemuxerRegistryTest, CreatesByExactName) {
    MallocAllocator heap;
    Demuxer* demuxer = createDemuxer("Ogg", &heap);
    ASSERT_NE(demuxer, nullptr);
    EXPECT_STREQ(demuxer->name(), "ogg");
    EXPECT_EQ(demuxer->startTime(), -1);
    EXPECT_EQ(demuxer->endTime(), -1);
    destroyDemuxer(demuxer, &heap);
    // Lookup is case-sensitive on "Ogg", although the demuxer itself reports "ogg".
    EXPECT_EQ(createDemuxer("ogg", &heap), nullptr);
    EXPECT_EQ(createDemuxer("Matroska2", &heap), nullptr);
}

TEST(DemuxerRegistryTest, SelectsPreferredStreams) {
    MallocAllocator heap;
    auto make = [&](std::initializer_list<StreamDescription> list) {
        auto* streams = new StreamDescriptions(&heap);
        for (const auto& d : list) {
            streams->push(d);
        }
        return streams;
    };
    auto audio = [](uint32_t id, uint32_t channels) {
        StreamDescription d{};
        d.mediaType = MEDIA_AUDIO;
        d.id = id;
        d.channels = channels;
        return d;
    };
    auto video = [](uint32_t id) {
        StreamDescription d{};
        d.mediaType = MEDIA_VIDEO;
        d.id = id;
        return d;
    };
    std::unique_ptr<StreamDescriptions> fewest(make({audio(5, 2), audio(7, 1), audio(9, 1)}));
    // Fewest channels wins, and of the two mono streams the earlier one, index 1 with id 7, is
    // chosen.
    EXPECT_EQ(selectAudioStream(*fewest), 1);
    EXPECT_EQ(selectVideoStream(*fewest), -1);
    std::unique_ptr<StreamDescriptions> preferred(
        make({video(3), audio(5, 1), audio(1, 6), video(100), video(7)}));
    // Id 1 is chosen at index 2 despite its six channels, and video id 100 at index 3 beats the
    // other ids.
    EXPECT_EQ(selectAudioStream(*preferred), 2);
    EXPECT_EQ(selectVideoStream(*preferred), 3);
    std::unique_ptr<StreamDescriptions> firstVideo(make({video(3), video(7)}));
    // With no id 100, the first video stream is chosen.
    EXPECT_EQ(selectVideoStream(*firstVideo), 0);
    EXPECT_EQ(selectAudioStream(*firstVideo), -1);
}
