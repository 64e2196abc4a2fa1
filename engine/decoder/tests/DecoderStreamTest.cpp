// The decoder streams driven by the real data reader and Ogg demuxer, with
// the test thread in the role of the playback thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AudioCheck.h"
#include "CountingAllocator.h"
#include "LogCapture.h"
#include "OggTestReader.h"
#include "decoder/DecoderRegistry.h"
#include "decoder/streams/AudioDecoderStream.h"
#include "decoder/streams/DecodedQueue.h"
#include "decoder/streams/VideoDecoderStream.h"
#include "demuxers/DataReader.h"
#include "input/FileInputStream.h"
#include "memory/MallocAllocator.h"
#include "memory/Rational.h"
#include "platform/FileHandle.h"

using namespace Veradin;
using namespace VeradinTest;
using Testing::CountingAllocator;
using Testing::LogCapture;

namespace {

struct Pipeline {
    Pipeline() { EXPECT_TRUE(reader.start()); }
    ~Pipeline() {
        reader.close();
        reader.stop();
        input.detach();
        file.close();
    }
    bool open(const std::string& path) {
        if (!file.open(path.c_str(), FileHandle::Read)) {
            ADD_FAILURE() << "cannot open " << path;
            return false;
        }
        input.attach(&file);
        return reader.open(&input);
    }
    void close() {
        reader.close();
        input.detach();
        file.close();
    }

