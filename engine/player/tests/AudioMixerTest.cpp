/*
 * Checks the mixer on fixed values: how two channels combine, the volume gain curve, muting, the
 * clamping of volumes, the limits and defaults of the channel table, and labels read from numbered
 * tags. Most cases go through mixTwo, which fills both channels with constants and returns the
 * mixed mono frames.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "memory/MallocAllocator.h"
#include "player/AudioMixer.h"

using namespace Veradin;

namespace {

class AudioMixerTest : public testing::Test {
protected:
    // Two-channel buffer of n frames holding a and b.
    std::vector<float> mixTwo(float a, float b, uint32_t n = 4) {
        AudioBuffer buffer(&heap);
        EXPECT_TRUE(buffer.allocate(2, n));
        for (uint32_t k = 0; k < n; ++k) {
            buffer.channel(0)[k] = a;
            buffer.channel(1)[k] = b;
        }
        // Prefilled with 99 so a frame the mixer does not write shows up.
        std::vector<float> out(n, 99.0f);
        mixer.mix(buffer, out.data());
        return out;
    }
    MallocAllocator heap;
    AudioMixer mixer{&heap};
};

} // namespace

TEST_F(AudioMixerTest, SameSignCombination) {
    ASSERT_TRUE(mixer.setChannels(2));
    struct {
        float a, b, expected;
    } cases[] = {{0.5f, 0.5f, 0.75f},   {0.5f, -0.5f, 0.0f},  {-0.5f, -0.5f, -0.75f},
                 {-1.0f, -1.0f, -1.0f}, {0.0f, -0.5f, -0.5f}, {-0.25f, 0.0f, -0.25f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(mixTwo(c.a, c.b)[3], c.expected) << c.a << " + " << c.b;
    }
}

TEST_F(AudioMixerTest, GainCurveVolumesAndMutes) {
    EXPECT_EQ(AudioMixer::gain(1.0f, 1.0f), 1.0f);
    // The curve is not linear: half volume gives about 0.3775, while 0 and 1 map to themselves.
    EXPECT_NEAR(AudioMixer::gain(0.5f, 1.0f), 0.3775f, 0.0001f);
    EXPECT_EQ(AudioMixer::gain(0.0f, 1.0f), 0.0f);

    ASSERT_TRUE(mixer.setChannels(2));
    mixer.setVolume(0, 0.5f);
    // Channel 1 carries zero, so the output is channel 0 times its gain alone.
    EXPECT_NEAR(mixTwo(0.8f, 0.0f)[0], 0.8f * AudioMixer::gain(0.5f, 1.0f), 1e-6f);

    mixer.setMuted(0, true);
    EXPECT_TRUE(mixer.isMuted(0));
    EXPECT_FLOAT_EQ(mixTwo(0.8f, -0.3f)[0], -0.3f) << "only the unmuted channel";
    mixer.setMuted(1, true);
    EXPECT_EQ(mixTwo(0.8f, -0.3f)[2], 0.0f) << "all muted is silent";
    mixer.setMuted(0, false);
    mixer.setMuted(1, false);

    // Volume goes back to 1 so the master checks see only the master; out-of-range values clamp to
    // [0, 1].
    mixer.setVolume(0, 1.0f);
    mixer.setMasterVolume(0.0f);
    EXPECT_EQ(mixTwo(0.8f, 0.8f)[1], 0.0f);
    mixer.setMasterVolume(2.0f);
    EXPECT_EQ(mixer.masterVolume(), 1.0f);
    mixer.setVolume(1, 1.7f);
    EXPECT_EQ(mixer.volume(1), 1.0f);
    mixer.setVolume(1, -0.3f);
    EXPECT_EQ(mixer.volume(1), 0.0f);
}

TEST_F(AudioMixerTest, ChannelTableLimitsDefaultsAndMismatch) {
    // 256 channels is the largest table; an unlabelled channel defaults to code "microphone" and
    // name "Microphone".
    EXPECT_FALSE(mixer.setChannels(257));
    ASSERT_TRUE(mixer.setChannels(256));
    EXPECT_STREQ(mixer.code(255), "microphone");
    EXPECT_STREQ(mixer.name(0), "Microphone");
    mixer.setMuted(255, true);
    EXPECT_TRUE(mixer.isMuted(255));
    EXPECT_FALSE(mixer.isMuted(254));

    ASSERT_TRUE(mixer.setChannels(3));
    // A buffer with another channel count mixes to silence.
    EXPECT_EQ(mixTwo(0.5f, 0.5f)[0], 0.0f);
    mixer.setMasterVolume(0.25f);
    // reset empties the channel table but keeps the master volume.
    mixer.reset();
    EXPECT_EQ(mixer.channelCount(), 0u);
    EXPECT_EQ(mixer.masterVolume(), 0.25f) << "master volume survives reset";
}

TEST_F(AudioMixerTest, ChannelLabelsComeFromNumberedTags) {
    // Only CODE or NAME followed by digits only and naming an existing channel count. A bare key,
    // a suffix, lower case, 300 and "2=x" are ignored. CODE003 is read as channel 3 and wins over
    // the later CODE3. The two numbers are the key's and the value's byte lengths, so "Sędzia"
    // counts 7.
    Tag entries[] = {
        {"CODE", "bare", 4, 4},     {"CODE3a", "suffix", 6, 6}, {"code3", "lower", 5, 5},
        {"CODE300", "range", 7, 5}, {"CODE003", "judge", 7, 5}, {"CODE3", "later", 5, 5},
        {"NAME00", "Sędzia", 6, 7}, {"CODE1", "clerk", 5, 5},   {"NAME1", "Protokolant", 5, 11},
        {"CODE2=x", "odd", 7, 3},
    };
    TagList tags{"vendor", 6, entries, static_cast<uint32_t>(std::size(entries))};
    StreamDescription audio{};
    audio.codec = CODEC_SPEEX;
    audio.mediaType = MEDIA_AUDIO;
    audio.channels = 4;
    audio.tags = &tags;
    ASSERT_TRUE(mixer.configure(audio));
    EXPECT_EQ(mixer.channelCount(), 4u);
    EXPECT_STREQ(mixer.code(3), "judge") << "CODE003 names channel 3 and comes first";
    EXPECT_STREQ(mixer.name(0), "Sędzia");
    EXPECT_STREQ(mixer.code(0), "microphone");
    EXPECT_STREQ(mixer.code(1), "clerk");
    EXPECT_STREQ(mixer.name(1), "Protokolant");
    EXPECT_STREQ(mixer.code(2), "microphone");
    EXPECT_STREQ(mixer.name(3), "Microphone");

    // Without tags a count above 256 is still refused.
    audio.tags = nullptr;
    audio.channels = 257;
    EXPECT_FALSE(mixer.configure(audio));
}
