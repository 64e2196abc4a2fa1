// Hand-made files for what the recordings do not show: the cue search, block
// numbers, timecodes, codec private data, frame rates, tags and damage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EbmlBuilder.h"
#include "LogCapture.h"
#include "MatroskaTestSupport.h"
#include "demuxers/matroska/MatroskaDemuxer.h"
#include "demuxers/matroska/WebMDemuxer.h"

using namespace MatroskaTest;
using Veradin::Testing::LogCapture;
namespace E = EbmlBuilder;

namespace {

// Log texts the tests look for; expectOpenFails matches them as substrings of the captured error
// lines.
constexpr const char* kCorrupted = "Failed to read next block from the input! Corrupted file?";
constexpr const char* kSegment = "Failed to parse segment information!";
constexpr const char* kTracks = "Failed to read track information!";

// One cluster for makeFile: its timecode in ticks and the relative timecode of each of its blocks.
struct ClusterSpec {
    uint64_t time;
    std::vector<int16_t> blocks; // relative timecodes
};

// One cue point for makeFile: its time, the cluster it points to by index into the cluster list,
// and the block number within that cluster.
struct CueSpec {
    uint64_t time;
    uint32_t cluster; // index into the clusters
    uint64_t blockNumber;
};

// Info with a timecode scale of 1000000 ns (1 ms ticks) and, optionally, a Duration of 40 ticks,
// which the tests see as an endTime of 40000000 ns.
E::Bytes info(bool withDuration = true) {
    return withDuration ? E::master(E::kInfo, {E::uint(E::kTimecodeScale, 1000000),
                                               E::floating(E::kDuration, 40.0)})
                        : E::master(E::kInfo, {E::uint(E::kTimecodeScale, 1000000)});
}

// A file of Info, `tracks`, `extra`, Cues (positions written in 8 bytes, so
// that their size does not depend on them) and the clusters; each block a
// keyframe of track 1 whose frame names its cluster and block.
E::Bytes makeFile(const std::vector<ClusterSpec>& clusters, const std::vector<CueSpec>& cues,
                  const E::Bytes& tracks = E::master(E::kTracks, {E::opusTrack(1, 1)}),
                  const E::Bytes& extra = "", bool withDuration = true) {
    std::vector<E::Bytes> written;
    for (size_t c = 0; c < clusters.size(); ++c) {
        E::Bytes payload = E::uint(E::kTimecode, clusters[c].time);
        for (size_t b = 0; b < clusters[c].blocks.size(); ++b) {
            // Flags 0x80 mark every block as a keyframe. The filler is 'a' + c * 8 + b, so block 1
            // of cluster 1 is filled with 'j'.
            payload += E::simpleBlock(1, clusters[c].blocks[b], 0x80,
                                      E::opusFrame(static_cast<char>('a' + c * 8 + b)));
        }
        written.push_back(E::element(E::kCluster, payload));
    }
    // Cues are built twice: first with zero positions only to learn their size, then with the real
    // cluster positions. With no cue specs, no Cues element is written at all.
    auto cueElement = [&](const std::vector<uint64_t>& positions) {
        if (cues.empty()) {
            return E::Bytes();
        }
        E::Bytes payload;
        for (size_t i = 0; i < cues.size(); ++i) {
            payload += E::master(
                E::kCuePoint,
                {E::uint(E::kCueTime, cues[i].time),
                 E::master(E::kCueTrackPositions,
                           {E::uint(E::kCueTrack, 1),
                            E::element(E::kCueClusterPosition, E::uintBytes(positions[i], 8)),
                            E::uint(E::kCueBlockNumber, cues[i].blockNumber)})});
        }
        return E::element(E::kCues, payload);
    };
    const E::Bytes head = info(withDuration) + tracks + extra;
    // Offsets count from the segment payload's first byte: clusters begin after Info, Tracks,
    // extra and the Cues.
    uint64_t offset = head.size() + cueElement(std::vector<uint64_t>(cues.size(), 0)).size();
    std::vector<uint64_t> clusterPositions;
    for (const E::Bytes& cluster : written) {
        clusterPositions.push_back(offset);
        offset += cluster.size();
    }
    std::vector<uint64_t> positions;
    for (const CueSpec& cue : cues) {
        // at() throws for a cue whose cluster index is past the built clusters.
        positions.push_back(clusterPositions.at(cue.cluster));
    }
    E::Bytes segment = head + cueElement(positions);
    for (const E::Bytes& cluster : written) {
        segment += cluster;
    }
    return E::ebmlHeader() + E::element(E::kSegment, segment);
}

// These Opus streams are timed in 1/48000 s, so 48 ticks make 1 ms; for example 4800 ticks give
// 100 ms.
int64_t ms(int64_t samples) {
    return samples / 48;
}

// Keeps only the captured lines that contain ERROR, so warnings and information lines do not count
// in expectOpenFails.
std::vector<std::string> errorLines(LogCapture& log) {
    std::vector<std::string> lines;
    for (const std::string& line : log.formattedLines()) {
        if (line.find("ERROR") != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Expects the open to fail with these error lines, in order, and no leak.
void expectOpenFails(const E::Bytes& bytes, std::vector<std::string> errors) {
    // Comparing the live count before and after the scope shows that a failed open gives back
    // everything it allocated.
    const long before = testHeap().live();
    {
        LogCapture log;
        Opened file(&bytes);
        // The probe must still choose Matroska, so the failure lies in open and not in probing.
        EXPECT_EQ(file.probed, "Matroska");
        ASSERT_FALSE(file.opened);
        // A failed open leaves no stream descriptions behind.
        EXPECT_EQ(file.streams.count(), 0u);
        const auto lines = errorLines(log);
        ASSERT_EQ(lines.size(), errors.size());
        for (size_t i = 0; i < errors.size(); ++i) {
            EXPECT_NE(lines[i].find(errors[i]), std::string::npos) << lines[i];
        }
    }
    EXPECT_EQ(testHeap().live(), before);
}

} // namespace

TEST(MatroskaDemuxerTest, SeekSearchesTheCuesAndStartsAtTheirBlock) {
    const E::Bytes bytes = makeFile({{0, {0, 5}}, {10, {0, 5}}, {20, {0, 5}}, {30, {0, 5}}},
                                    {{0, 0, 1}, {10, 1, 1}, {20, 2, 1}, {30, 3, 1}});
    Opened file(&bytes);
    ASSERT_TRUE(file.opened);
    // Targets resume from the cue at or below them, except the last cue at 30 ms, which is never
    // chosen, so 30 and 35 resume from 20. A negative target resumes from the first cue.
    const struct {
        int64_t target;
        int64_t found;
    } cases[] = {{0, 0}, {5, 0}, {10, 10}, {20, 20}, {25, 20}, {30, 20}, {35, 20}, {-5, 0}};
    for (const auto& c : cases) {
        int64_t position = c.target * 1000000;
        // seek writes the time it resumes from back into its argument.
        ASSERT_TRUE(file.demuxer->seek(position)) << c.target;
        EXPECT_EQ(position, c.found * 1000000) << c.target;
        // The two packets are the cue's block and the one 5 ms after it in the same cluster.
        const auto packets = readAll(*file.demuxer, 2);
        ASSERT_EQ(packets.size(), 2u);
        EXPECT_EQ(ms(packets[0].pts), c.found) << c.target;
        EXPECT_EQ(ms(packets[1].pts), c.found + 5) << c.target;
    }
}

TEST(MatroskaDemuxerTest, SeekCountsBlocksAndRestartsAfterTheEnd) {
    // Block number 3 counts from 1 within the cluster, so the cue points at the block with
    // relative timecode 40, which is at 1040 ms.
    const E::Bytes bytes = makeFile({{1000, {-1, 20, 40, 60}}, {2000, {0}}}, {{1040, 0, 3}});
    Opened file(&bytes);
    ASSERT_TRUE(file.opened);
    // startTime is 1000 ms, the first cluster's timecode, although that cluster's first block is
    // at 999 ms. endTime is Info's Duration of 40 ms, although the blocks run to 2000 ms.
    EXPECT_EQ(file.demuxer->startTime(), 1000000000);
    EXPECT_EQ(file.demuxer->endTime(), 40000000);
    const auto all = readAll(*file.demuxer);
    ASSERT_EQ(all.size(), 5u);
    // Relative timecode -1 in a cluster at 1000.
    EXPECT_EQ(all[0].pts, 999 * 48);
    // 960 ticks at 48 kHz make the 20 ms Opus frame.
    EXPECT_EQ(all[0].duration, 960u);
    EXPECT_EQ(all[0].flags, uint32_t{PACKET_FLAG_KEYFRAME});
    EXPECT_EQ(all[4].pts, 2000 * 48);
    uint32_t id;
    Packet packet;
    // Once every packet has been read, readPacket reports the end.
    EXPECT_FALSE(file.demuxer->readPacket(id, packet));

    int64_t position = 0;
    // A seek issued after the end still succeeds. The only cue, at 1040 ms, is used even for the
    // target 0 below it.
    ASSERT_TRUE(file.demuxer->seek(position));
    EXPECT_EQ(position, 1040000000);
    const auto again = readAll(*file.demuxer);
    ASSERT_EQ(again.size(), 3u);
    // The first packet after the seek is block 3 of the first cluster, which was the third packet
    // of the full pass.
    EXPECT_EQ(again[0].data, all[2].data);
}

TEST(MatroskaDemuxerTest, WithoutCuesSeekGoesToTheFirstBlock) {
    const E::Bytes bytes = makeFile({{0, {0, 20}}, {40, {0}}}, {});
    Opened file(&bytes);
    ASSERT_TRUE(file.opened);
    // Reading to the end first shows that the seek also works after the end.
    readAll(*file.demuxer);
    // With no Cues, any target resumes from the first block at 0, and all three blocks are read
    // again.
    int64_t position = 30000000;
    ASSERT_TRUE(file.demuxer->seek(position));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(readAll(*file.demuxer).size(), 3u);
}

// After the end of a recording a seek to 0 delivers its first block again,
// found through the cues. (The search stops below the last cue point that
// it passes, so 29.999 s starts from the cue at 28 s.)
TEST(MatroskaDemuxerTest, RecordingRestartsAfterItsEnd) {
    Opened file(fixture("seek-vp8-opus-30s.mkv"));
    ASSERT_TRUE(file.opened);
    // The cast reaches the Matroska accessors for segment information and cues.
    const auto* demuxer = static_cast<MatroskaDemuxer*>(file.demuxer);
    EXPECT_EQ(demuxer->timecodeScale(), 1000000u);
    EXPECT_STREQ(demuxer->muxingApp(), "Veradin make-recording");
    EXPECT_STREQ(demuxer->writingApp(), "Veradin make-recording");
    // The recording holds one cue per second, each pointing at the first block of its cluster.
    ASSERT_EQ(demuxer->cues().count(), 30u);
    for (uint32_t i = 0; i < 30; ++i) {
        EXPECT_EQ(demuxer->cues()[i].time, i * 1000u);
        EXPECT_EQ(demuxer->cues()[i].blockNumber, 1u);
    }
    const auto first = readAll(*file.demuxer);
    ASSERT_GT(first.size(), 2000u);
    const struct {
        int64_t target;
        int64_t found;
    } cases[] = {{0, 0}, {14500, 14000}, {29999, 28000}, {0, 0}};
    for (const auto& c : cases) {
        int64_t position = c.target * 1000000;
        ASSERT_TRUE(file.demuxer->seek(position));
        EXPECT_EQ(position, c.found * 1000000);
        const auto packets = readAll(*file.demuxer, 1);
        ASSERT_EQ(packets.size(), 1u);
        // The first packet after each seek must be a keyframe.
        EXPECT_NE(packets[0].flags & PACKET_FLAG_KEYFRAME, 0u);
    }
    int64_t position = 0;
    ASSERT_TRUE(file.demuxer->seek(position));
    const auto again = readAll(*file.demuxer);
    // A seek to 0 replays the whole recording: the same packet count, first frame and last frame.
    ASSERT_EQ(again.size(), first.size());
    EXPECT_EQ(again.front().data, first.front().data);
    EXPECT_EQ(again.back().data, first.back().data);
}

TEST(MatroskaDemuxerTest, OnlyEnabledStreamsProducePackets) {
    Opened file(fixture("mkv-opus-vp8.mkv"));
    ASSERT_TRUE(file.opened);
    const uint32_t total = static_cast<uint32_t>(readAll(*file.demuxer).size());
    // Disabling stream 100 removes its 50 packets from the next pass; every remaining packet
    // belongs to stream 1.
    file.demuxer->setStreamEnabled(100, false);
    // The seek to 0 rewinds for a second full pass.
    int64_t position = 0;
    ASSERT_TRUE(file.demuxer->seek(position));
    const auto audio = readAll(*file.demuxer);
    EXPECT_EQ(audio.size(), total - 50u);
    for (const auto& p : audio) {
        EXPECT_EQ(p.id, 1u);
    }
}

namespace {

// The three Vorbis header packets of a generator recording.
std::vector<std::string> vorbisHeaders() {
    Opened file(fixture("mkv-no-tags.mkv"));
    std::vector<std::string> headers;
    // Each of the three headers is copied out of the opened stream's header buffers; a failed open
    // gives no headers.
    for (uint32_t h = 0; file.opened && h < 3; ++h) {
        headers.emplace_back(reinterpret_cast<const char*>(file.streams[0].headers[h]),
                             file.streams[0].headerSizes[h]);
    }
    return headers;
}

// Xiph lacing: a count byte of packets minus one, then the size of each packet but the last as
// runs of 255 ended by a smaller byte, then the packets themselves. For example, a 600-byte
// packet's size is 255, 255, 90. countByte replaces the computed count byte.
std::string xiphLace(const std::vector<std::string>& packets, int countByte = -1) {
    std::string out(1, static_cast<char>(countByte >= 0 ? countByte : packets.size() - 1));
    for (size_t i = 0; i + 1 < packets.size(); ++i) {
        size_t size = packets[i].size();
        for (; size >= 255; size -= 255) {
            out += '\xFF';
        }
        out += static_cast<char>(size);
    }
    for (const std::string& p : packets) {
        out += p;
    }
    return out;
}

// A one-block file whose only track is stereo 44.1 kHz Vorbis with this CodecPrivate.
E::Bytes vorbisFile(const std::string& codecPrivate) {
    const E::Bytes track =
        E::master(E::kTrackEntry,
                  {E::uint(E::kTrackNumber, 1), E::uint(E::kTrackUid, 1), E::uint(E::kTrackType, 2),
                   E::text(E::kCodecId, "A_VORBIS"), E::element(E::kCodecPrivate, codecPrivate),
                   E::master(E::kAudio, {E::floating(E::kSamplingFrequency, 44100),
                                         E::uint(E::kChannels, 2)})});
    return makeFile({{0, {0}}}, {}, E::master(E::kTracks, {track}));
}

} // namespace

TEST(MatroskaDemuxerTest, XiphLacedPrivateDataGivesTwoOrThreeHeaders) {
    const auto headers = vorbisHeaders();
    ASSERT_EQ(headers.size(), 3u);
    // The last packet's size is not written, so a setup header over 255 bytes checks that its
    // length is taken from what remains after the others.
    ASSERT_GT(headers[2].size(), 255u);
    {
        const E::Bytes bytes = vorbisFile(xiphLace(headers));
        Opened file(&bytes);
        ASSERT_TRUE(file.opened);
        for (uint32_t h = 0; h < 3; ++h) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.streams[0].headers[h]),
                                  file.streams[0].headerSizes[h]),
                      headers[h]);
        }
    }
    // A long first packet needs a run of 255s.
    {
        const std::string longFirst = headers[0] + std::string(600, 'x');
        const E::Bytes bytes = vorbisFile(xiphLace({longFirst, headers[1], headers[2]}));
        Opened file(&bytes);
        ASSERT_TRUE(file.opened);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.streams[0].headers[0]),
                              file.streams[0].headerSizes[0]),
                  longFirst);
        // The second header starts right after the long first one, so its size shows that the run
        // of 255s was summed correctly.
        EXPECT_EQ(file.streams[0].headerSizes[1], headers[1].size());
    }
    // Vorbis data must split into exactly three non-empty packets. Each of these inputs instead
    // fails the open with the track error and then the segment error.
    const struct {
        const char* what;
        std::string data;
    } failing[] = {
        {"one packet", xiphLace({headers[0]}, 0)},
        {"four packets", xiphLace({headers[0], headers[1], headers[2], "x"})},
        {"two packets: no setup header", xiphLace({headers[0], headers[1]})},
        {"sizes past the data", xiphLace({headers[0], headers[1], ""}).substr(0, 30)},
        {"empty last packet", xiphLace({headers[0], headers[1], ""})},
        {"empty", ""},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.what);
        expectOpenFails(vorbisFile(c.data), {kTracks, kSegment});
    }
}

