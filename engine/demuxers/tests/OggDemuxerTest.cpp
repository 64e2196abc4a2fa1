#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "OggTestSupport.h"
#include "demuxers/StreamSelection.h"
#include "memory/Rational.h"

using namespace Veradin;
using namespace OggTest;

namespace {

struct Expected {
    CodecId codec;
    uint32_t id;
    uint32_t rate;
    uint32_t channels;
    uint16_t width;
    uint16_t height;
    uint32_t headers;
};

const char* tagValue(const StreamDescription& d, const char* name) {
    for (uint32_t i = 0; d.tags != nullptr && i < d.tags->count; ++i) {
        if (std::strcmp(d.tags->entries[i].name, name) == 0) {
            return d.tags->entries[i].value;
        }
    }
    return nullptr;
}

uint32_t headerCount(const StreamDescription& d) {
    uint32_t n = 0;
    for (auto* h : d.headers) {
        n += h != nullptr ? 1 : 0;
    }
    return n;
}

int64_t seconds(double s) {
    return static_cast<int64_t>(std::llround(s * 1e9));
}

} // namespace

// ffmpeg's format start and end, where the engine's conventions differ:
// the end of a file is the last granule's time, so where video ends the
// file ffmpeg adds the last frame's duration; ffmpeg also starts audio one
// priming packet early. Below half a second the start counts as 0.
static void expectStartAndEnd(OpenedOgg& ogg, const ProbedFormat& f) {
    const int64_t start = ogg.demuxer.startTime();
    const int64_t end = ogg.demuxer.endTime();
    if (f.start < 0.5) {
        EXPECT_EQ(start, 0);
    } else {
        EXPECT_NEAR(static_cast<double>(start), f.start * 1e9, 25e6);
    }
    double frame = 40e6;
    for (uint32_t i = 0; i < ogg.streams.count(); ++i) {
        const StreamDescription& d = ogg.streams[i];
        if (d.mediaType == MEDIA_VIDEO && d.rate != 0) {
            frame = std::max(frame, 1e9 * d.channels / d.rate);
        }
    }
    const double probedEnd = (f.start + f.duration) * 1e9;
    EXPECT_LE(static_cast<double>(end), probedEnd + 1e6);
    EXPECT_GE(static_cast<double>(end), probedEnd - frame - 1e6);
}