    CountingAllocator heap;
    AudioBufferCache audioCache{&heap};
    FrameCache frameCache{&heap};
    AudioDecoderStream audio{&heap, &audioCache};
    VideoDecoderStream video{&heap, &frameCache};
    DataReader reader{&heap, &audio, &video};
    FileHandle file;
    FileInputStream input{&heap};
};

struct Drained : DecodedAudio {
    // The length of the last buffer where it ends part-way; 0 otherwise.
    uint32_t partial = 0;
};

// Takes buffers until the stream ends, as the playback thread does; fails
// after a generous minute.
Drained drain(Pipeline& p, uint32_t channels) {
    Drained out;
    out.channels.resize(channels);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        int64_t timestamp = 0;
        AudioBuffer* buffer = p.audio.takeBuffer(timestamp);
        if (buffer != nullptr) {
            // Only the last buffer ends part-way.
            EXPECT_TRUE(out.partial == 0) << "a short buffer before the last";
            EXPECT_EQ(buffer->samples(), AudioDecoderStream::kSamplesPerBuffer);
            if (buffer->length() != buffer->samples()) {
                out.partial = buffer->length();
            }
            for (uint32_t k = 0; k < channels; ++k) {
                out.channels[k].insert(out.channels[k].end(), buffer->channel(k),
                                       buffer->channel(k) + buffer->length());
            }
            out.timestamps.push_back(timestamp);
            p.audioCache.release(buffer);
        } else if (p.audio.isEndOfStream()) {
            return out;
        } else if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the stream did not end";
            return out;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

std::string fixturePath(const std::string& name) {
    if (name.rfind("external/", 0) == 0) {
        return std::string(EXTERNAL_TESTDATA_DIR) + "/" + name.substr(9);
    }
    if (name.rfind("shared/", 0) == 0) {
        return std::string(SHARED_FIXTURE_DIR) + "/" + name.substr(7);
    }
    return std::string(DECODER_FIXTURE_DIR) + "/" + name;
}

class AudioStreamFixtureTest : public testing::TestWithParam<const char*> {};

// Every buffer of the stream, in order, equals the adapter's own decode of
// the same packets read independently (which matches ffmpeg, see the
// reference tests) up to the end of the stream, stamped with the end of its
// last sample.
TEST_P(AudioStreamFixtureTest, DecodesThroughTheDataReaderLikeTheAdapterAlone) {
    const std::string path = fixturePath(GetParam());
    const OggTestStream stream = readOggAudio(path);
    MallocAllocator heap;
    AudioDecoder* decoder = createDecoder<AudioDecoder>(stream.codec, heap);
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(decoder->open(stream.description()));
    const DecodedAudio direct = decodeAll(*decoder, stream.packets, stream.channels, 4096, true);
    decoder->close();
    destroyDecoder(decoder, heap);

    LogCapture log;
    {
        Pipeline p;
        ASSERT_TRUE(p.open(path));
        const StreamDescription* description = p.audio.description();
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->timeBase.num, 1u);
        EXPECT_EQ(description->timeBase.den, stream.rate);
        EXPECT_EQ(p.audioCache.total(), (stream.rate + 4095) / 4096);
        const DecodedAudio ours = drain(p, stream.channels);
        ASSERT_EQ(ours.timestamps.size(), direct.timestamps.size());
        for (uint32_t k = 0; k < stream.channels; ++k) {
            EXPECT_TRUE(ours.channels[k] == direct.channels[k]) << "channel " << k;
        }
        const int64_t offset = ours.timestamps[0] - direct.timestamps[0];
        if (p.reader.beginning() <= 0) {
            EXPECT_EQ(offset, 0);
        }
        for (size_t i = 0; i < ours.timestamps.size(); ++i) {
            EXPECT_EQ(ours.timestamps[i], direct.timestamps[i] + offset) << i;
        }
        std::printf("%s: %zu buffers, first stamped %lld ns, pool of %u\n", GetParam(),
                    ours.timestamps.size(), static_cast<long long>(ours.timestamps[0]),
                    p.audioCache.total());
        p.close();
    }
    EXPECT_EQ(log.count("ERROR"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AudioStreamFixtureTest,
                         testing::Values("shared/speex-mono.ogg", "shared/speex-courtroom-13ch.ogg",
                                         "shared/vorbis-mono.ogg", "shared/vorbis-13ch.ogg",
                                         "shared/opus-mono.ogg", "shared/opus-stereo-family1.ogg",
                                         "shared/opus-13ch-family255.ogg",
                                         "shared/pcm-float-2ch.ogg", "speex-1ch-8k.ogg",
                                         "pcm-2ch-48k.ogg", "external/bbb_6ch_8kHz_opus.ogg",
                                         "external/empty.spx", "external/bear_vorbis.ogg",
                                         "external/bear_vorbis_gap.ogg",
                                         "external/bbb_1ch_16kHz_q10_vorbis.ogg"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c != 0; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

struct ContainerCase {
    const char* file;
    const char* ffmpegCodec;
};

class ContainerStreamTest : public testing::TestWithParam<ContainerCase> {};

// Matroska and WebM recordings (which the test's own Ogg reader cannot read)
// through the data reader, each channel against ffmpeg's decode of the file
// with the same codec library.
TEST_P(ContainerStreamTest, DecodesThroughTheDataReaderLikeFfmpeg) {
    const std::string path = fixturePath(GetParam().file);
    LogCapture log;
    Pipeline p;
    ASSERT_TRUE(p.open(path));
    const StreamDescription description = *p.audio.description();
    EXPECT_EQ(p.audioCache.total(), (description.rate + 4095) / 4096);
    DecodedAudio ours = drain(p, description.channels);
    p.close();
    EXPECT_EQ(log.count("ERROR"), 0u);
    ASSERT_FALSE(ours.timestamps.empty());
    const Channels reference = referenceDecode(path, GetParam().ffmpegCodec);
    ASSERT_EQ(reference.size(), description.channels);
    // ffmpeg drops an Opus stream's pre-skip, which the adapter delivers.
    int64_t lag = 0;
    if (description.codec == CODEC_OPUS) {
        lag = 312;
    }
    for (uint32_t k = 0; k < description.channels; ++k) {
        if (description.codec == CODEC_VORBIS) {
            for (float& value : ours.channels[k]) {
                value = as16BitLikeFfmpeg(description.codec, value);
            }
        }
        const double value = snr(reference[k], ours.channels[k], lag);
        std::printf("%s channel %u: SNR %.1f dB, %zu buffers\n", GetParam().file, k, value,
                    ours.timestamps.size());
        EXPECT_GE(value, 60.0) << "channel " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Matroska, ContainerStreamTest,
                         testing::Values(ContainerCase{"shared/mkv-no-tags.mkv", "libvorbis"},
                                         ContainerCase{"shared/mkv-no-cues-no-duration.mkv",
                                                       "libvorbis"}),
                         [](const testing::TestParamInfo<ContainerCase>& info) {
                             std::string name;
                             for (const char* c = info.param.file; *c != 0; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// Stereo Opus with a 19-byte header (mapping family 0, no table) plays in
// either container, also from laced blocks.
TEST(AudioStreamTest, StereoOpusWithoutMappingTablePlays) {
    for (const char* file :
         {"shared/mkv-laced.mkv", "external/bear-opus.mka", "external/bear.opus"}) {
        LogCapture log;
        Pipeline p;
        ASSERT_TRUE(p.open(fixturePath(file))) << file;
        const DecodedAudio ours = drain(p, 2);
        EXPECT_GE(ours.timestamps.size(), 10u) << file;
        EXPECT_EQ(log.count("ERROR"), 0u) << file;
        p.close();
    }
}

TEST(AudioStreamTest, FirstFullBufferAt48kHzIsStampedAtItsEnd) {
    Pipeline p;
    ASSERT_TRUE(p.open(fixturePath("pcm-2ch-48k.ogg")));
    EXPECT_EQ(p.audioCache.total(), 12u);
    const DecodedAudio ours = drain(p, 2);
    ASSERT_FALSE(ours.timestamps.empty());
    EXPECT_EQ(ours.timestamps[0], 85333333);
    p.close();
}

// Seeking resumes with the first packet whose end reaches the target; what
// comes out is the file's audio from that packet's start on.
TEST(AudioStreamTest, SeekResumesAtThePacketThatReachesTheTarget) {
    const std::string path = fixturePath("pcm-2ch-48k.ogg");
    const OggTestStream stream = readOggAudio(path);
    std::vector<float> whole;
    for (const TestPacket& packet : stream.packets) {
        for (size_t i = 0; i < packet.data.size(); i += 8) {
            float left;
            std::memcpy(&left, &packet.data[i], 4);
            whole.push_back(left);
        }
    }
    Pipeline p;
    ASSERT_TRUE(p.open(path));
    // Let the pool fill: every buffer is decoded and waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (p.audioCache.freeCount() != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    p.audio.prepareSeek();
    int64_t timestamp = 0;
    EXPECT_EQ(p.audio.takeBuffer(timestamp), nullptr) << "parked streams hand out nothing";
    int64_t position = 2000000000;
    ASSERT_TRUE(p.reader.seek(position));
    EXPECT_LE(position, 2000000000);
    const DecodedAudio ours = drain(p, 2);
    ASSERT_FALSE(ours.timestamps.empty());
    const int64_t target = (position * 48000 + 500000000) / 1000000000;
    const int64_t start = (ours.timestamps[0] * 48000 + 500000000) / 1000000000 - 4096;
    std::printf("seek to %lld ns: output starts at sample %lld (target %lld)\n",
                static_cast<long long>(position), static_cast<long long>(start),
                static_cast<long long>(target));
    EXPECT_LE(start, target);
    EXPECT_GT(start + 48000 / 10, target) << "starts within the packet reaching the target";
    // Whole buffers, and the last up to the last sample.
    const size_t count = ours.timestamps.size();
    for (size_t i = 1; i + 1 < count; ++i) {
        EXPECT_EQ((ours.timestamps[i] * 48000 + 500000000) / 1000000000, start + 4096 * (i + 1));
    }
    ASSERT_EQ(static_cast<size_t>(start) + ours.channels[0].size(), whole.size());
    EXPECT_EQ((ours.timestamps[count - 1] * 48000 + 500000000) / 1000000000,
              static_cast<int64_t>(whole.size()));
    EXPECT_TRUE(
        std::equal(ours.channels[0].begin(), ours.channels[0].end(), whole.begin() + start));
    // After the end, a seek to 0 brings the whole stream back.
    position = 0;
    ASSERT_TRUE(p.reader.seek(position));
    const DecodedAudio again = drain(p, 2);
    EXPECT_EQ(again.timestamps.size(), (whole.size() + 4095) / 4096);
    EXPECT_EQ(again.channels[0].size(), whole.size());
    p.close();
}

// After a seek, each buffer holds the audio of the time its timestamp says:
// no samples decoded before the seek linger in the adapter or in the buffer
// being filled. Compared with a continuous decode from the second buffer on
// (the first packets after the seek overlap with or predict from older audio:
// Vorbis is exact after one packet; Opus, restarted at least 200 ms before
// the asked time, is above 50 dB against the continuous decode there).
TEST(AudioStreamTest, AfterASeekBuffersHoldTheAudioOfTheirTime) {
    for (const char* file : {"shared/opus-mono.ogg", "shared/vorbis-mono.ogg"}) {
        const std::string path = fixturePath(file);
        const OggTestStream stream = readOggAudio(path);
        MallocAllocator heap;
        AudioDecoder* decoder = createDecoder<AudioDecoder>(stream.codec, heap);
        ASSERT_TRUE(decoder->open(stream.description()));
        const DecodedAudio direct = decodeAll(*decoder, stream.packets, 1);
        decoder->close();
        destroyDecoder(decoder, heap);

        Pipeline p;
        ASSERT_TRUE(p.open(path));
        // Stop with buffers decoded and a buffer half filled.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (p.audioCache.freeCount() != 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        int64_t position = 1000000000;
        ASSERT_TRUE(p.reader.seek(position));
        const DecodedAudio ours = drain(p, 1);
        ASSERT_GE(ours.timestamps.size(), 3u) << file;
        const int64_t end = rescale(ours.timestamps[1], kNanoseconds,
                                    Rational{1, static_cast<int32_t>(stream.rate)});
        // Timestamps are the sound's own, without the Opus pre-skip, as in
        // the continuous decode.
        const int64_t start = end - 4096;
        ASSERT_LE(static_cast<size_t>(start) + ours.channels[0].size() - 4096,
                  direct.channels[0].size() + 4096);
        std::vector<float> later(ours.channels[0].begin() + 4096, ours.channels[0].end());
        std::vector<float> expected(direct.channels[0].begin() + start, direct.channels[0].end());
        const double value = snr(expected, later, 0);
        const std::vector<float> third(later.begin() + 4096, later.end());
        const std::vector<float> thirdExpected(expected.begin() + 4096, expected.end());
        const double settled = snr(thirdExpected, third, 0);
        std::printf("%s after a seek: SNR %.1f dB from the second buffer on, %.1f dB from the "
                    "third\n",
                    file, value, settled);
        EXPECT_GE(value, 30.0) << file;
        EXPECT_GE(settled, 50.0) << file;
        p.close();
    }
}

// The sound after a seek depends on the seek point alone, not on what the
// adapter happened to decode before it: two pipelines with different
// histories (one decoded from the start until its pool was full, one sought
// elsewhere first) give the same buffers after the same seek. Playback and
// an offline render of the same span agree only so.
TEST(AudioStreamTest, AfterASeekTheSoundDoesNotDependOnWhatWasDecodedBefore) {
    for (const char* file :
         {"shared/speex-courtroom-13ch.ogg", "shared/speex-mono.ogg", "shared/opus-mono.ogg",
          "shared/pcm-float-2ch.ogg", "shared/vorbis-mono.ogg", "shared/vorbis-13ch.ogg"}) {
        const std::string path = fixturePath(file);
        const uint32_t channels = readOggAudio(path).channels;
        std::vector<DecodedAudio> results;
        for (const int64_t firstSeek : {int64_t{-1}, int64_t{1700000000}}) {
            Pipeline p;
            ASSERT_TRUE(p.open(path));
            // Until the pool is full, or until a buffer of the other place is
            // decoded.
            int64_t elsewhere = firstSeek;
            ASSERT_TRUE(firstSeek < 0 || p.reader.seek(elsewhere));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while ((firstSeek < 0 ? p.audioCache.freeCount() != 0
                                  : p.audioCache.freeCount() == p.audioCache.total()) &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            int64_t position = 700000000;
            ASSERT_TRUE(p.reader.seek(position));
            results.push_back(drain(p, channels));
            p.close();
        }
        ASSERT_FALSE(results[0].timestamps.empty()) << file;
        EXPECT_EQ(results[0].timestamps, results[1].timestamps) << file;
        for (uint32_t k = 0; k < channels; ++k) {
            EXPECT_TRUE(results[0].channels[k] == results[1].channels[k])
                << file << ", channel " << k;
        }
    }
}

TEST(AudioStreamTest, OpenRefusesStreamsWithoutATimeLineOrAdapter) {
    LogCapture log;
    CountingAllocator heap;
    AudioBufferCache audioCache(&heap);
    FrameCache frameCache(&heap);
    AudioDecoderStream audio(&heap, &audioCache);
    VideoDecoderStream video(&heap, &frameCache);
    ASSERT_TRUE(audio.startThread());
    ASSERT_TRUE(video.startThread());
    StreamDescription d{};
    d.mediaType = MEDIA_AUDIO;
    d.codec = CODEC_PCM;
    d.channels = 2;
    EXPECT_FALSE(audio.open(&d, 0));
    EXPECT_TRUE(log.contains("ERROR", "Decoder stream", "Invalid stream rate 0/2!"));
    d.mediaType = MEDIA_UNKNOWN;
    d.rate = 48000;
    EXPECT_FALSE(audio.open(&d, 0));
    EXPECT_TRUE(log.contains("ERROR", "Decoder stream", "Invalid stream type!"));
    d.mediaType = MEDIA_AUDIO;
    d.codec = CODEC_UNKNOWN;
    EXPECT_FALSE(audio.open(&d, 0));
    EXPECT_TRUE(
        log.contains("ERROR", "Decoder audio stream", "Failed to create audio decoder 'Unknown'!"));
    EXPECT_TRUE(log.contains("ERROR", "Decoder stream", "Failed to open stream data!"));
    EXPECT_EQ(audio.description(), nullptr);
    StreamDescription v{};
    v.mediaType = MEDIA_VIDEO;
    v.codec = CODEC_THEORA;
    v.rate = 25;
    v.channels = 0;
    v.width = 16;
    v.height = 16;
    EXPECT_FALSE(video.open(&v, 0));
    EXPECT_TRUE(log.contains("ERROR", "Decoder stream", "Invalid stream rate 25/0!"));
    v.channels = 1;
    VideoDecoder* theora = createDecoder<VideoDecoder>(CODEC_THEORA, heap);
    if (theora == nullptr) {
        EXPECT_FALSE(video.open(&v, 0));
        EXPECT_TRUE(log.contains("ERROR", "Decoder video stream",
                                 "Failed to create video decoder 'Theora'!"));
    }
    destroyDecoder(theora, heap);
    EXPECT_EQ(audioCache.total(), 0u);
    EXPECT_EQ(frameCache.total(), 0u);
    audio.stopThread();
    video.stopThread();
}

TEST(DecodedQueueTest, EntriesLeaveInTimestampOrder) {
    MallocAllocator heap;
    DecodedQueue<int> queue(&heap);
    int a = 1;
    int b = 2;
    ASSERT_TRUE(queue.insert(80000000, &a));
    ASSERT_TRUE(queue.insert(40000000, &b));
    EXPECT_EQ(queue.removeEarliest().object, &b);
    EXPECT_EQ(queue.removeEarliest().object, &a);
    EXPECT_TRUE(queue.isEmpty());
    std::mt19937 random(5);
    std::vector<int64_t> times;
    for (int i = 0; i < 1000; ++i) {
        times.push_back(random() % 300);
        ASSERT_TRUE(queue.insert(times.back(), &a));
    }
    std::sort(times.begin(), times.end());
    for (int64_t t : times) {
        EXPECT_EQ(queue.removeEarliest().timestamp, t);
    }
}

// Open, seek and close from the control thread while the demuxing and
// decoding threads run and a playback thread takes and returns buffers.
TEST(AudioStreamTest, ControlLoopUnderLoadNeitherDeadlocksNorLosesBuffers) {
    LogCapture log;
    Pipeline p;
    std::mutex playing;
    std::atomic<bool> done{false};
    std::atomic<long> taken{0};
    std::thread playback([&] {
        while (!done) {
            {
                std::lock_guard<std::mutex> guard(playing);
                int64_t timestamp = 0;
                AudioBuffer* buffer = p.audio.takeBuffer(timestamp);
                if (buffer != nullptr) {
                    ++taken;
                    p.audioCache.release(buffer);
                }
            }
            std::this_thread::yield();
        }
    });
    const char* files[] = {"shared/opus-13ch-family255.ogg", "shared/vorbis-mono.ogg",
                           "shared/speex-courtroom-13ch.ogg", "pcm-2ch-48k.ogg"};
    std::mt19937 random(11);
    // A first round grows the arrays that stay allocated between files; after
    // it, what a file allocates is freed again at its close.
    for (const char* file : files) {
        ASSERT_TRUE(p.open(fixturePath(file)));
        drain(p, p.audio.description()->channels);
        std::lock_guard<std::mutex> guard(playing);
        p.close();
    }
    const int before = p.heap.live();
    for (int round = 0; round < 12; ++round) {
        ASSERT_TRUE(p.open(fixturePath(files[round % 4])));
        for (int s = 0; s < 3; ++s) {
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 5));
            int64_t position = static_cast<int64_t>(random() % 1800) * 1000000;
            p.reader.seek(position);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 5));
        // The session parks its playback thread before it closes.
        std::lock_guard<std::mutex> guard(playing);
        p.close();
        EXPECT_EQ(p.heap.live(), before) << "a buffer was not back in its pool at close";
    }
    done = true;
    playback.join();
    EXPECT_GT(taken.load(), 0);
    EXPECT_EQ(log.count("ERROR"), 0u);
}

} // namespace
