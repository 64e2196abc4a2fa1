// Playback end to end through the exported functions: real recordings from
// the fixture generator, real PortAudio through ALSA's file plugin (every
// sample captured, unpaced) or through a missing card.
#include <gtest/gtest.h>

#include "ZeroCrossings.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "veradin_player.h"

namespace {

using Clock = std::chrono::steady_clock;

// Joins the fixture directory, fixed at build time through VERADIN_FIXTURE_DIR, with a file name;
// the file's existence is not checked here.
std::string fixture(const char* name) {
    return std::string(VERADIN_FIXTURE_DIR) + "/" + name;
}

// Reads a raw float file whole in host byte order; trailing bytes that do not fill a float are
// dropped, and a missing file gives an empty vector, which the size checks in the tests then
// catch.
std::vector<float> readFloats(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// Interleaved 32-bit float decode of a file by ffmpeg through `decoder`.
std::vector<float> ffmpegDecode(const std::string& file, const char* decoder) {
    // Named by process: other builds' runs of these tests share the directory.
    const std::string out = testing::TempDir() + "reference-" + std::to_string(::getpid()) + ".f32";
    // -y overwrites any leftover output, -c:a before -i forces the named decoder, and f32le writes
    // the interleaved little-endian floats that readFloats reads back.
    const std::string command = std::string("ffmpeg -v error -y -c:a ") + decoder + " -i '" + file +
                                "' -f f32le '" + out + "'";
    // A failing command only marks the test failed; the output is still read and removed, so the
    // failure also shows as an empty or short reference in the size checks that follow.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<float> samples = readFloats(out);
    std::remove(out.c_str());
    return samples;
}

// Records callbacks and lets the test wait for a sequence of states.
struct Recorder {
    // Guards events: callbacks arrive on engine threads while the test thread waits or takes.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;

    void add(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
        // Wakes every waiter so each one recounts the list against its own event and count.
        changed.notify_all();
    }
    // Waits until `event` has appeared `count` times.
    bool waitFor(const std::string& event, size_t count = 1, int seconds = 60) {
        // Counts matches among all events recorded since the last take, so events that arrived
        // before the call still count; wait_for returns false when the deadline passes first.
        // Example: after take(), events "state 2" then "state 1" make waitFor("state 1") return
        // true at once.
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(seconds), [&] {
            size_t seen = 0;
            for (const std::string& e : events) {
                seen += e == event;
            }
            return seen >= count;
        });
    }
    // Hands back everything recorded and leaves the list empty, so later waits and comparisons see
    // only newer events.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> copy;
        copy.swap(events);
        return copy;
    }
};

// Turns the callbacks' user data back into the Recorder whose address was registered as that data.
Recorder* recorder(void* data) {
    return static_cast<Recorder*>(data);
}