// Video sizes are the pictures: Theora's picture region, not its coded frame
// of whole macroblocks.
TEST(OggDemuxerTest, DescribesEveryCodecMapping) {
    const struct {
        const char* file;
        std::vector<Expected> streams;
    } cases[] = {
        {"speex-mono.ogg", {{CODEC_SPEEX, 1, 16000, 1, 0, 0, 2}}},
        {"speex-courtroom-13ch.ogg", {{CODEC_SPEEX, 1, 16000, 13, 0, 0, 2}}},
        {"speex-courtroom-13ch-serial2.ogg", {{CODEC_SPEEX, 2, 16000, 1, 0, 0, 2}}},
        {"vorbis-13ch.ogg", {{CODEC_VORBIS, 1, 44100, 13, 0, 0, 3}}},
        {"opus-stereo-family1.ogg", {{CODEC_OPUS, 1, 48000, 2, 0, 0, 2}}},
        {"opus-13ch-family255.ogg", {{CODEC_OPUS, 1, 48000, 13, 0, 0, 2}}},
        {"pcm-float-2ch.ogg", {{CODEC_PCM, 1, 16000, 2, 0, 0, 2}}},
        {"theora-160x120.ogg",
         {{CODEC_VORBIS, 1, 44100, 2, 0, 0, 3}, {CODEC_THEORA, 100, 25, 1, 160, 120, 3}}},
        {"theora-1920x1080.ogg", {{CODEC_THEORA, 100, 25, 1, 1920, 1080, 3}}},
        {"vp8-160x120.ogg",
         {{CODEC_VORBIS, 1, 44100, 2, 0, 0, 3}, {CODEC_VP8, 100, 25, 1, 160, 120, 2}}},
        {"vp9-160x120.ogg", {{CODEC_VP9, 100, 25, 1, 160, 120, 2}}},
        {"dirac-160x120.ogg",
         {{CODEC_OPUS, 1, 48000, 1, 0, 0, 2}, {CODEC_DIRAC, 100, 25, 1, 160, 120, 1}}},
        {"ogg-unsupported-stream.ogg",
         {{CODEC_VORBIS, 1, 44100, 1, 0, 0, 3}, {CODEC_THEORA, 100, 25, 1, 160, 120, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        OpenedOgg ogg(fixture(c.file));
        ASSERT_TRUE(ogg.opened);
        ASSERT_EQ(ogg.streams.count(), c.streams.size());
        for (uint32_t i = 0; i < ogg.streams.count(); ++i) {
            const StreamDescription& d = ogg.streams[i];
            const Expected& e = c.streams[i];
            EXPECT_EQ(d.codec, e.codec);
            EXPECT_EQ(d.mediaType, codecMediaType(e.codec));
            EXPECT_EQ(d.id, e.id);
            EXPECT_EQ(d.rate, e.rate);
            EXPECT_EQ(d.channels, e.channels);
            EXPECT_EQ(d.width, e.width);
            EXPECT_EQ(d.height, e.height);
            EXPECT_EQ(headerCount(d), e.headers);
            if (d.mediaType == MEDIA_AUDIO) {
                ASSERT_NE(tagValue(d, "CODE0"), nullptr);
                ASSERT_NE(tagValue(d, "NAME0"), nullptr);
                if (e.channels == 13) {
                    EXPECT_NE(tagValue(d, "NAME12"), nullptr);
                }
            }
        }
    }
}

// Every Ogg recording of the generator, against ffprobe's streams, start
// and end where it reads the file. Known differences: ffprobe sees the courtroom Speex stream as
// one channel (the header's count), rounds nothing up to macroblocks, and counts Ogg Dirac time in
// fields (twice the frame rate).
TEST(OggDemuxerTest, EveryFixtureAgreesWithFfprobe) {
    const std::string list = commandOutput("ls '" + fixture("") + "' | grep '\\.ogg$'");
    std::stringstream names(list);
    std::string name;
    int files = 0;
    while (std::getline(names, name)) {
        SCOPED_TRACE(name);
        OpenedOgg ogg(fixture(name));
        if (name == "pcm-int16.ogg") {
            EXPECT_FALSE(ogg.opened);
            continue;
        }
        ASSERT_TRUE(ogg.opened);
        ++files;
        for (uint32_t i = 0; i < ogg.streams.count(); ++i) {
            const StreamDescription& d = ogg.streams[i];
            if (d.mediaType == MEDIA_AUDIO && d.id == 1) {
                for (uint32_t c = 0; c < d.channels; ++c) {
                    EXPECT_NE(tagValue(d, ("CODE" + std::to_string(c)).c_str()), nullptr) << c;
                    EXPECT_NE(tagValue(d, ("NAME" + std::to_string(c)).c_str()), nullptr) << c;
                }
            }
        }
        const ProbedFormat format = probeFormat(fixture(name));
        if (format.valid) {
            // ffprobe times the first link of a chained file alone.
            if (ogg.demuxer.linkCount() < 2) {
                expectStartAndEnd(ogg, format);
            }
        }
        std::stringstream probed(commandOutput("ffprobe -v error -show_entries stream=codec_name,"
                                               "sample_rate,channels,width,height,r_frame_rate -of "
                                               "csv=p=0 '" +
                                               fixture(name) + "' 2>/dev/null"));
        std::string line;
        uint32_t index = 0;
        while (std::getline(probed, line)) {
            const auto f = split(line, ',');
            if (f.size() < 4 || index >= ogg.streams.count()) {
                break;
            }
            const StreamDescription& d = ogg.streams[index++];
            EXPECT_EQ(f[0], codecShortName(d.codec)) << index;
            if (d.mediaType == MEDIA_AUDIO) {
                EXPECT_EQ(std::stoul(f[1]), d.rate) << index;
                const bool courtroom = d.codec == CODEC_SPEEX && d.id == 1 && d.channels == 13;
                EXPECT_EQ(std::stoul(f[2]), courtroom ? 1u : d.channels) << index;
            } else {
                EXPECT_EQ((std::stoul(f[1]) + 15) / 16 * 16, (d.width + 15) / 16 * 16);
                EXPECT_EQ((std::stoul(f[2]) + 15) / 16 * 16, (d.height + 15) / 16 * 16);
                const uint32_t fields = d.codec == CODEC_DIRAC ? 2 : 1;
                EXPECT_EQ(f[3], std::to_string(d.rate * fields) + "/" + std::to_string(d.channels));
            }
        }
    }
    EXPECT_GE(files, 25);
}

TEST(OggDemuxerTest, RefusesFilesWithoutAUsableStream) {
    OpenedOgg pcm16(fixture("pcm-int16.ogg"));
    EXPECT_FALSE(pcm16.opened);
    EXPECT_EQ(pcm16.streams.count(), 0u);
    EXPECT_EQ(pcm16.demuxer.startTime(), -1);
}

// Files written by other programs: the descriptions, start and end that
// ffprobe reports (the end within one frame, see above).
TEST(OggDemuxerTest, RealWorldFilesAgreeWithFfprobe) {
    for (const char* name :
         {"bbb_1ch_16kHz_q10_vorbis.ogg", "bbb_6ch_8kHz_opus.ogg", "bear_vorbis.ogg",
          "bear_vorbis_gap.ogg", "multiplex.ogg", "sample.oggtheora", "bear.opus", "empty.spx"}) {
        SCOPED_TRACE(name);
        const std::string path = external(name);
        std::stringstream probed(commandOutput("ffprobe -v error -show_entries stream=codec_name,"
                                               "sample_rate,channels,width,height,r_frame_rate -of "
                                               "csv=p=0 '" +
                                               path + "'"));
        OpenedOgg ogg(path);
        ASSERT_TRUE(ogg.opened);
        std::string line;
        uint32_t index = 0;
        while (std::getline(probed, line)) {
            const auto f = split(line, ',');
            ASSERT_LT(index, ogg.streams.count());
            const StreamDescription& d = ogg.streams[index++];
            EXPECT_EQ(f[0], codecShortName(d.codec));
            if (d.mediaType == MEDIA_AUDIO) {
                ASSERT_EQ(f.size(), 4u);
                EXPECT_EQ(std::stoul(f[1]), d.rate);
                EXPECT_EQ(std::stoul(f[2]), d.channels);
            } else {
                ASSERT_EQ(f.size(), 4u);
                EXPECT_EQ(std::stoul(f[1]), d.width);
                EXPECT_EQ(std::stoul(f[2]), d.height);
                EXPECT_EQ(f[3], std::to_string(d.rate) + "/" + std::to_string(d.channels));
            }
        }
        EXPECT_EQ(index, ogg.streams.count());
        const ProbedFormat f = probeFormat(path);
        ASSERT_TRUE(f.valid);
        expectStartAndEnd(ogg, f);
    }
}

TEST(OggDemuxerTest, StartTimeFromTheFirstGranule) {
    OpenedOgg video(ownFixture("theora-start-2s.ogg"));
    ASSERT_TRUE(video.opened);
    EXPECT_EQ(video.demuxer.startTime(), 2000000000);
    // The last picture starts at 3.96 s and shows for one frame period.
    EXPECT_EQ(video.demuxer.endTime(), 4000000000);
    OpenedOgg late(fixture("ogg-start-0.3s.ogg"));
    ASSERT_TRUE(late.opened);
    EXPECT_EQ(late.demuxer.startTime(), 0);
    // The first packets are timed from the start time on.
    const auto packets = readAll(video.demuxer, 1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].pts, 50);
    EXPECT_TRUE(packets[0].flags & PACKET_FLAG_KEYFRAME);
}

// Packet by packet against ffprobe. Conventions: an audio packet with a
// granule position has that granule as pts, the end of its samples
// (ffprobe: the start), including the Opus pre-skip that ffmpeg removes;
// a packet without one follows the previous packet by that packet's
// duration (so Vorbis packets between granules differ from ffprobe by the
// change of block size); durations are the differences of ffprobe's end
// times; ffmpeg trims the last packet's duration to the
// final granule; audio packets carry no keyframe flag; ffmpeg drops empty
// video packets (Theora's repeated frames).
TEST(OggDemuxerTest, PacketsAgreeWithFfprobe) {
    const std::string files[] = {
        fixture("vorbis-mono.ogg"),  fixture("opus-mono.ogg"),
        fixture("speex-mono.ogg"),   fixture("theora-160x120.ogg"),
        fixture("vp8-160x120.ogg"),  fixture("ogg-small-pages.ogg"),
        external("bear_vorbis.ogg"), external("bbb_6ch_8kHz_opus.ogg"),
        external("empty.spx"),       external("sample.oggtheora"),
        external("multiplex.ogg"),   external("bbb_1ch_16kHz_q10_vorbis.ogg"),
        external("bear.opus")};
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        auto probed = probePackets(path);
        OpenedOgg ogg(path);
        ASSERT_TRUE(ogg.opened);
        const auto packets = readAll(ogg.demuxer);
        for (uint32_t s = 0; s < ogg.streams.count(); ++s) {
            const StreamDescription& d = ogg.streams[s];
            SCOPED_TRACE(d.id);
            std::vector<DemuxedPacket> ours;
            for (const auto& p : packets) {
                if (p.id == d.id && (p.size != 0 || d.mediaType == MEDIA_AUDIO)) {
                    ours.push_back(p);
                }
            }
            const auto& theirs = probed[static_cast<int>(s)];
            ASSERT_EQ(ours.size(), theirs.size());
            if (d.mediaType == MEDIA_VIDEO) {
                for (size_t i = 0; i < ours.size(); ++i) {
                    ASSERT_EQ(ours[i].pts, theirs[i].pts) << i;
                    ASSERT_EQ(ours[i].dts, theirs[i].dts) << i;
                    ASSERT_EQ(ours[i].duration, 1u) << i;
                    ASSERT_EQ((ours[i].flags & PACKET_FLAG_KEYFRAME) != 0, theirs[i].keyframe) << i;
                }
                continue;
            }
            const int64_t preSkip =
                d.codec == CODEC_OPUS ? d.headers[0][10] | d.headers[0][11] << 8 : 0;
            // Packets with a granule position carry ffprobe's end time; the
            // others follow the previous packet by its duration.
            size_t sinceTimed = 0;
            for (size_t i = 0; i < ours.size(); ++i) {
                // ffmpeg's duration field is wrong where a Vorbis stream
                // goes from a long to a short block; its end times are right.
                const int64_t end = theirs[i].pts + theirs[i].duration;
                if (i + 1 < ours.size()) {
                    ASSERT_EQ(ours[i].duration,
                              i == 0 ? theirs[0].duration
                                     : end - theirs[i - 1].pts - theirs[i - 1].duration)
                        << i;
                }
                if (ours[i].pts == end + preSkip) {
                    sinceTimed = 0;
                } else if (i == 0) {
                    // Timed from the start of the file.
                    ASSERT_EQ(ours[0].pts, rescale(ogg.demuxer.startTime(), kNanoseconds,
                                                   Rational{1, static_cast<int32_t>(d.rate)}));
                } else {
                    ASSERT_EQ(ours[i].pts, ours[i - 1].pts + ours[i - 1].duration) << i;
                    ASSERT_LT(++sinceTimed, 256u) << i; // packets of one page
                }
                ASSERT_EQ(ours[i].dts, ours[i].pts) << i;
                ASSERT_EQ(ours[i].flags, 0u) << i;
            }
            EXPECT_EQ(sinceTimed, 0u) << "the last packet ends the stream";
        }
    }
}

// After a lost page the packets up to the next granule position cannot be
// timed and are dropped; the first one delivered carries the flag.
TEST(OggDemuxerTest, ALostPageFlagsTheNextPacket) {
    OpenedOgg ogg(ownFixture("vorbis-lost-page.ogg"));
    ASSERT_TRUE(ogg.opened);
    const auto packets = readAll(ogg.demuxer);
    size_t flagged = 0;
    for (size_t i = 0; i < packets.size(); ++i) {
        if (packets[i].flags & PACKET_FLAG_DISCONTINUITY) {
            ++flagged;
            ASSERT_GT(i, 0u);
            EXPECT_GT(packets[i].pts, packets[i - 1].pts + packets[i - 1].duration);
        }
    }
    EXPECT_EQ(flagged, 1u);
}

// Ten bytes of junk between the first two pages: the reader finds the
// pages again and loses no packet, so nothing is flagged.
TEST(OggDemuxerTest, ResynchronisesAfterJunkBetweenPages) {
    OpenedOgg damaged(external("bear_vorbis_gap.ogg"));
    OpenedOgg intact(external("bear_vorbis.ogg"));
    ASSERT_TRUE(damaged.opened);
    ASSERT_TRUE(intact.opened);
    const auto a = readAll(damaged.demuxer);
    const auto b = readAll(intact.demuxer);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].pts, b[i].pts);
        ASSERT_EQ(a[i].flags, b[i].flags);
    }
}