namespace {

// A Tracks element holding one VP8 track numbered 1 with UID 100. The elements in `extra` go
// before Video, and withVideo false leaves out the Video element with its 160x120 size.
E::Bytes vp8Track(std::initializer_list<E::Bytes> extra, bool withVideo = true) {
    E::Bytes payload = E::uint(E::kTrackNumber, 1) + E::uint(E::kTrackUid, 100) +
                       E::uint(E::kTrackType, 1) + E::text(E::kCodecId, "V_VP8");
    for (const E::Bytes& e : extra) {
        payload += e;
    }
    if (withVideo) {
        payload +=
            E::master(E::kVideo, {E::uint(E::kPixelWidth, 160), E::uint(E::kPixelHeight, 120)});
    }
    return E::master(E::kTracks, {E::element(E::kTrackEntry, payload)});
}

} // namespace

TEST(MatroskaDemuxerTest, VideoFrameRatesComeFromTheTableOrTheirFraction) {
    // Common durations map to their usual rates, for example 40 ms to 25/1 and 33366667 ns to
    // 30000/1001, while 30 ms gives the exact 100/3. A DefaultDuration over 32 bits, a FrameRate
    // below 1/1000, a FrameRate inside Video or no rate at all give 1/1. DefaultDuration wins over
    // FrameRate.
    const struct {
        const char* what;
        E::Bytes track;
        uint32_t num;
        uint32_t den;
    } cases[] = {
        {"40000000 ns", vp8Track({E::uint(E::kDefaultDuration, 40000000)}), 25, 1},
        {"33366667 ns", vp8Track({E::uint(E::kDefaultDuration, 33366667)}), 30000, 1001},
        {"30000000 ns", vp8Track({E::uint(E::kDefaultDuration, 30000000)}), 100, 3},
        {"41708333 ns", vp8Track({E::uint(E::kDefaultDuration, 41708333)}), 24000, 1001},
        {"41666667 ns", vp8Track({E::uint(E::kDefaultDuration, 41666667)}), 24, 1},
        {"20000000 ns", vp8Track({E::uint(E::kDefaultDuration, 20000000)}), 50, 1},
        {"16683333 ns", vp8Track({E::uint(E::kDefaultDuration, 16683333)}), 60000, 1001},
        {"8341675 ns", vp8Track({E::uint(E::kDefaultDuration, 8341675)}), 2997, 25},
        {"quotient too large", vp8Track({E::uint(E::kDefaultDuration, 4294967297)}), 1, 1},
        {"FrameRate 29.97", vp8Track({E::floating(E::kFrameRate, 29.97)}), 30000, 1001},
        {"FrameRate 12.5", vp8Track({E::floating(E::kFrameRate, 12.5)}), 25, 2},
        {"FrameRate below 1/1000", vp8Track({E::floating(E::kFrameRate, 0.0001)}), 1, 1},
        {"DefaultDuration first",
         vp8Track({E::floating(E::kFrameRate, 12.5), E::uint(E::kDefaultDuration, 40000000)}), 25,
         1},
        {"FrameRate inside Video",
         E::master(
             E::kTracks,
             {E::master(E::kTrackEntry, {E::uint(E::kTrackNumber, 1), E::uint(E::kTrackUid, 100),
                                         E::uint(E::kTrackType, 1), E::text(E::kCodecId, "V_VP8"),
                                         E::master(E::kVideo, {E::uint(E::kPixelWidth, 160),
                                                               E::uint(E::kPixelHeight, 120),
                                                               E::floating(E::kFrameRate, 50)})})}),
         1, 1},
        {"no rate", vp8Track({}), 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const E::Bytes bytes = makeFile({{0, {0}}}, {}, c.track);
        Opened file(&bytes);
        ASSERT_TRUE(file.opened);
        ASSERT_EQ(file.streams.count(), 1u);
        // For video, rate and channels hold the frame rate's numerator and denominator.
        EXPECT_EQ(file.streams[0].rate, c.num);
        EXPECT_EQ(file.streams[0].channels, c.den);
    }
    // The generator writes DefaultDuration from its frame rate.
    const struct {
        const char* file;
        uint32_t num;
        uint32_t den;
    } written[] = {{"vp8-fps-30000-1001.mkv", 30000, 1001},
                   {"vp8-fps-24000-1001.mkv", 24000, 1001},
                   {"vp8-fps-50.mkv", 50, 1},
                   {"vp8-fps-100-3.mkv", 100, 3}};
    for (const auto& w : written) {
        SCOPED_TRACE(w.file);
        // ownFixture files come from the engine's own recording generator.
        Opened file(ownFixture(w.file));
        ASSERT_TRUE(file.opened);
        EXPECT_EQ(file.streams[0].rate, w.num);
        EXPECT_EQ(file.streams[0].channels, w.den);
        // Frame numbers count up by one.
        const auto packets = readAll(*file.demuxer);
        for (size_t i = 0; i < packets.size(); ++i) {
            // pts equals the packet's index, so the time base is one frame.
            EXPECT_EQ(packets[i].pts, static_cast<int64_t>(i));
            EXPECT_EQ(packets[i].duration, 1u);
        }
    }
}

// Video without DefaultDuration keeps its blocks' times (a missing frame
// leaves its gap) in milliseconds, and its frame rate is the one they show.
TEST(MatroskaDemuxerTest, VideoWithoutFrameDurationIsTimedByItsBlocks) {
    // The blocks are at 0, 40, 80, 120 and 200 ms in one cluster at 0.
    const E::Bytes bytes = makeFile({{0, {0, 40, 80, 120, 200}}}, {}, vp8Track({}));
    Opened file(&bytes);
    ASSERT_TRUE(file.opened);
    ASSERT_EQ(file.streams.count(), 1u);
    // The time base of 1/1000 s is the 1000000 ns timecode scale that info() writes.
    EXPECT_EQ(file.streams[0].timeBase.num, 1u);
    EXPECT_EQ(file.streams[0].timeBase.den, 1000u);
    EXPECT_EQ(file.streams[0].rate, 20u);
    EXPECT_EQ(file.streams[0].channels, 1u);
    std::vector<int64_t> times;
    for (const DemuxedPacket& p : readAll(*file.demuxer)) {
        times.push_back(p.pts);
    }
    EXPECT_EQ(times, (std::vector<int64_t>{0, 40, 80, 120, 200}));
}

// Without a Duration the end is where the last blocks of a known track end
// (found by their cluster's identifier from the end of the file, or through
// the last cue); -1 where no block tells it.
TEST(MatroskaDemuxerTest, WithoutDurationTheEndComesFromTheLastBlocks) {
    const E::Bytes tracks = E::master(E::kTracks, {E::opusTrack(1, 1)});
    // A cluster with a block of track 1 at +0 and a block of `track` at +20 ms.
    auto cluster = [](uint64_t time, uint32_t track) {
        return E::element(E::kCluster, E::uint(E::kTimecode, time) +
                                           E::simpleBlock(1, 0, 0x80, E::opusFrame()) +
                                           E::simpleBlock(track, 20, 0x80, E::opusFrame()));
    };
    // The end is the last known-track block's time plus its 20 ms frame: 1020 + 20 = 1040 ms with
    // two clusters, and 1000 + 20 when the last block is of track 9. The live cluster of unknown
    // size gives 500 + 20. With no known block at all, endTime is -1 and nothing is read.
    const struct {
        const char* what;
        E::Bytes bytes;
        int64_t end;
        size_t packets;
    } cases[] = {
        {"two clusters", E::file({info(false), tracks, cluster(0, 1), cluster(1000, 1)}),
         1040000000, 4},
        {"last block of an unknown track",
         E::file({info(false), tracks, cluster(0, 1), cluster(1000, 9)}), 1020000000, 3},
        {"only blocks of an unknown track after the first",
         E::file({info(false), tracks,
                  E::element(E::kCluster, E::uint(E::kTimecode, 0) +
                                              E::simpleBlock(9, 0, 0x80, E::opusFrame()))}),
         -1, 0},
        {"no Duration and a live cluster",
         E::file({info(false), tracks, cluster(0, 1),
                  E::id(E::kCluster) + E::size(kEbmlUnknownSize, 8) + E::uint(E::kTimecode, 500) +
                      E::simpleBlock(1, 0, 0x80, E::opusFrame())}),
         520000000, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Opened file(&c.bytes);
        ASSERT_TRUE(file.opened);
        EXPECT_EQ(file.demuxer->endTime(), c.end);
        EXPECT_EQ(readAll(*file.demuxer).size(), c.packets);
    }
    // The same holds when the last cluster is reached through the last cue: its block at 1020 ms
    // ends at 1040.
    const E::Bytes withCues = makeFile({{0, {0}}, {1000, {0, 20}}}, {{0, 0, 1}, {1000, 1, 1}},
                                       E::master(E::kTracks, {E::opusTrack(1, 1)}), "", false);
    Opened file(&withCues);
    ASSERT_TRUE(file.opened);
    EXPECT_EQ(file.demuxer->endTime(), 1040000000);
}

TEST(MatroskaDemuxerTest, TracksThatCannotPlayAreSkippedOrFailTheFile) {
    // Opus declared as a video track, and a video track without a picture size.
    const E::Bytes wrongType =
        E::master(E::kTrackEntry, {E::uint(E::kTrackNumber, 2), E::uint(E::kTrackUid, 2),
                                   E::uint(E::kTrackType, 1), E::text(E::kCodecId, "A_OPUS")});
    {
        // The Opus entry typed as video is skipped, leaving track 1 as the only stream, with id 1.
        const E::Bytes bytes =
            makeFile({{0, {0}}}, {}, E::master(E::kTracks, {wrongType, E::opusTrack(1, 1)}));
        Opened file(&bytes);
        ASSERT_TRUE(file.opened);
        ASSERT_EQ(file.streams.count(), 1u);
        EXPECT_EQ(file.streams[0].id, 1u);
        EXPECT_EQ(readAll(*file.demuxer).size(), 1u);
    }
    // Unlike the skipped entry, a VP8 track without a Video element fails the whole open.
    expectOpenFails(makeFile({{0, {0}}}, {}, vp8Track({}, false)), {kTracks, kSegment});
    // Track number 0 also fails the open.
    expectOpenFails(makeFile({{0, {0}}}, {}, E::master(E::kTracks, {E::opusTrack(0, 1)})),
                    {kTracks, kSegment});
    // A sampling frequency of 0, a negative one, one below 1 or 3e9 each fail the open.
    for (double rate : {0.0, -8000.0, 0.5, 3e9}) {
        SCOPED_TRACE(rate);
        const E::Bytes track = E::master(
            E::kTrackEntry, {E::uint(E::kTrackNumber, 1), E::uint(E::kTrackUid, 1),
                             E::uint(E::kTrackType, 2), E::text(E::kCodecId, "A_OPUS"),
                             E::master(E::kAudio, {E::floating(E::kSamplingFrequency, rate)})});
        expectOpenFails(makeFile({{0, {0}}}, {}, E::master(E::kTracks, {track})),
                        {kTracks, kSegment});
    }
}

namespace {

E::Bytes simpleTag(const std::string& name, const std::string& value) {
    return E::master(E::kSimpleTag, {E::text(E::kTagName, name), E::text(E::kTagString, value)});
}

// Lists a stream's tags as name=value and checks that each stored length matches its
// null-terminated string; a stream without tags gives an empty list.
std::vector<std::string> tagTexts(const StreamDescription& d) {
    std::vector<std::string> texts;
    for (uint32_t i = 0; d.tags != nullptr && i < d.tags->count; ++i) {
        const Tag& t = d.tags->entries[i];
        EXPECT_EQ(std::strlen(t.name), t.nameLength);
        EXPECT_EQ(std::strlen(t.value), t.valueLength);
        texts.push_back(std::string(t.name) + "=" + t.value);
    }
    return texts;
}

} // namespace

TEST(MatroskaDemuxerTest, TagsGoToTheirTrackOrToEveryTrack) {
    {
        Opened file(fixture("mkv-vorbis-theora.mkv"));
        ASSERT_TRUE(file.opened);
        // Tags aimed at track 1 stay on stream 1, in file order.
        EXPECT_EQ(tagTexts(*file.stream(1)),
                  (std::vector<std::string>{"CODE0=SED", "NAME0=Sędzia", "CODE1=LAW1",
                                            "NAME1=Ławnik 1"}));
        // Stream 100 has no tags of its own and none without a target, so it has no tag list at
        // all.
        EXPECT_EQ(file.stream(100)->tags, nullptr);
    }
    {
        Opened file(fixture("mkv-untargeted-tags.mkv"));
        ASSERT_TRUE(file.opened);
        // Tags without a target go to every stream, in addition to that stream's own tags.
        const std::vector<std::string> untargeted = {"ROOM=Sala_3", "COURT=SR", "A=1", "B=2",
                                                     "C=3"};
        EXPECT_EQ(tagTexts(*file.stream(100)), untargeted);
        const auto audio = tagTexts(*file.stream(1));
        for (const std::string& tag : untargeted) {
            EXPECT_NE(std::find(audio.begin(), audio.end(), tag), audio.end()) << tag;
        }
        EXPECT_NE(std::find(audio.begin(), audio.end(), "NAME0=Sędzia"), audio.end());
    }
    // A Tag for another track, a SimpleTag without value, and SimpleTags
    // nested 100000 deep, which are not descended into. (The headers are
    // made from the inside out, each wrapping everything after it.)
    const E::Bytes inner = simpleTag("DEEP", "x");
    std::vector<E::Bytes> headers;
    // Starting from the innermost tag, each header's size covers the inner tag plus every header
    // already made, so the outermost header is built last.
    uint64_t size = inner.size();
    for (int i = 0; i < 100000; ++i) {
        headers.push_back(E::id(E::kSimpleTag) + E::size(size));
        size += headers.back().size();
    }
    E::Bytes nested;
    nested.reserve(size);
    for (auto h = headers.rbegin(); h != headers.rend(); ++h) {
        nested += *h;
    }
    nested += inner;
    const E::Bytes tags = E::master(
        E::kTags,
        {E::master(E::kTag, {E::master(E::kTargets, {E::uint(E::kTagTrackUid, 2)}),
                             simpleTag("OTHER", "track")}),
         E::master(E::kTag, {E::master(E::kTargets, {E::uint(E::kTagTrackUid, 1)}),
                             E::master(E::kSimpleTag, {E::text(E::kTagName, "EMPTY")}),
                             E::element(E::kSimpleTag, E::text(E::kTagName, "TOP") + nested)})});
    const E::Bytes bytes =
        makeFile({{0, {0}}}, {}, E::master(E::kTracks, {E::opusTrack(1, 1)}), tags);
    Opened file(&bytes);
    ASSERT_TRUE(file.opened);
    // Only the Tag for UID 1 applies. EMPTY has no TagString and shows an empty value, TOP
    // likewise, and the DEEP tag inside the nesting never appears.
    EXPECT_EQ(tagTexts(file.streams[0]), (std::vector<std::string>{"EMPTY=", "TOP="}));
}

// A TrackUID beyond 32 bits gives its track the track number as stream id,
// or the next number no other track uses; its tags still find it by UID.
TEST(MatroskaDemuxerTest, SixtyFourBitTrackUidsPlayAndKeepTheirTags) {
    const uint64_t big = 0xF123456789ABCDEFu;
    const E::Bytes tags = E::master(
        E::kTags, {E::master(E::kTag, {E::master(E::kTargets, {E::uint(E::kTagTrackUid, big)}),
                                       simpleTag("CODE0", "SED")}),
                   E::master(E::kTag, {E::master(E::kTargets, {E::uint(E::kTagTrackUid, big + 1)}),
                                       simpleTag("CODE0", "LAW")})});
    // A UID that fits 32 bits becomes the stream id. Track 1's 64-bit UID gives it its track
    // number 1 unless another track's UID is 1, as track 2's is; it then takes the next unused
    // number, 2. With two large UIDs, both tracks keep their numbers.
    const struct {
        const char* what;
        E::Bytes tracks;
        std::vector<uint32_t> ids;
    } cases[] = {
        {"track number free", E::master(E::kTracks, {E::opusTrack(1, big)}), {1}},
        {"track number taken by a later UID",
         E::master(E::kTracks, {E::opusTrack(1, big), E::opusTrack(2, 1)}),
         {2, 1}},
        {"two large UIDs",
         E::master(E::kTracks, {E::opusTrack(1, big), E::opusTrack(2, big + 1)}),
         {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const E::Bytes bytes = makeFile({{0, {0}}}, {}, c.tracks, tags);
        Opened file(&bytes);
        ASSERT_TRUE(file.opened);
        ASSERT_EQ(file.streams.count(), c.ids.size());
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(file.streams[i].id, c.ids[i]) << i;
        }
        // The first stream keeps the tags aimed at its 64-bit UID, not those aimed at big + 1.
        EXPECT_EQ(tagTexts(file.streams[0]), std::vector<std::string>{"CODE0=SED"});
        // The blocks of track 1 reach its stream.
        const auto packets = readAll(*file.demuxer);
        ASSERT_EQ(packets.size(), 1u);
        // Blocks carry track number 1, and they reach whatever stream id that track was given.
        EXPECT_EQ(packets[0].id, c.ids[0]);
    }
}

TEST(MatroskaDemuxerTest, DamagedSegmentsFailWithTheirMessages) {
    const E::Bytes tracks = E::master(E::kTracks, {E::opusTrack(1, 1)});
    const E::Bytes cluster = E::element(
        E::kCluster, E::uint(E::kTimecode, 0) + E::simpleBlock(1, 0, 0x80, E::opusFrame()));
    // Each case lists its error lines, ending with the segment error. A segment without a cluster
    // fails while building the seek head. A 50-byte Void with one byte left in the segment fails
    // at its header. A block placed before its cluster's Timecode fails the first cluster.
    const struct {
        const char* what;
        E::Bytes bytes;
        std::vector<std::string> errors;
    } cases[] = {
        {"no segment",
         E::ebmlHeader() + E::element(E::kVoid, "xx"),
         {"Failed to read segment header info!", kSegment}},
        {"unknown-size element before the segment",
         E::ebmlHeader() + E::id(E::kVoid) + E::unknownSize() + E::element(E::kSegment, ""),
         {"Failed to skip element in search for segment!", kSegment}},
        {"no cluster", E::file({info(), tracks}), {"Failed to build seek head!", kSegment}},
        {"element past the segment end",
         E::ebmlHeader() + E::id(E::kSegment) + E::size(info().size() + 3) + info() +
             E::id(E::kVoid) + E::size(50) + std::string(60, '\0'),
         {"Failed to read element header!", "Failed to build seek head!", kSegment}},
        {"seek head of unknown size",
         E::file({E::id(E::kSeekHead) + E::unknownSize(), info(), tracks, cluster}),
         {"Failed to read seek head element!", "Failed to build seek head!", kSegment}},
        {"timecode scale 0",
         E::file({E::master(E::kInfo, {E::uint(E::kTimecodeScale, 0)}), tracks, cluster}),
         {"Failed to read segment information!", kSegment}},
        {"info child past the info",
         E::file({E::element(E::kInfo, E::id(E::kTimecodeScale) + E::size(8) + "\x01"), tracks,
                  cluster}),
         {"Failed to read segment information!", kSegment}},
        {"tags with a child past them",
         E::file({info(), tracks,
                  E::element(E::kTags, E::master(E::kTag, {}) + E::id(E::kTag) + E::size(9)),
                  cluster}),
         {"Failed to read tags!", kSegment}},
        {"cue times going back",
         E::file({info(), tracks,
                  E::master(
                      E::kCues,
                      {E::master(E::kCuePoint, {E::uint(E::kCueTime, 5),
                                                E::master(E::kCueTrackPositions,
                                                          {E::uint(E::kCueTrack, 1),
                                                           E::uint(E::kCueClusterPosition, 1)})}),
                       E::master(E::kCuePoint, {E::uint(E::kCueTime, 4),
                                                E::master(E::kCueTrackPositions,
                                                          {E::uint(E::kCueTrack, 1),
                                                           E::uint(E::kCueClusterPosition, 1)})})}),
                  cluster}),
         {"Failed to read cueing points!", kSegment}},
        {"cue block number 0",
         E::file({info(), tracks,
                  E::master(E::kCues, {E::master(E::kCuePoint,
                                                 {E::uint(E::kCueTime, 5),
                                                  E::master(E::kCueTrackPositions,
                                                            {E::uint(E::kCueTrack, 1),
                                                             E::uint(E::kCueClusterPosition, 1),
                                                             E::uint(E::kCueBlockNumber, 0)})})}),
                  cluster}),
         {"Failed to read cueing points!", kSegment}},
        {"block before the cluster timecode",
         E::file({info(), tracks,
                  E::element(E::kCluster, E::simpleBlock(1, 0, 0x80, E::opusFrame()) +
                                              E::uint(E::kTimecode, 0))}),
         {"Failed to read first cluster!", kSegment}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectOpenFails(c.bytes, c.errors);
    }
}

// A seek head entry that does not hold the element it names (outside the
// segment, one byte off) is dropped and the segment scanned; cues that point
// at no cluster are dropped and a seek walks the clusters.
TEST(MatroskaDemuxerTest, IndexEntriesThatPointElsewhereAreIgnored) {
    const E::Bytes tracks = E::master(E::kTracks, {E::opusTrack(1, 1)});
    const E::Bytes cluster = E::element(
        E::kCluster, E::uint(E::kTimecode, 0) + E::simpleBlock(1, 0, 0x80, E::opusFrame()));
    // A SeekHead pointing Info at `infoPosition`, written in 8 bytes so that its size does not
    // depend on the value.
    const auto seekHead = [](uint64_t infoPosition) {
        return E::master(
            E::kSeekHead,
            {E::master(E::kSeek, {E::element(E::kSeekId, E::id(E::kInfo)),
                                  E::element(E::kSeekPosition, E::uintBytes(infoPosition, 8))})});
    };
    // Info follows the SeekHead directly, so its true position is the SeekHead's size. The cases
    // point far past the segment and one byte to either side.
    const uint64_t infoPosition = seekHead(0).size();
    for (const uint64_t position : {uint64_t{1} << 30, infoPosition + 1, infoPosition - 1}) {
        SCOPED_TRACE(position);
        LogCapture log;
        const E::Bytes bytes = E::file({seekHead(position), info(), tracks, cluster});
        Opened file(&bytes);
        ASSERT_TRUE(file.opened);
        EXPECT_EQ(file.demuxer->endTime(), 40000000);
        EXPECT_EQ(readAll(*file.demuxer).size(), 1u);
        // Dropping the bad entry logs no error line.
        EXPECT_TRUE(errorLines(log).empty());
    }

    // The cue names a position inside the Info element.
    E::Bytes bytes = makeFile({{0, {0, 20}}, {40, {0}}}, {{40, 1, 1}});
    // The replacement keeps the element's length and only changes its value to 1, so no other
    // offset in the file moves.
    const std::string cuePosition = E::element(E::kCueClusterPosition, E::uintBytes(0, 8));
    const size_t at = bytes.find(E::id(E::kCueClusterPosition));
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, cuePosition.size(), E::element(E::kCueClusterPosition, E::uintBytes(1, 8)));
    Opened file(&bytes);
    ASSERT_TRUE(file.opened);
    // The cue pointing inside Info is dropped, which leaves no cues.
    EXPECT_EQ(static_cast<MatroskaDemuxer*>(file.demuxer)->cues().count(), 0u);
    int64_t position = 45000000;
    ASSERT_TRUE(file.demuxer->seek(position));
    // Without cues the seek walks the clusters and resumes at the cluster at 40 ms, which holds
    // one block.
    EXPECT_EQ(position, 40000000);
    EXPECT_EQ(readAll(*file.demuxer).size(), 1u);
}

// Blocks that cannot be read end the stream with the corrupted-file line;
// elements after the last cluster end it quietly.
TEST(MatroskaDemuxerTest, UnreadableBlocksEndTheStream) {
    const E::Bytes tracks = E::master(E::kTracks, {E::opusTrack(1, 1)});
    const E::Bytes good = E::simpleBlock(1, 0, 0x80, E::opusFrame());
    // Each cluster holds one good block before the damage, so exactly one packet comes out. A Void
    // inside the cluster or Cues after the last cluster end the reading without the corrupted-file
    // line.
    const struct {
        const char* what;
        E::Bytes clusterPayload;
        E::Bytes after;
        bool corrupted;
    } cases[] = {
        {"Xiph lace sizes past the block", good + E::simpleBlock(1, 0, 0x82, "\x01\x09xyz"), "",
         true},
        {"EBML lace size of 7 bytes in 4", good + E::simpleBlock(1, 0, 0x86, "\x01\x02xyz"), "",
         true},
        {"fixed laces of unequal size", good + E::simpleBlock(1, 0, 0x84, "\x01xyz"), "", true},
        {"block group holding a block past its end",
         good + E::master(E::kBlockGroup, {E::id(E::kBlock) + E::size(9, 1) + "\x81\0\0x"}), "",
         true},
        {"2 GiB block",
         good + E::id(E::kSimpleBlock) + E::size(uint64_t{1} << 31, 8) + "\x81\0\0\x80", "", true},
        {"block shorter than its header", good + E::element(E::kSimpleBlock, "\x81\0"), "", true},
        {"track number of 9 bytes", good + E::element(E::kSimpleBlock, std::string(12, '\0')), "",
         true},
        {"track number above 32 bits",
         good + E::element(E::kSimpleBlock, E::size(uint64_t{1} << 33, 8) + "\0\0\x80x"), "", true},
        {"void inside the cluster", good + E::element(E::kVoid, "") + good, "", false},
        {"cues after the last cluster", good, E::element(E::kCues, ""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const E::Bytes bytes = E::file(
            {info(), tracks, E::element(E::kCluster, E::uint(E::kTimecode, 0) + c.clusterPayload),
             c.after});
        // resetLargest and largest() check that no single allocation reaches 1 MiB, so the 2 GiB
        // size claim is never allocated.
        testHeap().resetLargest();
        Opened file(&bytes);
        ASSERT_TRUE(file.opened);
        EXPECT_EQ(readAll(*file.demuxer).size(), 1u);
        EXPECT_EQ(log.contains(kCorrupted), c.corrupted);
        EXPECT_LT(testHeap().largest(), 1u << 20);
    }
}

// The Block of a BlockGroup is read as a block (a ReferenceBlock makes it no
// keyframe, other elements are ignored); a laced block gives one packet per
// frame, each timed on from the one before by its duration.
TEST(MatroskaDemuxerTest, BlockGroupsAndLacedBlocksAreRead) {
    const E::Bytes tracks = E::master(E::kTracks, {E::opusTrack(1, 1)});
    const E::Bytes a = E::opusFrame('a');
    const E::Bytes b = E::opusFrame('b');
    const E::Bytes c = E::opusFrame('c');
    // The block header is track 1 at relative timecode 0x64, which is 100 ms, hence the first pts
    // of 100 * 48 = 4800.
    const E::Bytes header = E::size(1, 1) + std::string("\0\x64", 2);
    // Each frame is 11 bytes. Xiph lacing writes count 2 (three frames) and sizes 11 and 11. EBML
    // lacing writes 11 and then a signed difference of 0, and fixed lacing writes only the count.
    // Each following frame comes 960 ticks later: 4800, 5760, 6720.
    const struct {
        const char* what;
        E::Bytes block;
        std::vector<std::pair<int64_t, std::string>> packets;
        uint32_t flags;
    } cases[] = {
        {"block group",
         E::master(E::kBlockGroup, {E::element(E::kBlock, header + '\0' + a), E::uint(0x9B, 20)}),
         {{4800, a}},
         PACKET_FLAG_KEYFRAME},
        {"block group with a reference",
         E::master(E::kBlockGroup, {E::element(E::kBlock, header + '\0' + a),
                                    E::element(0xFB, std::string("\xEC", 1))}),
         {{4800, a}},
         0},
        {"Xiph lacing",
         E::element(E::kSimpleBlock, header + "\x82\x02\x0B\x0B" + a + b + c),
         {{4800, a}, {5760, b}, {6720, c}},
         PACKET_FLAG_KEYFRAME},
        {"EBML lacing",
         E::element(E::kSimpleBlock, header + "\x86\x02\x8B\xBF" + a + b + c),
         {{4800, a}, {5760, b}, {6720, c}},
         PACKET_FLAG_KEYFRAME},
        {"fixed-size lacing",
         E::element(E::kSimpleBlock, header + "\x84\x02" + a + b + c),
         {{4800, a}, {5760, b}, {6720, c}},
         PACKET_FLAG_KEYFRAME},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        LogCapture log;
        const E::Bytes bytes =
            E::file({info(), tracks, E::element(E::kCluster, E::uint(E::kTimecode, 0) + t.block)});
        Opened file(&bytes);
        ASSERT_TRUE(file.opened);
        const auto packets = readAll(*file.demuxer);
        ASSERT_EQ(packets.size(), t.packets.size());
        for (size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(packets[i].pts, t.packets[i].first) << i;
            EXPECT_EQ(packets[i].data, t.packets[i].second) << i;
            EXPECT_EQ(packets[i].duration, 960u) << i;
            EXPECT_EQ(packets[i].flags, t.flags) << i;
        }
        EXPECT_FALSE(log.contains(kCorrupted));
    }
}

// Every prefix of a live recording (Segment and Clusters of unknown size, so
// that a prefix is a whole segment) opens or fails cleanly and reads to an
// end.
// A recording cut short: the Segment and its last Cluster reach past the end
// of the file, which ends inside a block. What is there plays, its end
// taken from the blocks, not from the Info; the cut ends it quietly.
TEST(MatroskaDemuxerTest, ASegmentCutShortPlaysWhatIsThere) {
    const E::Bytes tracks = E::master(E::kTracks, {E::opusTrack(1, 1)});
    const E::Bytes block = E::simpleBlock(1, 0, 0x80, E::opusFrame());
    // The segment claims 1000 bytes and the cluster 500, but the file ends 4 bytes short of the
    // second block's end.
    const E::Bytes cut = E::ebmlHeader() + E::id(E::kSegment) + E::size(1000) + info() + tracks +
                         E::id(E::kCluster) + E::size(500) + E::uint(E::kTimecode, 0) + block +
                         block.substr(0, block.size() - 4);
    LogCapture log;
    Opened file(&cut);
    ASSERT_TRUE(file.opened);
    // Only the first block is whole, so its 20 ms frame gives the end, not Info's 40 ms.
    EXPECT_EQ(file.demuxer->endTime(), 20000000);
    EXPECT_EQ(readAll(*file.demuxer).size(), 1u);
    // The cut produces no error line.
    EXPECT_TRUE(errorLines(log).empty());
}

TEST(MatroskaDemuxerTest, TruncatedRecordingsNeverReadPastTheirEnd) {
    FILE* in = std::fopen(fixture("mkv-live.mkv").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        bytes.append(buffer, n);
    }
    std::fclose(in);
    // Counts the prefixes that open; the check at the end needs more than 100 of them.
    int opened = 0;
    // Prefixes are taken every 97 bytes. Each must open or fail, read and seek without leaking and
    // without any single allocation reaching 1 MiB.
    for (size_t length = 0; length < bytes.size(); length += 97) {
        SCOPED_TRACE(length);
        const std::string prefix = bytes.substr(0, length);
        const long before = testHeap().live();
        testHeap().resetLargest();
        {
            LogCapture log;
            Opened file(&prefix);
            if (file.opened) {
                ++opened;
                readAll(*file.demuxer);
                int64_t position = 1000000000;
                // The seek's result is not checked; the reads after it must still stay within the
                // prefix.
                file.demuxer->seek(position);
                readAll(*file.demuxer);
            }
        }
        EXPECT_EQ(testHeap().live(), before);
        EXPECT_LT(testHeap().largest(), 1u << 20);
    }
    // Those that reach the first cluster.
    EXPECT_GT(opened, 100);
}

// The registry picks the class by doc type; either class reads either.
TEST(MatroskaDemuxerTest, EitherClassReadsEitherDocType) {
    const E::Bytes matroska = makeFile({{0, {0}}}, {});
    // The same segment under a "webm" header, made by cutting off exactly the bytes of the default
    // Matroska header.
    const E::Bytes webm = E::ebmlHeader("webm") + matroska.substr(E::ebmlHeader().size());
    for (const E::Bytes* bytes : {&matroska, &webm}) {
        MatroskaDemuxer asMatroska(&testHeap());
        WebMDemuxer asWebM(&testHeap());
        // Each class opens both files, so the doc type only steers the registry's choice of class.
        for (MatroskaDemuxer* demuxer : {&asMatroska, static_cast<MatroskaDemuxer*>(&asWebM)}) {
            MemoryInputStream input(bytes->data(), bytes->size());
            StreamDescriptions streams(&testHeap());
            EXPECT_TRUE(demuxer->open(&input, streams)) << demuxer->name();
            EXPECT_EQ(streams.count(), 1u);
            demuxer->close();
            // The descriptions are released after close, with the same heap that the open filled
            // them from.
            releaseDescriptions(&streams[0], streams.count(), testHeap(), true);
        }
    }
    EXPECT_STREQ(MatroskaDemuxer(&testHeap()).name(), "matroska");
    EXPECT_STREQ(WebMDemuxer(&testHeap()).name(), "webm");
    const E::Bytes webmOnly = webm;
    // Through the registry, the webm doc type selects the WebM class and its name "webm".
    Opened probed(&webmOnly);
    EXPECT_EQ(probed.probed, "WebM");
    EXPECT_STREQ(probed.demuxer->name(), "webm");
}
