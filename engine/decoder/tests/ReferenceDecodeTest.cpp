// Every adapter against ffmpeg decoding the same file through the same codec
// library, channel by channel.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "AudioCheck.h"
#include "LogCapture.h"
#include "OggTestReader.h"
#include "decoder/DecoderRegistry.h"
#include "memory/MallocAllocator.h"

using namespace Veradin;
using namespace VeradinTest;
using Testing::LogCapture;

namespace {

// A fixture path plus the ffmpeg decoder name used to produce its reference.
struct ReferenceCase {
    const char* file;
    const char* ffmpegCodec;
};

// rfind at position 0 tests for a prefix, which is removed before joining the directory:
// "external/" is 9 characters, "shared/" 7. Any other name is taken from the decoder fixture
// directory.
std::string pathOf(const char* file) {
    const std::string name(file);
    if (name.rfind("external/", 0) == 0) {
        return std::string(EXTERNAL_TESTDATA_DIR) + "/" + name.substr(9);
    }
    if (name.rfind("shared/", 0) == 0) {
        return std::string(SHARED_FIXTURE_DIR) + "/" + name.substr(7);
    }
    return std::string(DECODER_FIXTURE_DIR) + "/" + name;
}

// OggPCM is not read by ffmpeg; its reference is the payload itself.
Channels pcmPayload(const OggTestStream& stream) {
    // Each payload is read as interleaved 32-bit floats, one 4 * channels byte frame at a time.
    Channels out(stream.channels);
    for (const TestPacket& packet : stream.packets) {
        // A trailing partial frame is skipped, matching what the PCM decoder writes.
        for (size_t i = 0; i + 4 * stream.channels <= packet.data.size();
             i += 4 * stream.channels) {
            for (uint32_t k = 0; k < stream.channels; ++k) {
                float value;
                std::memcpy(&value, &packet.data[i + 4 * k], 4);
                out[k].push_back(value);
            }
        }
    }
    return out;
}

// Averages the squared difference between reference[i] and actual[i + lag] over the samples both
// hold.
double meanSquareError(const std::vector<float>& reference, const std::vector<float>& actual,
                       int64_t lag) {
    double error = 0;
    size_t n = 0;
    for (size_t i = 0; i < reference.size() &&
                       static_cast<int64_t>(i) + lag < static_cast<int64_t>(actual.size());
         ++i) {
        const double d = double(reference[i]) - actual[i + lag];
        error += d * d;
        ++n;
    }
    // With nothing overlapping the error is infinite, so such a channel never wins a match.
    return n == 0 ? INFINITY : error / n;
}

class ReferenceDecodeTest : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceDecodeTest, EveryChannelMatchesFfmpeg) {
    const std::string path = pathOf(GetParam().file);
    LogCapture log;
    MallocAllocator heap;
    const OggTestStream stream = readOggAudio(path);
    ASSERT_FALSE(stream.packets.empty());
    const StreamDescription description = stream.description();
    // The registry picks the adapter from the codec named in the stream's description.
    AudioDecoder* decoder = createDecoder<AudioDecoder>(description.codec, heap);
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(decoder->open(description));
    DecodedAudio ours = decodeAll(*decoder, stream.packets, description.channels);
    decoder->close();
    destroyDecoder(decoder, heap);
    EXPECT_EQ(log.count("ERROR"), 0u);
    ASSERT_FALSE(ours.timestamps.empty());
    // Every buffer is full and stamped with the time just past its end.
    for (size_t i = 0; i < ours.timestamps.size(); ++i) {
        // Buffer i ends after (i + 1) * 4096 samples; at 48000 Hz the first stamp is 85,333,333
        // ns. It follows that only full buffers are returned.
        EXPECT_EQ(ours.timestamps[i],
                  static_cast<int64_t>(std::llround((i + 1) * 4096 * 1e9 / description.rate)));
    }