// The generator's chained file holds the same two streams twice (serial
// numbers + 1000): each link plays in turn, the second's headers first, its
// times after the first's end (88200 samples, 50 pictures); a seek into the
// second link starts with its headers as well.
TEST(OggDemuxerTest, EveryLinkOfAChainedFilePlaysInTurn) {
    OpenedOgg chained(fixture("ogg-chained.ogg"));
    OpenedOgg single(fixture("theora-160x120.ogg"));
    ASSERT_TRUE(chained.opened);
    ASSERT_TRUE(single.opened);
    ASSERT_EQ(chained.streams.count(), 2u);
    EXPECT_EQ(chained.demuxer.linkCount(), 2u);
    EXPECT_EQ(chained.demuxer.endTime(), 2 * single.demuxer.endTime());
    const auto a = readAll(chained.demuxer);
    const auto b = readAll(single.demuxer);
    ASSERT_EQ(a.size(), 2 * b.size() + 2);
    const auto offset = [](const DemuxedPacket& p) { return p.id == 1 ? 88200 : 50; };
    for (size_t i = 0; i < b.size(); ++i) {
        ASSERT_EQ(a[i].id, b[i].id);
        ASSERT_EQ(a[i].pts, b[i].pts);
        const DemuxedPacket& later = a[b.size() + 2 + i];
        ASSERT_EQ(later.id, b[i].id);
        ASSERT_EQ(later.pts, b[i].pts + offset(b[i]));
        ASSERT_EQ(later.size, b[i].size);
    }
    for (size_t i = b.size(); i < b.size() + 2; ++i) {
        EXPECT_EQ(a[i].flags, PACKET_FLAG_HEADERS);
        EXPECT_EQ(a[i].pts, offset(a[i]));
    }
    int64_t position = 3000000000;
    ASSERT_TRUE(chained.demuxer.seek(position));
    EXPECT_GE(position, 2000000000);
    EXPECT_LE(position, 3000000000);
    const auto resumed = readAll(chained.demuxer, 3);
    ASSERT_EQ(resumed.size(), 3u);
    EXPECT_EQ(resumed[0].flags, PACKET_FLAG_HEADERS);
    EXPECT_EQ(resumed[1].flags, PACKET_FLAG_HEADERS);
    EXPECT_GE(resumed[2].pts, offset(resumed[2]));
}

