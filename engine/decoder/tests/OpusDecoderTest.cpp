/*
 * Tests the Opus adapter with headers built here and packets coded by libopus itself. Header cases
 * check whether open succeeds and which line it logs, and a counting allocator with a small budget
 * checks that failed allocations leave nothing behind. For a valid packet the first decode call
 * takes the payload and returns false, later calls return true once the packet is consumed, and
 * full reports a finished buffer of 4096 samples per channel. Multistream output is compared
 * sample for sample with libopus's own multistream decoder, and the last test shapes the sound
 * with pre-skip and output gain.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <opus/opus.h>
#include <opus/opus_multistream.h>
#include <vector>

#include "CountingAllocator.h"
#include "LogCapture.h"
#include "decoder/codecs/audio/OpusDecoder.h"

using namespace Veradin;

namespace {

// Module name the adapter logs under, used to match its lines.
constexpr const char* kModule = "Opus decoder";

std::vector<uint8_t> opusHead(uint8_t channels, uint8_t family, uint8_t streams, uint8_t coupled,
                              std::vector<uint8_t> mapping, uint32_t inputRate = 48000) {
    // Magic, version 1, channel count and pre-skip bytes 0x38, 0x01, little-endian 312 samples;
    // input rate, a zero gain and the family follow.
    std::vector<uint8_t> h = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, channels, 0x38, 1};
    for (int i = 0; i < 4; ++i) {
        h.push_back(static_cast<uint8_t>(inputRate >> (8 * i)));
    }
    h.push_back(0);
    h.push_back(0);
    h.push_back(family);
    // Streams, coupled count and mapping are written only for a nonzero family or an explicit
    // table, so family 0 without one yields a 19-byte header.
    if (family != 0 || !mapping.empty()) {
        h.push_back(streams);
        h.push_back(coupled);
        h.insert(h.end(), mapping.begin(), mapping.end());
    }
    return h;
}

// The description points into header, so that vector must outlive its use; id 3 is the track
// number the adapter's success line names.
StreamDescription describe(std::vector<uint8_t>& header, uint32_t channels, uint32_t rate = 48000) {
    StreamDescription d{};
    d.codec = CODEC_OPUS;
    d.mediaType = MEDIA_AUDIO;
    d.id = 3;
    d.headers[0] = header.data();
    d.headerSizes[0] = static_cast<uint32_t>(header.size());
    d.rate = rate;
    d.channels = channels;
    return d;
}

// One packet of `samples` samples of a 1 kHz tone, coded by libopus.
std::vector<uint8_t> encodeTone(int channels, int samples) {
    int error = 0;
    OpusEncoder* encoder = opus_encoder_create(48000, channels, OPUS_APPLICATION_AUDIO, &error);
    EXPECT_EQ(error, OPUS_OK);
    // 5760 samples at 48 kHz is 120 ms, so that case sets a 120 ms frame duration to code it as
    // one packet.
    if (samples == 5760) {
        opus_encoder_ctl(encoder, OPUS_SET_EXPERT_FRAME_DURATION(OPUS_FRAMESIZE_120_MS));
    }
    std::vector<float> pcm(static_cast<size_t>(samples) * channels);
    for (int i = 0; i < samples; ++i) {
        for (int k = 0; k < channels; ++k) {
            // The same 1 kHz tone in every channel, amplitude 0.3.
            pcm[i * channels + k] = 0.3f * std::sin(2 * M_PI * 1000 * i / 48000.0);
        }
    }
    std::vector<uint8_t> out(4000);
    const int n = opus_encode_float(encoder, pcm.data(), samples, out.data(), 4000);
    EXPECT_GT(n, 0);
    // On an encoder error n is not positive and the packet ends up empty.
    out.resize(n > 0 ? n : 0);
    opus_encoder_destroy(encoder);
    return out;
}

TEST(OpusDecoderTest, HeaderTable) {
    const struct {
        const char* what;
        std::vector<uint8_t> header;
        uint32_t channels;
        bool opens;
        const char* error;
    } cases[] = {
        {"family 255, 4 uncoupled streams", opusHead(4, 255, 4, 0, {0, 1, 2, 3}), 4, true, nullptr},
        {"family 255 with a coupled stream", opusHead(4, 255, 4, 1, {0, 1, 2, 3}), 4, false,
         "Invalid header!"},
        {"family 255 with fewer streams", opusHead(4, 255, 3, 0, {0, 1, 2, 2}), 4, false,
         "Encoded stream reported less channels than expected!"},
        {"stereo family 0 of 19 bytes", opusHead(2, 0, 0, 0, {}), 2, true, nullptr},
        {"stereo family 0 with a table", opusHead(2, 0, 1, 1, {0, 1}), 2, true, nullptr},
        {"family 0 with 3 channels", opusHead(3, 0, 1, 1, {0, 1, 2}), 3, false, "Invalid header!"},
        {"family 1, 6 channels, 4 streams, 2 coupled", opusHead(6, 1, 4, 2, {0, 4, 1, 2, 3, 5}), 6,
         true, nullptr},
        {"family 1 with more coupled than streams", opusHead(2, 1, 1, 2, {0, 1}), 2, false,
         "Invalid header!"},
        {"family 1 mapping past the streams", opusHead(2, 1, 1, 0, {0, 1}), 2, false,
         "Failed do initialize multichannel decoder."},
        {"mono family 255 without its table", opusHead(1, 255, 0, 0, {}), 1, false,
         "Invalid header!"},
        {"mono family 0", opusHead(1, 0, 0, 0, {}), 1, true, nullptr},
        {"input rate 8000 is only information", opusHead(1, 0, 0, 0, {}, 8000), 1, true, nullptr},
        {"no channels", opusHead(0, 0, 0, 0, {}), 0, false, "Invalid header!"},
        {"truncated", std::vector<uint8_t>{'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 1}, 1, false,
         "Invalid header!"},
        {"wrong magic", std::vector<uint8_t>(19, 'x'), 1, false, "Invalid header!"},
        {"empty", std::vector<uint8_t>{}, 1, false, "Empty header!"},
        {"channel count differs", opusHead(1, 0, 0, 0, {}), 2, false,
         "Number of channels read from Opus header is different than read from the stream!"},
    };
    for (const auto& c : cases) {
        Testing::LogCapture log;
        Testing::CountingAllocator allocator(100);
        Veradin::OpusDecoder decoder(allocator);
        std::vector<uint8_t> header = c.header;
        StreamDescription d = describe(header, c.channels);
        // An empty vector's data pointer is not relied on; the header pointer is set to null
        // explicitly.
        if (header.empty()) {
            d.headers[0] = nullptr;
        }
        EXPECT_EQ(decoder.open(d), c.opens) << c.what;
        if (c.error != nullptr) {
            EXPECT_TRUE(log.contains("ERROR", kModule, c.error)) << c.what;
        } else {
            EXPECT_TRUE(
                log.contains("INFO", kModule, "Successfully initialized Opus decoder for track 3."))
                << c.what;
        }
        // Close also runs after a failed open and must then free everything and log its line.
        decoder.close();
        EXPECT_EQ(allocator.live(), 0) << c.what;
        EXPECT_TRUE(log.contains("INFO", kModule, "Closed Opus decoder.")) << c.what;
    }
}

TEST(OpusDecoderTest, RefusesWrongCodecAndRatesOtherThan48k) {
    Testing::LogCapture log;
    Testing::CountingAllocator allocator(100);
    std::vector<uint8_t> header = opusHead(1, 0, 0, 0, {});
    Veradin::OpusDecoder wrongCodec(allocator);
    StreamDescription d = describe(header, 1);
    d.codec = CODEC_VORBIS;
    EXPECT_FALSE(wrongCodec.open(d));
    EXPECT_TRUE(log.contains("ERROR", kModule, "Wrong codec used to encode the stream!"));
    wrongCodec.close();
    Veradin::OpusDecoder wrongRate(allocator);
    // Any rate but 48000 is refused, here 44100.
    d = describe(header, 1, 44100);
    EXPECT_FALSE(wrongRate.open(d));
    EXPECT_TRUE(log.contains("ERROR", kModule,
                             "Opus does not support sampling rate of 44100d, supported rate is "
                             "48000."));
    wrongRate.close();
    EXPECT_EQ(allocator.live(), 0);
}

// Each internal allocation in turn is refused: open fails and nothing leaks,
// until there is enough memory for all of them.
TEST(OpusDecoderTest, EveryFailedAllocationFailsOpenWithoutLeaks) {
    for (const uint8_t channels : {1, 4}) {
        std::vector<uint8_t> header =
            channels == 1 ? opusHead(1, 0, 0, 0, {}) : opusHead(4, 255, 4, 0, {0, 1, 2, 3});
        bool opened = false;
        // Budgets 0 to 2 must fail for mono and 0 to 3 for four channels; the first budget that
        // opens ends the loop.
        for (int budget = 0; !opened && budget < 10; ++budget) {
            Testing::LogCapture log;
            Testing::CountingAllocator allocator(budget);
            Veradin::OpusDecoder decoder(allocator);
            opened = decoder.open(describe(header, channels));
            // The state, the mapping and the samples; with several channels
            // also the room for splitting packets into their streams.
            EXPECT_EQ(opened, budget == (channels == 1 ? 3 : 4)) << budget;
            decoder.close();
            EXPECT_EQ(allocator.live(), 0);
        }
        EXPECT_TRUE(opened);
    }
}

TEST(OpusDecoderTest, TwentyMillisecondPacketDecodesThenCopies) {
    Testing::LogCapture log;
    Testing::CountingAllocator allocator(100);
    Veradin::OpusDecoder decoder(allocator);
    std::vector<uint8_t> header = opusHead(1, 0, 0, 0, {});
    ASSERT_TRUE(decoder.open(describe(header, 1)));
    AudioBuffer buffer(&allocator);
    ASSERT_TRUE(buffer.allocate(1, 4096));
    Packet p{};
    bool full = false;
    const std::vector<uint8_t> tone = encodeTone(1, 960);
    p.data = tone.data();
    p.size = static_cast<uint32_t>(tone.size());
    // The first call only takes the payload: it clears p.data and returns false, and the second
    // call decodes and reports the packet consumed.
    EXPECT_FALSE(decoder.decode(p, buffer, full));
    EXPECT_EQ(p.data, nullptr);
    EXPECT_TRUE(decoder.decode(p, buffer, full));
    EXPECT_FALSE(full);
    // 960 samples landed at the start, the rest of the buffer is untouched.
    double energy = 0;
    // A sine of amplitude 0.3 has mean square 0.045, well above the 0.01 threshold, over samples
    // 480 to 959.
    for (int i = 480; i < 960; ++i) {
        energy += buffer.channel(0)[i] * buffer.channel(0)[i];
    }
    EXPECT_GT(energy / 480, 0.01);
    // Sample 960 lies past what one 20 ms packet decodes, so it must still be zero.
    EXPECT_EQ(buffer.channel(0)[960], 0.0f);
    buffer.release();
    decoder.close();
}

// A 120 ms packet (the longest Opus allows) decodes whole and fills a
// buffer stamped with its end time.
TEST(OpusDecoderTest, LongestPacketFitsAndFillsABuffer) {
    Testing::LogCapture log;
    Testing::CountingAllocator allocator(100);
    Veradin::OpusDecoder decoder(allocator);
    std::vector<uint8_t> header = opusHead(1, 0, 0, 0, {});
    ASSERT_TRUE(decoder.open(describe(header, 1)));
    AudioBuffer buffer(&allocator);
    ASSERT_TRUE(buffer.allocate(1, 4096));
    const std::vector<uint8_t> tone = encodeTone(1, 5760);
    Packet p{};
    p.data = tone.data();
    p.size = static_cast<uint32_t>(tone.size());
    bool full = false;
    EXPECT_FALSE(decoder.decode(p, buffer, full));
    // The payload is taken, so the packet counts as consumed; the samples
    // past this buffer wait for the next packet's calls.
    EXPECT_TRUE(decoder.decode(p, buffer, full));
    EXPECT_TRUE(full);
    // The buffer ends at 4096 samples, 4096/48000 s, which is 85,333,333 ns after truncation.
    EXPECT_EQ(p.pts, 85333333);
    EXPECT_EQ(log.count("ERROR"), 0u);
    buffer.release();
    decoder.close();
}

using Planes = std::vector<std::vector<float>>;

// Packets of a tone per channel in the given layout, `short20ms` of 20 ms
// then `long120ms` of 120 ms; packet `padded` gets 300 bytes of padding.
std::vector<std::vector<uint8_t>> encodeMultistream(int channels, int streams, int coupled,
                                                    const std::vector<uint8_t>& mapping,
                                                    int short20ms, int long120ms, int padded) {
    int error = 0;
    OpusMSEncoder* encoder = opus_multistream_encoder_create(
        48000, channels, streams, coupled, mapping.data(), OPUS_APPLICATION_AUDIO, &error);
    EXPECT_EQ(error, OPUS_OK);
    std::vector<std::vector<uint8_t>> packets;
    int sample = 0;
    for (int p = 0; p < short20ms + long120ms; ++p) {
        // Packets before short20ms hold 960 samples (20 ms), the rest 5760 (120 ms).
        const int samples = p < short20ms ? 960 : 5760;
        if (p == short20ms) {
            opus_multistream_encoder_ctl(encoder,
                                         OPUS_SET_EXPERT_FRAME_DURATION(OPUS_FRAMESIZE_120_MS));
        }
        std::vector<float> pcm(static_cast<size_t>(samples) * channels);
        // sample keeps counting across packets so each tone's phase continues; channel k gets 300
        // + 50 * (k mod 40) Hz, so 255 channels reuse 40 frequencies.
        for (int i = 0; i < samples; ++i, ++sample) {
            for (int k = 0; k < channels; ++k) {
                pcm[static_cast<size_t>(i) * channels + k] =
                    0.2f * static_cast<float>(
                               std::sin(2 * M_PI * (300 + 50 * (k % 40)) * sample / 48000.0));
            }
        }
        // Room for 9000 bytes per channel plus 1000; the encoder is offered 500 bytes less, so 300
        // bytes of padding still fit.
        std::vector<uint8_t> out(static_cast<size_t>(channels) * 1500 * 6 + 1000);
        const int n = opus_multistream_encode_float(encoder, pcm.data(), samples, out.data(),
                                                    static_cast<opus_int32>(out.size()) - 500);
        EXPECT_GT(n, 0);
        const int size = p == padded ? n + 300 : n;
        if (size != n) {
            // Padding grows the packet in place from n to n + 300 bytes across all its streams.
            EXPECT_EQ(opus_multistream_packet_pad(out.data(), n, size, streams), OPUS_OK);
        }
        out.resize(static_cast<size_t>(size));
        packets.push_back(out);
    }
    opus_multistream_encoder_destroy(encoder);
    return packets;
}

// libopus's own multistream decode of the packets, channel by channel.
Planes referenceDecode(const std::vector<std::vector<uint8_t>>& packets, int channels, int streams,
                       int coupled, const std::vector<uint8_t>& mapping) {
    int error = 0;
    OpusMSDecoder* reference =
        opus_multistream_decoder_create(48000, channels, streams, coupled, mapping.data(), &error);
    EXPECT_EQ(error, OPUS_OK);
    Planes expected(channels);
    // 5760 samples is the longest packet, so one packet's interleaved samples always fit.
    std::vector<float> interleaved(static_cast<size_t>(5760) * channels);
    for (const auto& packet : packets) {
        const int n = opus_multistream_decode_float(reference, packet.data(),
                                                    static_cast<opus_int32>(packet.size()),
                                                    interleaved.data(), 5760, 0);
        EXPECT_GT(n, 0);
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < channels; ++k) {
                expected[k].push_back(interleaved[static_cast<size_t>(i) * channels + k]);
            }
        }
    }
    opus_multistream_decoder_destroy(reference);
    return expected;
}

// Multistream packets come out of the adapter exactly as libopus's own
// multistream decoder gives them: coupled and uncoupled streams, a channel
// that repeats a stream, a silent channel, 20 and 120 ms packets, padding,
// and packets too large to split in place, which go to libopus whole.
TEST(OpusDecoderTest, MultistreamPacketsDecodeAsLibopusDoes) {
    std::vector<uint8_t> reversed(255);
    // Channel k reads stream 254 - k, reversing the order.
    for (int k = 0; k < 255; ++k) {
        reversed[k] = static_cast<uint8_t>(254 - k);
    }
    // In the first layout channels 0 and 3 come from the coupled stream, 1 and 4 both from the
    // mono stream, and 2 is silent (255).
    const struct {
        const char* what;
        int channels;
        int streams;
        int coupled;
        std::vector<uint8_t> mapping;
        int short20ms;
        int long120ms;
        int padded;
    } layouts[] = {
        {"a coupled and a mono stream, a repeat and a silence",
         5,
         2,
         1,
         {0, 2, 255, 1, 2},
         10,
         4,
         3},
        {"255 mono streams in reverse, too large to split", 255, 255, 0, reversed, 0, 2, -1},
    };
    for (const auto& l : layouts) {
        const std::vector<std::vector<uint8_t>> packets = encodeMultistream(
            l.channels, l.streams, l.coupled, l.mapping, l.short20ms, l.long120ms, l.padded);
        // First layout: 10 * 960 + 4 * 5760 = 32,640 samples, 32,328 after the 312 skipped, so 7
        // whole buffers, 28,672 samples per channel.
        Planes expected = referenceDecode(packets, l.channels, l.streams, l.coupled, l.mapping);
        // The adapter drops the header's pre-skip of 312 samples.
        for (auto& channel : expected) {
            channel.erase(channel.begin(), channel.begin() + 312);
        }

        Testing::LogCapture log;
        Testing::CountingAllocator allocator(100);
        Veradin::OpusDecoder decoder(allocator);
        // Both layouts open through a family 1 header carrying the layout's streams, coupled count
        // and table.
        std::vector<uint8_t> header =
            opusHead(static_cast<uint8_t>(l.channels), 1, static_cast<uint8_t>(l.streams),
                     static_cast<uint8_t>(l.coupled), l.mapping);
        ASSERT_TRUE(decoder.open(describe(header, l.channels))) << l.what;
        AudioBuffer buffer(&allocator);
        ASSERT_TRUE(buffer.allocate(l.channels, 4096));
        Planes decoded(l.channels);
        for (const auto& bytes : packets) {
            Packet p{};
            p.data = bytes.data();
            p.size = static_cast<uint32_t>(bytes.size());
            bool consumed = false;
            while (!consumed) {
                bool full = false;
                consumed = decoder.decode(p, buffer, full);
                // Only full buffers are collected, each a whole 4096 samples per channel.
                for (int k = 0; full && k < l.channels; ++k) {
                    decoded[k].insert(decoded[k].end(), buffer.channel(k),
                                      buffer.channel(k) + 4096);
                }
            }
        }
        EXPECT_EQ(log.count("ERROR"), 0u) << l.what;
        // Every whole buffer of the packets' samples.
        ASSERT_EQ(decoded[0].size(), expected[0].size() / 4096 * 4096) << l.what;
        for (int k = 0; k < l.channels; ++k) {
            // The reference tail past the last whole buffer is cut, since partial buffers were
            // never collected.
            expected[k].resize(decoded[k].size());
            ASSERT_EQ(decoded[k], expected[k]) << l.what << ", channel " << k;
        }
        buffer.release();
        decoder.close();
    }
}

TEST(OpusDecoderTest, GarbagePacketIsLoggedAndConsumed) {
    Testing::LogCapture log;
    Testing::CountingAllocator allocator(100);
    Veradin::OpusDecoder decoder(allocator);
    std::vector<uint8_t> header = opusHead(1, 0, 0, 0, {});
    ASSERT_TRUE(decoder.open(describe(header, 1)));
    AudioBuffer buffer(&allocator);
    ASSERT_TRUE(buffer.allocate(1, 4096));
    // Code 3 with a frame count of 0 is invalid.
    const uint8_t bad[] = {0x03, 0x00};
    Packet p{};
    p.data = bad;
    p.size = sizeof bad;
    bool full = false;
    // Even a packet that fails to decode is reported consumed, so the caller moves on after the
    // logged error.
    EXPECT_TRUE(decoder.decode(p, buffer, full));
    EXPECT_TRUE(log.contains("ERROR", kModule, "Failed to decode (single channel decoder)!"));
    buffer.release();
    decoder.close();
}

} // namespace

namespace {

// The samples of mono packets decoded through a header with this pre-skip
// and output gain (Q7.8 dB), whole buffers of 4,096.
std::vector<float> decodeMono(const std::vector<std::vector<uint8_t>>& packets, uint16_t preSkip,
                              int16_t gain, int64_t positionFirst = -1) {
    std::vector<uint8_t> header = opusHead(1, 0, 0, 0, {});
    // Pre-skip goes into bytes 10 and 11, little-endian.
    header[10] = static_cast<uint8_t>(preSkip);
    header[11] = static_cast<uint8_t>(preSkip >> 8);
    // Gain goes into bytes 16 and 17 as a signed little-endian Q7.8 value, so -6 * 256 = -1536
    // means -6 dB.
    header[16] = static_cast<uint8_t>(gain);
    header[17] = static_cast<uint8_t>(static_cast<uint16_t>(gain) >> 8);
    Testing::CountingAllocator allocator(100);
    Veradin::OpusDecoder decoder(allocator);
    EXPECT_TRUE(decoder.open(describe(header, 1)));
    AudioBuffer buffer(&allocator);
    EXPECT_TRUE(buffer.allocate(1, 4096));
    // A position set before the first packet arrives, as after a seek.
    if (positionFirst >= 0) {
        decoder.setPosition(positionFirst);
    }
    std::vector<float> decoded;
    for (const auto& bytes : packets) {
        Packet p{};
        p.data = bytes.data();
        p.size = static_cast<uint32_t>(bytes.size());
        bool consumed = false;
        while (!consumed) {
            bool full = false;
            consumed = decoder.decode(p, buffer, full);
            if (full) {
                decoded.insert(decoded.end(), buffer.channel(0), buffer.channel(0) + 4096);
            }
        }
    }
    buffer.release();
    decoder.close();
    return decoded;
}

} // namespace

// The pre-skip drops the stream's first samples only; the output gain scales
// every sample (-6 dB: by 10^(-6/20)).
TEST(OpusDecoderTest, PreSkipAndOutputGainShapeTheSound) {
    const std::vector<std::vector<uint8_t>> packets = encodeMultistream(1, 1, 0, {0}, 20, 0, -1);
    // 20 packets of 960 give 19,200 samples: 4 whole buffers (16,384) with no skip, and still 4
    // with 1000 skipped (18,200 left).
    const std::vector<float> whole = decodeMono(packets, 0, 0);
    const std::vector<float> skipped = decodeMono(packets, 1000, 0);
    const std::vector<float> quieter = decodeMono(packets, 0, -6 * 256);
    ASSERT_GE(whole.size(), 8192u);
    ASSERT_GE(skipped.size(), 4096u);
    // The first skipped buffer must equal the unskipped samples 1000 to 5095.
    EXPECT_TRUE(std::equal(skipped.begin(), skipped.begin() + 4096, whole.begin() + 1000));
    // A position at the start before the first packet (a loss flagged on it)
    // keeps the skip; a seek elsewhere first drops nothing.
    EXPECT_EQ(decodeMono(packets, 1000, 0, 0), skipped);
    EXPECT_EQ(decodeMono(packets, 1000, 0, 48000), whole);
    ASSERT_EQ(quieter.size(), whole.size());
    // 10^(-0.3) is about 0.501; every sample must match the scaled one within 1e-6.
    const float factor = std::pow(10.0f, -6.0f / 20);
    for (size_t i = 0; i < whole.size(); ++i) {
        ASSERT_NEAR(quieter[i], whole[i] * factor, 1e-6f) << "sample " << i;
    }
}
