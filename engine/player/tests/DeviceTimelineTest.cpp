#include <gtest/gtest.h>

#include <vector>

#include "memory/MallocAllocator.h"
#include "player/DeviceTimeline.h"
#include "player/SampleRing.h"

namespace Veradin {
namespace {

// The media frame heard is found through blocks whose device length differs
// from their media length (stretched, dropped, resampled).
TEST(DeviceTimelineTest, MapsTheDeviceQueueToTheMediaFrameHeard) {
    struct Case {
        const char* name;
        std::vector<std::vector<int64_t>> blocks; // media start, media length, device length
        int64_t queued;
        int64_t heard;
    } cases[] = {
        {"nothing played yet", {{100, 4096, 4096}}, 4096, 100},
        {"normal speed", {{0, 4096, 4096}, {4096, 4096, 4096}}, 1000, 7192},
        {"half speed", {{0, 4096, 8192}, {4096, 4096, 8192}}, 4096, 6144},
        {"double speed", {{0, 4096, 2048}, {4096, 4096, 2048}}, 1024, 6144},
        {"a dropped block is skipped",
         {{0, 4096, 4096}, {4096, 4096, 0}, {8192, 4096, 4096}},
         4096,
         8192},
        {"a silence the device started with", {{0, 4096, 4096}}, 5000, 0},
        {"all played", {{0, 4096, 4096}, {4096, 100, 110}}, 0, 4196},
    };
    for (const Case& c : cases) {
        DeviceTimeline timeline;
        timeline.reset(c.blocks.front()[0], 48000);
        uint32_t device = 0;
        for (const auto& block : c.blocks) {
            timeline.record(block[0], static_cast<uint32_t>(block[1]),
                            static_cast<uint32_t>(block[2]));
            device += static_cast<uint32_t>(block[2]);
        }
        timeline.taken(device);
        timeline.update(c.queued, 1000);
        EXPECT_EQ(timeline.heard().frame, c.heard) << c.name;
    }
}

// Each step is published with the moment its frame was played; a report
// that comes late is dated by the earlier ones, since the device plays at
// its rate.
TEST(DeviceTimelineTest, DatesEachStepByTheEarliestReport) {
    constexpr int64_t ms = 1000000;
    DeviceTimeline timeline;
    timeline.reset(0, 1000); // a frame a millisecond
    EXPECT_EQ(timeline.heard().step, 0);
    timeline.record(0, 8192, 8192);
    timeline.taken(8192);
    timeline.update(8192, 10 * ms);
    EXPECT_EQ(timeline.heard().frame, 0);
    timeline.update(4096, 5000 * ms);
    EXPECT_EQ(timeline.heard().frame, 4096);
    EXPECT_EQ(timeline.heard().time, 5000 * ms);
    EXPECT_EQ(timeline.heard().step, 4096);
    // Noticed 104 ms after the device played frame 5192.
    timeline.update(3000, 6200 * ms);
    EXPECT_EQ(timeline.heard().frame, 5192);
    EXPECT_EQ(timeline.heard().time, 6096 * ms);
    EXPECT_EQ(timeline.heard().step, 1096);
    timeline.reset(5000, 1000);
    EXPECT_EQ(timeline.heard().frame, 5000);
    EXPECT_EQ(timeline.heard().step, 0);
}

// A device whose buffer holds more than its stated latency may hold a period
// beyond the queue it shows (PulseAudio): that period counts as played once
// the device plays, unless counting it would mean sound heard before the
// device was started (PipeWire shows its whole queue), which holds from then
// on.
TEST(DeviceTimelineTest, CountsThePeriodHeldBeyondTheQueueWhenItCanBe) {
    constexpr int64_t ms = 1000000;
    struct Case {
        const char* name;
        int64_t firstReport; // ms after the start
        int64_t heard;       // device frames then
    } cases[] = {
        {"a server that held the sound back", 1700, 8192},
        {"a server that played at once", 120, 4096},
    };
    for (const Case& c : cases) {
        DeviceTimeline timeline;
        timeline.configure(12288, 8192);
        timeline.reset(0, 48000);
        timeline.started(1000 * ms);
        timeline.record(0, 16384, 16384);
        timeline.taken(12288);
        timeline.update(12288, 1010 * ms);
        EXPECT_EQ(timeline.heard().frame, 0) << c.name << ": nothing played yet";
        timeline.update(8192, (1000 + c.firstReport) * ms);
        EXPECT_EQ(timeline.heard().frame, c.heard) << c.name;
    }
    DeviceTimeline timeline;
    timeline.configure(12288, 8192);
    timeline.reset(0, 48000);
    timeline.started(0);
    timeline.record(0, 40960, 40960);
    timeline.taken(12288);
    timeline.update(8192, 120 * ms);
    // Started again later: the queue it showed still holds.
    timeline.reset(0, 48000);
    timeline.started(1000 * ms);
    timeline.record(0, 40960, 40960);
    timeline.taken(12288);
    timeline.update(8192, 2700 * ms);
    EXPECT_EQ(timeline.heard().frame, 4096);
}

TEST(SampleRingTest, KeepsTheLatestSamplesAcrossTheWrap) {
    MallocAllocator heap;
    SampleRing ring(&heap);
    ASSERT_TRUE(ring.allocate(6)); // rounded up to 8
    ring.reset(10);
    const float first[] = {1, 2, 3, 4, 5};
    ring.append(first, 5);
    EXPECT_EQ(ring.oldest(), 10);
    ring.appendSilence(2);
    const float more[] = {8, 9};
    ring.append(more, 2);
    EXPECT_EQ(ring.end(), 19);
    EXPECT_EQ(ring.oldest(), 11);
    float out[4] = {};
    ring.read(14, 4, out);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{5, 0, 0, 8}));
}

} // namespace
} // namespace Veradin