class PlaybackTest : public testing::Test {
protected:
    void SetUp() override {
        // Path of the captured output, taken from VERADIN_CAPTURE_FILE; empty when the variable is
        // unset.
        capture = std::getenv("VERADIN_CAPTURE_FILE") ? std::getenv("VERADIN_CAPTURE_FILE") : "";
        // Removes an earlier test's capture: plays within one test add to the same file, as the
        // all-muted test shows by its second run doubling the size.
        std::remove(capture.c_str());
        // Named by process id so that parallel runs do not write into one log.
        logPath = testing::TempDir() + "playback-" + std::to_string(::getpid()) + ".log";
        ASSERT_EQ(vdn_initialize(logPath.c_str()), VDN_SUCCESS);
        // Callbacks in the order open, close, frame, clear, then data; frames are dropped, the
        // rest become events, and open accepts every picture size by returning 0.
        vdn_video_callbacks video = {
            [](uint32_t w, uint32_t h, void* d) -> int32_t {
                recorder(d)->add("open " + std::to_string(w) + "x" + std::to_string(h));
                return 0;
            },
            [](void* d) { recorder(d)->add("close"); }, [](const vdn_video_frame*, void*) {},
            [](void* d) { recorder(d)->add("clear"); }, &events};
        ASSERT_EQ(vdn_create(&player, &video), VDN_SUCCESS);
        // Each report becomes "state <n>" or "speed <n>" with the raw value, so tests compare
        // exact sequences.
        vdn_state_callbacks states = {
            [](int32_t s, void* d) { recorder(d)->add("state " + std::to_string(s)); },
            [](int32_t s, void* d) { recorder(d)->add("speed " + std::to_string(s)); }, &events};
        ASSERT_EQ(vdn_set_state_changed_callbacks(player, &states), VDN_SUCCESS);
    }
    void TearDown() override {
        // Destroys the handle before shutting down, the reverse of the order in SetUp.
        EXPECT_EQ(vdn_destroy(player), VDN_SUCCESS);
        EXPECT_EQ(vdn_shutdown(), VDN_SUCCESS);
        std::remove(logPath.c_str());
    }
    // Reads the whole engine log as it stands at the call.
    std::string log() {
        std::ifstream in(logPath);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Plays from the current state to the end of the recording.
    void playToTheEnd() {
        // Empties the recorder first so the waits below cannot be met by a report from an earlier
        // open, play or stop.
        events.take();
        ASSERT_EQ(vdn_play(player), VDN_SUCCESS);
        // The end reports state 1; waiting for "speed 1" as well covers the rest of the end
        // sequence (state 3, then speed 1, as the all-muted test shows), so callers read the
        // capture only once the handle is paused again.
        ASSERT_TRUE(events.waitFor("state 1")) << "no end of file";
        ASSERT_TRUE(events.waitFor("speed 1"));
    }

    std::string capture;
    std::string logPath;
    // One handle per test; tests open and close files on it repeatedly.
    vdn_handle player = nullptr;
    // Its address is the user data of every callback, so it must outlive the handle, which
    // TearDown destroys.
    Recorder events;
};

// Mono mix of interleaved frames the way the engine mixes: gain curve, then
// the same-sign combination.
std::vector<float> mixReference(const std::vector<float>& interleaved, uint32_t channels,
                                const std::vector<float>& volumes, const std::vector<bool>& muted,
                                float master) {
    // Frames are whole groups of `channels` samples; a trailing partial group is ignored.
    const size_t frames = interleaved.size() / channels;
    std::vector<float> out(frames, 0.0f);
    for (size_t k = 0; k < frames; ++k) {
        // The first unmuted channel seeds the mix; with every channel muted the frame stays 0.
        bool first = true;
        float a = 0.0f;
        for (uint32_t c = 0; c < channels; ++c) {
            if (muted[c]) {
                continue;
            }
            // The exponential curve is divided by e − 1 so that a product of 1 gives gain 1 and 0
            // gives 0. Example: volume 0.5 and master 0.8 give exp(0.4) − 1 = 0.4918, divided by
            // 1.7183, a gain of 0.286.
            float g = (std::exp(volumes[c] * master) - 1.0f) / 1.7182817f;
            g = g < 0.0f ? 0.0f : g > 1.0f ? 1.0f : g;
            const float b =
                g == 1.0f ? interleaved[k * channels + c] : interleaved[k * channels + c] * g;
            if (first) {
                a = b;
                first = false;
            } else {
                // Same-sign samples combine as a + b − ab, or a + b + ab for negatives, which
                // keeps inputs within [−1, 1] inside that range: 0.5 and 0.5 give 0.75, −0.5 and
                // −0.5 give −0.75; opposite signs simply add.
                const bool positive = a >= 0.0f && b >= 0.0f;
                const bool negative = a < 0.0f && b < 0.0f;
                a = positive ? a + b - a * b : negative ? a + b + a * b : a + b;
            }
        }
        out[k] = a;
    }
    return out;
}

} // namespace