    // An OggPCM stream is compared with its own payload instead of with an ffmpeg decode.
    const bool pcm = description.codec == CODEC_PCM;
    const Channels reference =
        pcm ? pcmPayload(stream) : referenceDecode(path, GetParam().ffmpegCodec);
    ASSERT_EQ(reference.size(), description.channels);
    // Vorbis and Speex output passes through as16BitLikeFfmpeg before comparison; Opus and PCM are
    // compared as decoded.
    if (description.codec == CODEC_VORBIS || description.codec == CODEC_SPEEX) {
        for (auto& channel : ours.channels) {
            for (float& value : channel) {
                value = as16BitLikeFfmpeg(description.codec, value);
            }
        }
    }
    // Both drop an Opus stream's pre-skip: the samples line up.
    const int64_t lag = 0;
    // Marks reference channels already matched, so two of ours never pair with the same one.
    std::vector<bool> taken(reference.size(), false);
    for (uint32_t k = 0; k < description.channels; ++k) {
        // ffmpeg puts the channels of known layouts above stereo into its
        // own order; each of ours is matched with the closest reference.
        size_t match = k;
        // Mono and stereo keep channel k against reference k; above that each of ours takes the
        // untaken reference with the least error. Should every candidate be taken or none overlap,
        // match stays at k.
        if (description.channels > 2) {
            double least = INFINITY;
            for (size_t r = 0; r < reference.size(); ++r) {
                const double error = meanSquareError(reference[r], ours.channels[k], lag);
                if (!taken[r] && error < least) {
                    least = error;
                    match = r;
                }
            }
        }
        taken[match] = true;
        const std::vector<float>& expected = reference[match];
        // Only the samples present in both are compared.
        const size_t compared = std::min<size_t>(expected.size(), ours.channels[k].size() - lag);
        float peak = 0;
        for (size_t i = 0; i < compared; ++i) {
            peak = std::max(peak, std::fabs(expected[i]));
        }
        const double value = snr(expected, ours.channels[k], lag);
        std::printf("%s channel %u (ffmpeg %zu): SNR %.1f dB, lag %lld, %zu samples compared, "
                    "reference peak %g\n",
                    GetParam().file, k, match, value, static_cast<long long>(lag), compared, peak);
        // The reference must cover all but less than one 4096-sample buffer of our output.
        EXPECT_GT(compared, ours.channels[k].size() - lag - 4096);
        // PCM must agree byte for byte, so NaN payloads and signed zeros count as well.
        if (pcm) {
            EXPECT_EQ(std::memcmp(expected.data(), ours.channels[k].data(), compared * 4), 0);
        } else if (peak == 0) {
            // A silent reference has no SNR: agree to the last bit.
            float difference = 0;
            for (size_t i = 0; i < compared; ++i) {
                difference =
                    std::max(difference, std::fabs(expected[i] - ours.channels[k][i + lag]));
            }
            std::printf("  silent reference; largest difference %g (%g of a 16-bit step)\n",
                        difference, difference * 32768);
            // One 16-bit step is 1 / 32768 of full scale.
            EXPECT_LE(difference, 1.0f / 32768) << "channel " << k;
        } else {
            // Any other channel needs a signal-to-noise ratio of at least 60 dB.
            EXPECT_GE(value, 60.0) << "channel " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReferenceDecodeTest,
                         testing::Values(ReferenceCase{"shared/speex-mono.ogg", "libspeex"},
                                         ReferenceCase{"speex-1ch-8k.ogg", "libspeex"},
                                         ReferenceCase{"speex-1ch-32k.ogg", "libspeex"},
                                         ReferenceCase{"shared/vorbis-mono.ogg", "libvorbis"},
                                         ReferenceCase{"shared/vorbis-13ch.ogg", "libvorbis"},
                                         ReferenceCase{"vorbis-2ch-48k.ogg", "libvorbis"},
                                         ReferenceCase{"shared/opus-mono.ogg", "libopus"},
                                         ReferenceCase{"shared/opus-stereo-family1.ogg", "libopus"},
                                         ReferenceCase{"shared/opus-13ch-family255.ogg", "libopus"},
                                         ReferenceCase{"opus-2ch-family255.ogg", "libopus"},
                                         ReferenceCase{"opus-6ch-family1.ogg", "libopus"},
                                         ReferenceCase{"shared/pcm-float-2ch.ogg", "pcm_f32le"},
                                         ReferenceCase{"pcm-2ch-48k.ogg", "pcm_f32le"},
                                         ReferenceCase{"external/bbb_6ch_8kHz_opus.ogg", "libopus"},
                                         // Stereo Opus without a mapping table.
                                         ReferenceCase{"external/bear.opus", "libopus"},
                                         ReferenceCase{"shared/opus-stereo-family0.ogg", "libopus"},
                                         ReferenceCase{"external/bear_vorbis.ogg", "libvorbis"},
                                         ReferenceCase{"external/bbb_1ch_16kHz_q10_vorbis.ogg",
                                                       "libvorbis"},
                                         ReferenceCase{"external/bear_vorbis_gap.ogg", "libvorbis"},
                                         ReferenceCase{"external/multiplex.ogg", "libvorbis"},
                                         ReferenceCase{"external/empty.spx", "libspeex"},
                                         ReferenceCase{"speex-2ch-16k-intensity.spx", "libspeex"}),
                         [](const testing::TestParamInfo<ReferenceCase>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "shared/speex-mono.ogg" becomes "shared_speex_mono_ogg".
                             std::string name;
                             for (const char* c = info.param.file; *c != 0; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// The courtroom stream: channel k carries the tone 300 + 100 k Hz and
// nothing else, in -1..1.
TEST(CourtroomSpeexTest, ThirteenChannelsEachCarryTheirOwnTone) {
    LogCapture log;
    MallocAllocator heap;
    // The stream must have 13 channels, checked just below.
    const OggTestStream stream = readOggAudio(SHARED_FIXTURE_DIR "/speex-courtroom-13ch.ogg");
    const StreamDescription description = stream.description();
    ASSERT_EQ(description.channels, 13u);
    AudioDecoder* decoder = createDecoder<AudioDecoder>(description.codec, heap);
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(decoder->open(description));
    const DecodedAudio ours = decodeAll(*decoder, stream.packets, 13);
    decoder->close();
    destroyDecoder(decoder, heap);
    EXPECT_EQ(log.count("ERROR"), 0u);
    // 2 s at 16 kHz.
    ASSERT_EQ(ours.timestamps.size(), 32000u / 4096);
    // 32000 / 4096 rounds down to 7 full buffers; the first ends after 4096 samples at 16 kHz,
    // 256,000,000 ns.
    EXPECT_EQ(ours.timestamps[0], 256000000);
    for (uint32_t k = 0; k < 13; ++k) {
        // 200 to 900 ms of the first second: past the marker tone.
        const double own = toneShare(ours.channels[k], 3200, 11200, 300 + 100 * k, 16000);
        std::printf("channel %u: %.3f of the power at %u Hz\n", k, own, 300 + 100 * k);
        // At least 90% of the channel's power sits at its own tone.
        EXPECT_GT(own, 0.9) << k;
        for (uint32_t other = 0; other < 13; ++other) {
            if (other != k) {
                // Each of the twelve other tones holds less than 1% of that channel's power, so no
                // channel carries another's signal.
                EXPECT_LT(toneShare(ours.channels[k], 3200, 11200, 300 + 100 * other, 16000), 0.01)
                    << k << " has " << other;
            }
        }
        float peak = 0;
        for (float v : ours.channels[k]) {
            peak = std::max(peak, std::fabs(v));
        }
        // The tone must be present, not near silence, and the decoder must keep it within full
        // scale.
        EXPECT_GT(peak, 0.2f);
        EXPECT_LE(peak, 1.0f);
    }
}

} // namespace