TEST(OggDemuxerTest, StreamSelectionPrefersIdsOneAndHundred) {
    const struct {
        const char* file;
        uint32_t audio;
        int64_t video;
    } cases[] = {
        {"ogg-audio-ids-5-7-9.ogg", 7, -1},
        {"ogg-audio-id1-and-others.ogg", 1, -1},
        {"ogg-video-ids-3-100.ogg", 1, 100},
        {"vp9-160x120.ogg", 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        OpenedOgg ogg(fixture(c.file), false);
        ASSERT_TRUE(ogg.opened);
        const int32_t audio = selectAudioStream(ogg.streams);
        const int32_t video = selectVideoStream(ogg.streams);
        if (c.audio == 0) {
            EXPECT_EQ(audio, -1);
        } else {
            ASSERT_GE(audio, 0);
            EXPECT_EQ(ogg.streams[static_cast<uint32_t>(audio)].id, c.audio);
        }
        if (c.video < 0) {
            EXPECT_EQ(video, -1);
        } else {
            ASSERT_GE(video, 0);
            EXPECT_EQ(ogg.streams[static_cast<uint32_t>(video)].id, c.video);
        }
        // Streams stay disabled until asked for.
        uint32_t id;
        Packet p;
        EXPECT_FALSE(ogg.demuxer.readPacket(id, p));
    }
}

TEST(OggDemuxerTest, OnlyEnabledStreamsDeliverPackets) {
    OpenedOgg ogg(fixture("ogg-video-ids-3-100.ogg"), false);
    ASSERT_TRUE(ogg.opened);
    ogg.demuxer.setStreamEnabled(3, true);
    const auto packets = readAll(ogg.demuxer);
    EXPECT_EQ(packets.size(), 50u);
    for (const auto& p : packets) {
        ASSERT_EQ(p.id, 3u);
    }
}

namespace {

// After a seek each stream must deliver a contiguous run of the packets a
// full read delivers: nothing skipped, nothing invented. The first packet
// of a stream may differ in duration (its predecessor was not read).
void expectContiguousRuns(const std::vector<DemuxedPacket>& all,
                          const std::vector<DemuxedPacket>& after) {
    std::map<uint32_t, std::vector<DemuxedPacket>> full;
    std::map<uint32_t, std::vector<DemuxedPacket>> run;
    for (const auto& p : all) {
        full[p.id].push_back(p);
    }
    for (const auto& p : after) {
        run[p.id].push_back(p);
    }
    for (const auto& [id, packets] : run) {
        SCOPED_TRACE(id);
        const auto& reference = full[id];
        size_t start = 0;
        while (start < reference.size() && reference[start].pts != packets.front().pts) {
            ++start;
        }
        ASSERT_LT(start, reference.size()) << "first pts " << packets.front().pts;
        for (size_t i = 0; i < packets.size() && start + i < reference.size(); ++i) {
            ASSERT_EQ(packets[i].pts, reference[start + i].pts) << i;
            ASSERT_EQ(packets[i].size, reference[start + i].size) << i;
            if (i > 0) {
                ASSERT_EQ(packets[i].duration, reference[start + i].duration) << i;
            }
        }
    }
}

} // namespace

TEST(OggDemuxerTest, SeekLandsAtOrBeforeTheTarget) {
    // The reading resumes early enough that the first picture delivered is
    // a keyframe at or before the target. Theora goes back by its largest
    // keyframe distance (63 frames, the start of these short files); VP8,
    // VP9 and Dirac granules tell the distance to their keyframe (one a
    // second for VPX, every picture for Dirac), so they go back no further.
    const struct {
        const char* name;
        double largestStepBack;
    } recordings[] = {
        {"vp8-160x120.ogg", 1.5},
        {"vp9-160x120.ogg", 1.5},
        {"dirac-160x120.ogg", 0.55},
        {"ogg-small-pages.ogg", 63 / 25.0 + 0.5},
    };
    for (const auto& r : recordings) {
        SCOPED_TRACE(r.name);
        OpenedOgg ogg(fixture(r.name));
        ASSERT_TRUE(ogg.opened);
        const auto all = readAll(ogg.demuxer);
        for (int64_t target :
             {seconds(0.3), seconds(0.7), seconds(1.2), seconds(1.5), seconds(1.9)}) {
            SCOPED_TRACE(target);
            int64_t position = target;
            ASSERT_TRUE(ogg.demuxer.seek(position));
            EXPECT_LE(position, target);
            EXPECT_GE(position, target - seconds(r.largestStepBack));
            const auto after = readAll(ogg.demuxer);
            ASSERT_FALSE(after.empty());
            EXPECT_EQ(after.back().pts, all.back().pts);
            expectContiguousRuns(all, after);
            const auto firstVideo =
                std::find_if(after.begin(), after.end(), [](const auto& p) { return p.id == 100; });
            ASSERT_NE(firstVideo, after.end());
            EXPECT_LE(firstVideo->pts * 40000000, target);
            EXPECT_GE(firstVideo->pts * 40000000, target - seconds(r.largestStepBack));
            const auto firstKeyframe = std::find_if(after.begin(), after.end(), [](const auto& p) {
                return p.id == 100 && (p.flags & PACKET_FLAG_KEYFRAME) != 0;
            });
            ASSERT_NE(firstKeyframe, after.end());
            EXPECT_LE(firstKeyframe->pts * 40000000, target);
        }
    }
}

TEST(OggDemuxerTest, SeekPastTheEndFailsAndKeepsTheReadingPoint) {
    OpenedOgg ogg(fixture("theora-160x120.ogg"));
    OpenedOgg reference(fixture("theora-160x120.ogg"));
    ASSERT_TRUE(ogg.opened);
    const auto first = readAll(ogg.demuxer, 20);
    int64_t position = ogg.demuxer.endTime() + 1;
    EXPECT_FALSE(ogg.demuxer.seek(position));
    const auto rest = readAll(ogg.demuxer);
    const auto expected = readAll(reference.demuxer);
    ASSERT_EQ(first.size() + rest.size(), expected.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        ASSERT_EQ(rest[i].pts, expected[first.size() + i].pts);
        ASSERT_EQ(rest[i].id, expected[first.size() + i].id);
    }

    // After the end of the input a seek to 0 starts over.
    position = 0;
    ASSERT_TRUE(ogg.demuxer.seek(position));
    EXPECT_EQ(position, 0);
    const auto again = readAll(ogg.demuxer);
    ASSERT_EQ(again.size(), expected.size());
    EXPECT_EQ(again.front().pts, expected.front().pts);
    EXPECT_EQ(again.front().flags, expected.front().flags);
}

// VP8 has no keyframe distance in its granules, so the target stays after
// the last picture (1.96 s) when only the picture stream is read.
TEST(OggDemuxerTest, SeekAfterTheLastTimedPageOfTheStreamFails) {
    OpenedOgg ogg(fixture("vp8-160x120.ogg"), false);
    ASSERT_TRUE(ogg.opened);
    ogg.demuxer.setStreamEnabled(100, true);
    ASSERT_EQ(ogg.demuxer.endTime(), seconds(2.0));
    const auto first = readAll(ogg.demuxer, 5);
    int64_t position = seconds(1.99);
    EXPECT_FALSE(ogg.demuxer.seek(position));
    EXPECT_EQ(position, seconds(1.99));
    const auto rest = readAll(ogg.demuxer);
    ASSERT_EQ(first.size() + rest.size(), 50u);
    EXPECT_EQ(rest.front().pts, 5);
}

TEST(OggDemuxerTest, SeekOnATwoHourFileReadsFewPages) {
    OpenedOgg ogg(ownFixture("two-hours.ogg"));
    ASSERT_TRUE(ogg.opened);
    ASSERT_NEAR(ogg.demuxer.endTime(), seconds(7200), seconds(0.1));
    const auto all = readAll(ogg.demuxer);
    const int64_t keyframeDistance = seconds(63 / 25.0);
    for (int64_t target : {seconds(1.0), seconds(600.3), seconds(3600), seconds(5000.77),
                           seconds(7199.5), seconds(7200)}) {
        SCOPED_TRACE(target);
        const uint64_t pagesBefore = ogg.demuxer.pagesRead();
        int64_t position = target;
        ASSERT_TRUE(ogg.demuxer.seek(position));
        EXPECT_LT(ogg.demuxer.pagesRead() - pagesBefore, 400u);
        EXPECT_LE(position, target);
        EXPECT_GE(position, target - keyframeDistance - seconds(0.5));
        const auto after = readAll(ogg.demuxer, 200);
        expectContiguousRuns(all, after);
        int64_t firstVideo = -1;
        int64_t firstAudio = -1;
        for (const auto& p : after) {
            if (p.id == 100 && firstVideo < 0) {
                firstVideo = p.pts * 40000000;
            } else if (p.id == 1 && firstAudio < 0) {
                firstAudio = rescale(p.pts, Rational{1, 48000}, kNanoseconds);
            }
        }
        ASSERT_GE(firstVideo, 0);
        ASSERT_GE(firstAudio, 0);
        EXPECT_GE(firstVideo, target - keyframeDistance - seconds(1));
        EXPECT_LE(firstVideo, target);
        EXPECT_GE(firstAudio, target - keyframeDistance - seconds(1));
        EXPECT_LE(firstAudio, target + seconds(1));
    }
}