TEST_F(PlaybackTest, OpenDescribesTheRecordingAndAnnouncesPaused) {
    ASSERT_EQ(vdn_open(player, fixture("speex-courtroom-13ch.ogg").c_str()), VDN_SUCCESS);
    // Opening reports state 3, which vdn_state confirms as VDN_STATE_PAUSED, and then the speed.
    EXPECT_EQ(events.take(), (std::vector<std::string>{"state 3", "speed 1"}));
    EXPECT_EQ(vdn_state(player), VDN_STATE_PAUSED);
    EXPECT_EQ(vdn_audio_channel_count(player), 13);
    const char* code = nullptr;
    const char* name = nullptr;
    // Channel 12 is the last valid index of 13; index 13 below gets its own error code.
    ASSERT_EQ(vdn_audio_channel_code(player, 12, &code), VDN_SUCCESS);
    ASSERT_EQ(vdn_audio_channel_name(player, 0, &name), VDN_SUCCESS);
    EXPECT_STRNE(code, "microphone") << "codes come from the CODE<n> tags";
    EXPECT_STRNE(name, "Microphone") << "names come from the NAME<n> tags";
    EXPECT_EQ(vdn_audio_channel_code(player, 13, &code), VDN_ERROR_INVALID_AUDIO_CHANNEL);
    EXPECT_EQ(vdn_stream_position(player), vdn_stream_beginning(player));
    EXPECT_EQ(vdn_stream_beginning(player), 0);
    EXPECT_NEAR(static_cast<double>(vdn_stream_duration(player)), 2000.0, 100.0);

    // Opening another file closes the first one before anything else.
    ASSERT_EQ(vdn_open(player, fixture("vorbis-mono.ogg").c_str()), VDN_SUCCESS);
    // Closing the first file shows as a speed report, the video close and state 0, before the new
    // file's paused and speed reports.
    EXPECT_EQ(events.take(),
              (std::vector<std::string>{"speed 1", "close", "state 0", "state 3", "speed 1"}));
    const std::string text = log();
    // find takes the first closed-state message, rfind the last open attempt for the second file;
    // a missing closed message yields npos, the largest value, and fails the comparison.
    EXPECT_LT(text.find("Changing state to closed"),
              text.rfind("Trying to open file '" + fixture("vorbis-mono.ogg") + "'..."));
    EXPECT_EQ(vdn_close(player), VDN_SUCCESS);
    // A plain close gives the same close sequence as a reopen, ending at state 0.
    EXPECT_EQ(events.take(), (std::vector<std::string>{"speed 1", "close", "state 0"}));
}

TEST_F(PlaybackTest, OpenFailuresLeaveTheHandleClosed) {
    // A missing file fails before any callback runs.
    EXPECT_EQ(vdn_open(player, fixture("no-such-file.ogg").c_str()), VDN_ERROR_OPEN_FILE);
    EXPECT_TRUE(events.take().empty());
    // A file that no demuxer reads: the close of the failed open still runs.
    const std::string notRecording = testing::TempDir() + "not-a-recording.ogg";
    std::ofstream(notRecording) << "This is not a recording at all, just some text.";
    EXPECT_EQ(vdn_open(player, notRecording.c_str()), VDN_ERROR_OPEN_FILE);
    // The demuxer failure still runs a close, reporting speed and the video close but no state
    // change, as the handle never left closed.
    EXPECT_EQ(events.take(), (std::vector<std::string>{"speed 1", "close"}));
    EXPECT_EQ(vdn_state(player), VDN_STATE_CLOSED);
    // More than 256 microphone channels cannot be mixed.
    EXPECT_EQ(vdn_open(player, fixture("mkv-pcm-257ch.mkv").c_str()), VDN_ERROR_OPERATION_FAILED);
    EXPECT_EQ(events.take(), (std::vector<std::string>{"speed 1", "close"}));
    EXPECT_EQ(vdn_state(player), VDN_STATE_CLOSED);
}

TEST_F(PlaybackTest, CapturedOutputIsTheMixOfTheReferenceDecode) {
    const std::string file = fixture("vorbis-13ch.ogg");
    ASSERT_EQ(vdn_open(player, file.c_str()), VDN_SUCCESS);
    const uint32_t channels = 13;
    // These vectors mirror the settings sent to the engine below; a change to one side needs the
    // same change to the other.
    std::vector<float> volumes(channels, 1.0f);
    std::vector<bool> muted(channels, false);
    volumes[0] = 0.5f;
    volumes[5] = 0.25f;
    muted[2] = true;
    muted[7] = true;
    const float master = 0.8f;
    ASSERT_EQ(vdn_audio_set_channel_volume(player, 0, 0.5f), VDN_SUCCESS);
    ASSERT_EQ(vdn_audio_set_channel_volume(player, 5, 0.25f), VDN_SUCCESS);
    ASSERT_EQ(vdn_audio_set_channel_muted(player, 2, 1), VDN_SUCCESS);
    ASSERT_EQ(vdn_audio_set_channel_muted(player, 7, 1), VDN_SUCCESS);
    ASSERT_EQ(vdn_audio_set_master_volume(player, master), VDN_SUCCESS);
    playToTheEnd();
    // The capture holds one mixed float per frame, compared sample by sample with the reference
    // mix.
    const std::vector<float> captured = readFloats(capture);
    const std::vector<float> reference =
        mixReference(ffmpegDecode(file, "libvorbis"), channels, volumes, muted, master);
    ASSERT_GE(captured.size(), 4096u * 10) << "whole 4,096-frame buffers of a 2 s file";
    // A capture no longer than the reference keeps reference[i] in range in the loop below.
    ASSERT_LE(captured.size(), reference.size());
    double signal = 0, noise = 0;
    // Signal is the reference energy, noise the energy of the difference; 60 dB means the
    // difference carries a millionth of the signal's energy.
    for (size_t i = 0; i < captured.size(); ++i) {
        signal += static_cast<double>(reference[i]) * reference[i];
        noise += (static_cast<double>(captured[i]) - reference[i]) *
                 (static_cast<double>(captured[i]) - reference[i]);
    }
    // The tiny floor avoids dividing by zero when capture and reference are identical.
    const double snr = 10 * std::log10(signal / (noise > 0 ? noise : 1e-30));
    std::printf("mixed output against the mixed ffmpeg decode: SNR %.1f dB over %zu samples\n", snr,
                captured.size());
    EXPECT_GE(snr, 60.0);
}

