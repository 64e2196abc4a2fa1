// The position against the sound a paced sink played, recorded from its
// monitor by a recorder that asks for a large latency and so leaves the
// sink's timing as it is: every position, from the first moment after play,
// resume, seek and a speed change, is the media time being heard then.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MonitorRecording.h"
#include "veradin_player.h"

using namespace MonitorSound;

namespace {

// What the position keeps to against the sound heard. A sound server tells
// when a new stream's sound begins only once it asks for more, up to its
// stated latency later (170 ms at 48 kHz), and a restarted stream runs a few
// tens of ms off the device's reports: the first moments after a start stray
// by that much, the sound as a whole keeps closer.
constexpr double kMedianTolerance = 40.0;
constexpr double kTolerance95 = 120.0;
constexpr double kWorstTolerance = 250.0;

double milliseconds(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

struct Action {
    const char* name;
    int32_t (*run)(vdn_handle);
    // The speed the sound plays at afterwards; 0 when the sound stops.
    double speed;
};

const Action kActions[] = {
    {"play", [](vdn_handle h) { return vdn_play(h); }, 1.0},
    {"pause", [](vdn_handle h) { return vdn_pause(h); }, 0.0},
    {"resume", [](vdn_handle h) { return vdn_play(h); }, 1.0},
    {"pause", [](vdn_handle h) { return vdn_pause(h); }, 0.0},
    {"resume", [](vdn_handle h) { return vdn_play(h); }, 1.0},
    {"seek", [](vdn_handle h) { return vdn_seek(h, 12000); }, 1.0},
    {"half speed", [](vdn_handle h) { return vdn_set_speed(h, VDN_SPEED_HALFED); }, 0.5},
    {"normal speed", [](vdn_handle h) { return vdn_set_speed(h, VDN_SPEED_NORMAL); }, 1.0},
    {"double speed", [](vdn_handle h) { return vdn_set_speed(h, VDN_SPEED_DOUBLED); }, 2.0},
    {"normal speed", [](vdn_handle h) { return vdn_set_speed(h, VDN_SPEED_NORMAL); }, 1.0},
    {"pause", [](vdn_handle h) { return vdn_pause(h); }, 0.0},
};

struct Done {
    double start;
    double end;
};

struct Sample {
    size_t action;
    double wall;
    int64_t position;
};

// The media time heard over one stretch of recorded sound: `media` (ms) at
// its first sample, moving on at `speed`.
struct Heard {
    Segment segment;
    size_t action;
    double media;
    double speed;
};

} // namespace

class HeardPositionTest : public testing::TestWithParam<const char*> {};

TEST_P(HeardPositionTest, PositionIsTheSoundHeardFromTheFirstMoment) {
    const std::string recordingPath = ::testing::TempDir() + "/heard-position-monitor.raw";
    MonitorRecording monitor(recordingPath, 2000);
    ASSERT_TRUE(monitor.started());
    ASSERT_TRUE(monitor.running());
    const std::string file = std::string(VERADIN_PACED_FIXTURE_DIR) + "/" + GetParam();
    const std::vector<float> reference = readSamples(file + ".raw");
    ASSERT_GT(reference.size(), kRate * 20);

    ASSERT_EQ(vdn_initialize(nullptr), VDN_SUCCESS);
    static vdn_video_callbacks video = {[](uint32_t, uint32_t, void*) -> int32_t { return 0; },
                                        [](void*) {}, [](const vdn_video_frame*, void*) {},
                                        [](void*) {}, nullptr};
    vdn_handle player = nullptr;
    ASSERT_EQ(vdn_create(&player, &video), VDN_SUCCESS);
    ASSERT_EQ(vdn_open(player, file.c_str()), VDN_SUCCESS);

    // Each action, then the position every 100 ms through the first 2 s and
    // at two random moments after; a pause lasts 300 ms.
    std::mt19937 random(21);
    std::uniform_real_distribution<double> later(2000, 2400);
    std::vector<Done> done;
    std::vector<Sample> samples;
    std::vector<double> latencies;
    const size_t count = sizeof(kActions) / sizeof(kActions[0]);
    for (size_t a = 0; a < count; ++a) {
        const auto start = Clock::now();
        ASSERT_EQ(kActions[a].run(player), VDN_SUCCESS) << kActions[a].name;
        const auto end = Clock::now();
        done.push_back({milliseconds(start), milliseconds(end)});
        latencies.push_back(milliseconds(end) - milliseconds(start));
        if (a + 1 == count) {
            break;
        }
        std::vector<double> moments;
        const double last = kActions[a].speed == 0 ? 300 : 2500;
        for (double t = 0; t <= std::min(last - 100, 2000.0); t += 100) {
            moments.push_back(t);
        }
        if (kActions[a].speed != 0) {
            moments.push_back(later(random));
            moments.push_back(later(random));
            std::sort(moments.begin(), moments.end());
        }
        moments.push_back(last);
        for (size_t m = 0; m + 1 < moments.size(); ++m) {
            std::this_thread::sleep_until(
                end + std::chrono::microseconds(static_cast<int64_t>(moments[m] * 1000)));
            const auto before = Clock::now();
            const int64_t position = vdn_stream_position(player);
            const auto after = Clock::now();
            samples.push_back({a, (milliseconds(before) + milliseconds(after)) / 2, position});
        }
        std::this_thread::sleep_until(end + std::chrono::milliseconds(static_cast<int>(last)));
    }
    const std::vector<float> sound = monitor.finish();
    vdn_destroy(player);
    vdn_shutdown();

    // One stretch of sound for each action that starts the sound, each ended
    // by the next action.
    std::vector<size_t> starts;
    for (size_t a = 0; a < count; ++a) {
        if (kActions[a].speed != 0) {
            starts.push_back(a);
        }
    }
    const std::vector<Segment> segments = soundSegments(sound);
    ASSERT_EQ(segments.size(), starts.size()) << "one stretch of sound per start";

    // The recording's clock: each action silences the device at once, so the
    // end of each stretch dates the recording while that stretch and the
    // silence after it last. (A sound server's monitor is continuous, but
    // not always one recorded sample per sample of the wall clock over
    // many seconds.)
    std::vector<double> origins;
    for (size_t s = 0; s < segments.size(); ++s) {
        const Done& stop = done[starts[s] + 1];
        origins.push_back((stop.start + stop.end) / 2 -
                          static_cast<double>(segments[s].end) / kRate * 1000);
        std::printf("stop by %s: origin %+.1f ms\n", kActions[starts[s] + 1].name,
                    origins.back() - origins.front());
    }

    // Where each stretch lies in the file: found at normal speed, carried on
    // from the stretch before at another.
    const auto probe = static_cast<size_t>(kRate / 50);
    const auto skip = static_cast<size_t>(kRate / 200);
    const auto endOf = [](const Heard& h) {
        return h.media +
               h.speed * static_cast<double>(h.segment.end - h.segment.begin) / kRate * 1000;
    };
    std::vector<Heard> heard;
    size_t sample = 0;
    for (size_t s = 0; s < segments.size(); ++s) {
        const size_t action = starts[s];
        while (sample < samples.size() && samples[sample].action < action) {
            ++sample;
        }
        Heard h{segments[s], action, 0, kActions[action].speed};
        if (h.speed == 1.0) {
            const double expected = static_cast<double>(samples[sample].position) * kRate / 1000;
            const auto found =
                locate(sound, h.segment.begin + skip, probe, reference, expected, 2 * kRate);
            h.media = (static_cast<double>(found.first) - static_cast<double>(skip)) / kRate * 1000;
            const double length =
                static_cast<double>(h.segment.end - h.segment.begin) / kRate * 1000;
            const auto last = locate(sound, h.segment.end - probe - skip, probe, reference,
                                     (h.media + length) * kRate / 1000 - probe - skip, kRate / 20);
            std::printf("%s: sound from %.1f ms (match %.1g), to %.1f ms (match %.1g)\n",
                        kActions[action].name, h.media, found.second, h.media + length,
                        last.second);
            EXPECT_LT(found.second, kSameSound) << kActions[action].name;
            EXPECT_LT(last.second, kSameSound) << kActions[action].name;
            EXPECT_NEAR(static_cast<double>(last.first + probe + skip) / kRate * 1000,
                        h.media + length, 1.0)
                << kActions[action].name << ": a gap or repeat inside the stretch";
        } else {
            ASSERT_FALSE(heard.empty());
            h.media = endOf(heard.back());
        }
        heard.push_back(h);
    }

    // Every position against the sound heard at its moment; those in the
    // first 2 s after play and after resume also on their own.
    std::vector<double> errors;
    std::vector<double> afterPlay;
    std::vector<double> afterResume;
    const Sample* previous = nullptr;
    for (const Sample& s : samples) {
        // Between two actions the position never goes back.
        if (previous != nullptr && previous->action == s.action) {
            EXPECT_GE(s.position, previous->position)
                << kActions[s.action].name << " +" << s.wall - done[s.action].end << " ms";
        }
        previous = &s;
        // Dated by the stretch this action started, or the one it ended.
        size_t dating = 0;
        while (dating + 1 < starts.size() && starts[dating + 1] <= s.action) {
            ++dating;
        }
        const double at = (s.wall - origins[dating]) * kRate / 1000;
        double expected = endOf(heard.back());
        for (size_t h = 0; h < heard.size(); ++h) {
            const Heard& stretch = heard[h];
            const double begin = static_cast<double>(stretch.segment.begin);
            // Once the action after it was done, the stretch has ended.
            const bool ended = s.action > stretch.action;
            if (ended && at >= begin && at < static_cast<double>(stretch.segment.end)) {
                expected = endOf(stretch);
                if (h + 1 < heard.size() && s.action >= heard[h + 1].action) {
                    expected = heard[h + 1].media;
                }
                break;
            }
            if (at >= begin && at < static_cast<double>(stretch.segment.end)) {
                expected = stretch.media + stretch.speed * (at - begin) / kRate * 1000;
                break;
            }
            if (at < begin) {
                // Silence: the sound heard last, or once the next stretch was
                // asked for, where it begins.
                expected =
                    s.action >= stretch.action || h == 0 ? stretch.media : endOf(heard[h - 1]);
                break;
            }
        }
        const double error = static_cast<double>(s.position) - expected;
        errors.push_back(std::fabs(error));
        if (s.wall - done[s.action].end <= 2000) {
            if (s.action == 0) {
                afterPlay.push_back(std::fabs(error));
            } else if (std::strcmp(kActions[s.action].name, "resume") == 0) {
                afterResume.push_back(std::fabs(error));
            }
        }
        std::printf("%-13s +%6.0f ms: position %6lld, heard %8.1f, error %+7.1f\n",
                    kActions[s.action].name, s.wall - done[s.action].end,
                    static_cast<long long>(s.position), expected, error);
    }
    std::sort(latencies.begin(), latencies.end());
    const auto summary = [](const char* what, std::vector<double>& e) {
        std::sort(e.begin(), e.end());
        std::printf("%s: median %.1f ms, 95%% %.1f ms, worst %.1f ms over %zu positions\n", what,
                    e[e.size() / 2], e[e.size() * 95 / 100], e.back(), e.size());
    };
    summary("position against the sound heard", errors);
    summary("in the first 2 s after play", afterPlay);
    summary("in the first 2 s after resume", afterResume);
    std::printf("actions return in %.1f ms at most\n", latencies.back());
    EXPECT_LE(errors[errors.size() / 2], kMedianTolerance);
    EXPECT_LE(errors[errors.size() * 95 / 100], kTolerance95);
    EXPECT_LE(errors.back(), kWorstTolerance);
    EXPECT_LE(latencies.back(), 50.0);
}

INSTANTIATE_TEST_SUITE_P(Paced, HeardPositionTest,
                         testing::Values("noise-48k-60s.ogg", "noise-picture-30s.ogg"));