TEST_F(PlaybackTest, AllMutedIsSilentAndTheEndRewindsToTheBeginning) {
    ASSERT_EQ(vdn_open(player, fixture("vorbis-13ch.ogg").c_str()), VDN_SUCCESS);
    for (uint32_t c = 0; c < 13; ++c) {
        ASSERT_EQ(vdn_audio_set_channel_muted(player, c, 1), VDN_SUCCESS);
    }
    playToTheEnd();
    // From play: state 2, the video clear at the end, state 1, then back to paused and the speed
    // report.
    EXPECT_EQ(events.take(),
              (std::vector<std::string>{"state 2", "clear", "state 1", "state 3", "speed 1"}));
    EXPECT_EQ(vdn_state(player), VDN_STATE_PAUSED);
    EXPECT_EQ(vdn_stream_position(player), 0);
    const std::vector<float> captured = readFloats(capture);
    ASSERT_FALSE(captured.empty());
    // With every channel muted each captured sample must be exactly 0, yet output is still
    // written, as checked above.
    for (float s : captured) {
        ASSERT_EQ(s, 0.0f);
    }
    // Play after the end starts from the beginning again and plays it all.
    const size_t firstRun = captured.size();
    playToTheEnd();
    // The second run appends to the same capture; at least twice the first size shows the
    // recording played again from position 0.
    EXPECT_GE(readFloats(capture).size(), 2 * firstRun);
}

TEST_F(PlaybackTest, HalfAndDoubleSpeedKeepThePitch) {
    // Channel 3 alone: a steady 600 Hz tone, markers aside.
    for (int32_t speed : {VDN_SPEED_HALFED, VDN_SPEED_DOUBLED}) {
        // Each speed starts a fresh capture so that its length and tone are measured alone.
        std::remove(capture.c_str());
        ASSERT_EQ(vdn_open(player, fixture("vorbis-13ch.ogg").c_str()), VDN_SUCCESS);
        for (uint32_t c = 0; c < 13; ++c) {
            // c != 3 converts to 1 for every channel except 3, leaving only the tone audible.
            ASSERT_EQ(vdn_audio_set_channel_muted(player, c, c != 3), VDN_SUCCESS);
        }
        ASSERT_EQ(vdn_set_speed(player, speed), VDN_SUCCESS);
        playToTheEnd();
        const std::vector<float> out = readFloats(capture);
        // 2 s at 44.1 kHz, to the last sample, stretched.
        const double expected = speed == VDN_SPEED_HALFED ? 88200 * 2 : 88200 / 2;
        EXPECT_NEAR(static_cast<double>(out.size()), expected, 1) << "speed " << speed;
        // Between the markers of seconds 0 and 1 (100 ms each, stretched).
        const double stretch = speed == VDN_SPEED_HALFED ? 2.0 : 0.5;
        // At half speed the window runs from 17640 to 79380, at double speed from 4410 to 19845.
        const auto from = static_cast<size_t>(0.2 * 44100 * stretch);
        const auto to = static_cast<size_t>(0.9 * 44100 * stretch);
        // A pitch-keeping stretch leaves the tone at 600 Hz; plain resampling would move it to 300
        // or 1200 Hz, far outside the 6 Hz tolerance.
        const double frequency = Veradin::Testing::zeroCrossingFrequency(out, from, to, 44100);
        std::printf("speed %d: tone measured at %.1f Hz\n", speed, frequency);
        EXPECT_NEAR(frequency, 600.0, 6.0) << "speed " << speed;
        EXPECT_EQ(vdn_close(player), VDN_SUCCESS);
    }
}

TEST_F(PlaybackTest, PositionsOfARecordingThatStartsAtTwoSeconds) {
    ASSERT_EQ(vdn_open(player, fixture("ogg-audio-start-2s.ogg").c_str()), VDN_SUCCESS);
    const int64_t beginning = vdn_stream_beginning(player);
    EXPECT_NEAR(static_cast<double>(beginning), 2000.0, 30.0);
    EXPECT_EQ(vdn_stream_position(player), beginning);
    // The duration lies on the same time line as the beginning and serves below as the upper bound
    // of the position.
    EXPECT_NEAR(static_cast<double>(vdn_stream_duration(player)), 4000.0, 30.0);
    events.take();
    ASSERT_EQ(vdn_play(player), VDN_SUCCESS);
    const int64_t position = vdn_stream_position(player);
    EXPECT_GE(position, beginning);
    EXPECT_LE(position, vdn_stream_duration(player));
    ASSERT_TRUE(events.waitFor("state 1"));
    ASSERT_TRUE(events.waitFor("state 3"));
    EXPECT_EQ(vdn_stream_position(player), beginning) << "the end rewinds to the beginning";

    // A seek lands on the file's own time line, never before its beginning.
    events.take();
    // A seek from paused starts playing, reported as state 2.
    ASSERT_EQ(vdn_seek(player, 2500), VDN_SUCCESS);
    EXPECT_TRUE(events.waitFor("state 2"));
    const std::string text = log();
    // "| Sought to " is 12 characters long, and atoll parses the number right after it.
    const size_t at = text.rfind("| Sought to ");
    ASSERT_NE(at, std::string::npos);
    const long long sought = std::atoll(text.c_str() + at + 12);
    // The logged value is in units a million times finer than the milliseconds of the interface:
    // 2500 ms corresponds to 2,500,000,000.
    EXPECT_GE(sought, beginning * 1000000);
    EXPECT_LE(sought, 2500000000LL);
}

// A seek plays from the asked time, not from the page before it: the
// captured sound is the reference decode from that time on (ffmpeg drops
// the Opus pre-skip too). The two-second files are read from their start
// again; the 13 channels of Opus fill several pages, so that the jump lands
// inside the stream and the decoder starts again from a reset state.
TEST_F(PlaybackTest, SeekPlaysFromTheAskedTime) {
    // Each entry gives the channel count and sample rate of the ffmpeg decode, and the decoder to
    // force.
    const struct {
        const char* file;
        uint32_t channels;
        uint32_t rate;
        const char* decoder;
    } recordings[] = {{"vorbis-mono.ogg", 1, 44100, "libvorbis"},
                      {"mkv-vorbis-theora.mkv", 2, 44100, "libvorbis"},
                      {"opus-mono.ogg", 1, 48000, "libopus"},
                      {"opus-13ch-family255.ogg", 13, 48000, "libopus"},
                      {"mkv-opus-vp8.mkv", 2, 48000, "libopus"},
                      {"mkv-laced.mkv", 2, 48000, "libopus"}};
    for (const auto& r : recordings) {
        SCOPED_TRACE(r.file);
        std::remove(capture.c_str());
        ASSERT_EQ(vdn_open(player, fixture(r.file).c_str()), VDN_SUCCESS);
        events.take();
        // The seek from paused starts playback from 500 ms; the test then waits for the end.
        ASSERT_EQ(vdn_seek(player, 500), VDN_SUCCESS);
        ASSERT_TRUE(events.waitFor("state 1")) << "no end of file";
        const std::vector<float> captured = readFloats(capture);
        // All volumes 1 with master 1 give gain 1 on each channel, an unweighted mix.
        const std::vector<float> reference = mixReference(
            ffmpegDecode(fixture(r.file), r.decoder), r.channels,
            std::vector<float>(r.channels, 1.0f), std::vector<bool>(r.channels, false), 1.0f);
        // 500 ms in frames: 22050 at 44.1 kHz, 24000 at 48 kHz; captured sample i is compared with
        // reference sample from + i.
        const size_t from = r.rate / 2;
        ASSERT_GT(captured.size(), static_cast<size_t>(r.rate));
        // Keeps reference[from + i] in range for every captured sample.
        ASSERT_LE(captured.size(), reference.size() - from);
        double signal = 0, noise = 0;
        for (size_t i = 0; i < captured.size(); ++i) {
            const double expected = reference[from + i];
            signal += expected * expected;
            noise += (captured[i] - expected) * (captured[i] - expected);
        }
        const double snr = 10 * std::log10(signal / (noise > 0 ? noise : 1e-30));
        std::printf("%s from 500 ms against ffmpeg's decode from there: SNR %.1f dB\n", r.file,
                    snr);
        EXPECT_GE(snr, 60.0);
        // Closing makes the next file's open start from the closed state.
        ASSERT_EQ(vdn_close(player), VDN_SUCCESS);
    }
}

TEST_F(PlaybackTest, SeekWhilePausedStartsPlayback) {
    ASSERT_EQ(vdn_open(player, fixture("speex-courtroom-13ch-10min.ogg").c_str()), VDN_SUCCESS);
    events.take();
    // Seeking 5 minutes in while paused reports only state 2, with no paused or speed report.
    ASSERT_EQ(vdn_seek(player, 300000), VDN_SUCCESS);
    EXPECT_EQ(events.take(), (std::vector<std::string>{"state 2"}));
    // The position just after the seek must lie within one second after the asked time.
    const int64_t position = vdn_stream_position(player);
    EXPECT_GE(position, 300000) << "playing starts at the asked time";
    EXPECT_LE(position, 301000);
}

TEST_F(PlaybackTest, StopAnnouncesStoppedThenPaused) {
    ASSERT_EQ(vdn_open(player, fixture("speex-courtroom-13ch-10min.ogg").c_str()), VDN_SUCCESS);
    ASSERT_EQ(vdn_play(player), VDN_SUCCESS);
    // Taken after play so that only the stop's events are compared.
    events.take();
    ASSERT_EQ(vdn_stop(player), VDN_SUCCESS);
    // Stop clears the video, reports state 1, then paused (3) and the speed, and rewinds to 0.
    EXPECT_EQ(events.take(), (std::vector<std::string>{"clear", "state 1", "state 3", "speed 1"}));
    EXPECT_EQ(vdn_stream_position(player), 0);
    ASSERT_EQ(vdn_set_speed(player, VDN_SPEED_DOUBLED), VDN_SUCCESS);
    EXPECT_EQ(vdn_stream_position(player), 0) << "a speed change while paused keeps the position";
}

TEST_F(PlaybackTest, RandomControlSequencesKeepThePositionInside) {
    ASSERT_EQ(vdn_open(player, fixture("speex-courtroom-13ch-10min.ogg").c_str()), VDN_SUCCESS);
    const int64_t duration = vdn_stream_duration(player);
    // The fixed seed repeats the choice sequence each run; how far playback moves between calls
    // still depends on timing.
    std::mt19937 random(7);
    const auto until = Clock::now() + std::chrono::seconds(6);
    while (Clock::now() < until) {
        // Eight outcomes: 0 to 5 are control calls, 6 and 7 sleep up to 29 ms so playback can
        // advance. Return codes are ignored as many calls are refused in some states.
        switch (random() % 8) {
        case 0:
            vdn_play(player);
            break;
        case 1:
            vdn_pause(player);
            break;
        case 2:
            // Targets reach 5 s past the end so that seeks beyond the duration occur too.
            vdn_seek(player, random() % static_cast<uint64_t>(duration + 5000));
            break;
        case 3:
            vdn_set_speed(player, static_cast<int32_t>(random() % 3));
            break;
        case 4:
            vdn_stop(player);
            break;
        case 5:
            // Reopens at once, since a closed handle answers the position query with a negative
            // error code that the check below rejects.
            if (random() % 4 == 0) {
                vdn_close(player);
                ASSERT_EQ(vdn_open(player, fixture("speex-courtroom-13ch-10min.ogg").c_str()),
                          VDN_SUCCESS);
            }
            break;
        default:
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 30));
            break;
        }
        const int64_t position = vdn_stream_position(player);
        ASSERT_GE(position, 0);
        // Allows up to 1000 ms past the duration.
        ASSERT_LE(position, duration + 1000) << "position beyond the end";
    }
}
