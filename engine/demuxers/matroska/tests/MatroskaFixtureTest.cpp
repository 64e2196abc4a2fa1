// The generator's Matroska and WebM variants, files written by ffmpeg and
// mkvmerge, and the real-world files: descriptions, failures with their log
// lines, and packets checked against ffprobe.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "MatroskaTestSupport.h"
#include "demuxers/matroska/MatroskaDemuxer.h"
#include "memory/Rational.h"

using namespace MatroskaTest;
using Veradin::Testing::LogCapture;

namespace {

// Log texts the tests search for as substrings: kCorrupted marks reading that stopped on damage,
// and kTracks then kSegment follow a track error in a failed open, in the order mkv-pcm-16bit's
// row lists them.
constexpr const char* kCorrupted = "Failed to read next block from the input! Corrupted file?";
constexpr const char* kSegment = "Failed to parse segment information!";
constexpr const char* kTracks = "Failed to read track information!";

// Splits ffprobe's time base at the slash, so "1/1000" gives {1, 1000}; text without a second part
// makes at() throw, and stoi throws on non-numbers, which fails the test rather than yielding a
// bad base.
Rational parseRational(const std::string& text) {
    const auto parts = split(text, '/');
    return Rational{std::stoi(parts.at(0)), std::stoi(parts.at(1))};
}

// The demuxer's time base: a video time base it set itself (its blocks'
// times) wins over the frame rate.
Rational timeBaseOf(const StreamDescription& d) {
    if (d.mediaType == MEDIA_VIDEO && d.timeBase.den != 0) {
        return Rational{static_cast<int32_t>(d.timeBase.num), static_cast<int32_t>(d.timeBase.den)};
    }
    // Otherwise audio counts in samples, so 44100 Hz gives 1/44100, and video counts in frame
    // periods, with rate and channels holding the frame rate's two parts: 25 and 1 give 1/25.
    return d.mediaType == MEDIA_AUDIO
               ? Rational{1, static_cast<int32_t>(d.rate)}
               : Rational{static_cast<int32_t>(d.channels), static_cast<int32_t>(d.rate)};
}

// The codec name as ffprobe prints it, matched against ProbedStream::codec; PCM tracks are
// expected as pcm_f32le, and nullptr makes expectPacketsAsFfprobe skip Speex streams altogether.
const char* ffprobeCodec(CodecId codec) {
    switch (codec) {
    case CODEC_PCM:
        return "pcm_f32le";
    case CODEC_SPEEX:
        return nullptr;
    default:
        return codecShortName(codec);
    }
}

// Every packet of every stream against ffprobe: count, time, size, keyframe
// flag and, where ffprobe has one, duration.
// `untilBlockGroup`: ffprobe's packets after our last one are BlockGroups.
void expectPacketsAsFfprobe(const std::string& path, const Opened& file,
                            const std::vector<DemuxedPacket>& packets, bool untilBlockGroup) {
    // Runs ffprobe on the file; its streams come back keyed by stream index, in ascending order.
    const auto probed = probePackets(path);
    for (uint32_t s = 0; s < file.streams.count(); ++s) {
        const StreamDescription& d = file.streams[s];
        const char* codec = ffprobeCodec(d.codec);
        if (codec == nullptr) {
            continue;
        }
        // The n-th stream of a codec is ffprobe's n-th stream of it.
        uint32_t nth = 0;
        // Counts the earlier streams with the same codec: in mkv-audio-ids-5-7-9 (Vorbis, Opus,
        // Vorbis) the third stream gets nth 1.
        for (uint32_t t = 0; t < s; ++t) {
            nth += file.streams[t].codec == d.codec ? 1 : 0;
        }
        const ProbedStream* reference = nullptr;
        for (const auto& entry : probed) {
            // nth is decremented on each codec match only while no reference has been found, so
            // the ascending map order picks ffprobe's nth stream of that codec; with nth 1 the
            // second Vorbis entry is taken.
            if (entry.second.codec == codec && reference == nullptr && nth-- == 0) {
                reference = &entry.second;
            }
        }
        // A failed ASSERT returns only from this helper, so the caller's loop goes on with its
        // next case.
        ASSERT_NE(reference, nullptr) << path << " " << codec;
        const Rational probedBase = parseRational(reference->timeBase);
        std::vector<DemuxedPacket> ours;
        for (const auto& p : packets) {
            if (p.id == d.id) {
                ours.push_back(p);
            }
        }
        // With untilBlockGroup our packets may stop before ffprobe's do, so only an upper bound
        // holds; either way, reference->packets[i] below stays in range.
        if (untilBlockGroup) {
            ASSERT_LE(ours.size(), reference->packets.size()) << path << " " << codec;
        } else {
            ASSERT_EQ(ours.size(), reference->packets.size()) << path << " " << codec;
        }
        // ffmpeg moves Opus timestamps back by the track's CodecDelay, which
        // the engine leaves to the decoder; the shift must be constant.
        // Times are compared in the stream's time base, where the engine's
        // timestamps are rounded.
        const Rational base = timeBaseOf(d);
        // Example: with ffprobe's base 1/1000 and our first Opus packet at 0, an ffprobe pts of -7
        // gives shift 7, inside the 0 to 100 ms window, and 7 is added to every later reference
        // pts.
        int64_t shift = 0;
        if (d.codec == CODEC_OPUS && !ours.empty() && !reference->packets.empty()) {
            shift = rescale(ours[0].pts, base, probedBase) - reference->packets[0].pts;
            EXPECT_GE(rescale(shift, probedBase, kMilliseconds), 0);
            EXPECT_LE(rescale(shift, probedBase, kMilliseconds), 100);
        }
        for (size_t i = 0; i < ours.size(); ++i) {
            const ProbedPacket& r = reference->packets[i];
            SCOPED_TRACE(path + " " + codec + " packet " + std::to_string(i));
            EXPECT_EQ(ours[i].pts, rescale(r.pts + shift, probedBase, base));
            EXPECT_EQ(static_cast<int64_t>(ours[i].size), r.size);
            EXPECT_EQ((ours[i].flags & PACKET_FLAG_KEYFRAME) != 0, r.keyframe);
            // Durations are rescaled the other way, into ffprobe's base, and may differ by one
            // unit from rounding; ffprobe's -1 for none, or 0, skips the check.
            if (r.duration > 0) {
                EXPECT_NEAR(static_cast<double>(rescale(ours[i].duration, base, probedBase)),
                            static_cast<double>(r.duration), 1.0);
            }
        }
    }
}

// One row of generatorCases: the fixture name, the format name the registry's probe must report,
// and what opening and reading must yield.
struct Expected {
    const char* file;
    const char* probed;
    // Empty: opens; otherwise the error lines of the failed open.
    std::vector<const char*> errors;
    // Audio codec, id, rate, channels; video codec, id, width, height, fps.
    std::vector<std::vector<uint32_t>> streams;
    // The demuxer's expected startTime(), checked only for files that open; failing rows carry -1.
    int64_t start;
    // Reading ends with the corrupted-file line before the end.
    bool unreadable;
};

// Short aliases so that each stream row begins with its media type, which decides how
// expectStreams reads the rest of the row.
constexpr uint32_t A = MEDIA_AUDIO;
constexpr uint32_t V = MEDIA_VIDEO;

// Built once on first call. A row is {A, codec, id, rate, channels} or {V, codec, id, width,
// height, frame rate numerator, denominator}; every video row here has id 100, 160x120 pictures
// and 25/1.
const std::vector<Expected>& generatorCases() {
    static const std::vector<Expected> cases = {
        {"mkv-vorbis-theora.mkv",
         "Matroska",
         {},
         {{A, CODEC_VORBIS, 1, 44100, 2}, {V, CODEC_THEORA, 100, 160, 120, 25, 1}},
         0,
         false},
        {"mkv-opus-vp8.mkv",
         "Matroska",
         {},
         {{A, CODEC_OPUS, 1, 48000, 2}, {V, CODEC_VP8, 100, 160, 120, 25, 1}},
         0,
         false},
        {"mkv-pcm-dirac.mkv",
         "Matroska",
         {},
         {{A, CODEC_PCM, 1, 44100, 2}, {V, CODEC_DIRAC, 100, 160, 120, 25, 1}},
         0,
         false},
        {"mkv-speex-courtroom-13ch-vp9.mkv",
         "Matroska",
         {},
         {{A, CODEC_SPEEX, 1, 16000, 13}, {V, CODEC_VP9, 100, 160, 120, 25, 1}},
         0,
         false},
        {"webm-vorbis-vp8.webm",
         "WebM",
         {},
         {{A, CODEC_VORBIS, 1, 44100, 1}, {V, CODEC_VP8, 100, 160, 120, 25, 1}},
         0,
         false},
        {"webm-opus-13ch-vp9.webm",
         "WebM",
         {},
         {{A, CODEC_OPUS, 1, 48000, 13}, {V, CODEC_VP9, 100, 160, 120, 25, 1}},
         0,
         false},
        {"mkv-no-seekhead.mkv",
         "Matroska",
         {},
         {{A, CODEC_VORBIS, 1, 44100, 1}, {V, CODEC_THEORA, 100, 160, 120, 25, 1}},
         0,
         false},
        {"mkv-unknown-segment-size.mkv",
         "Matroska",
         {},
         {{A, CODEC_VORBIS, 1, 44100, 1}, {V, CODEC_VP8, 100, 160, 120, 25, 1}},
         0,
         false},
        {"mkv-live.mkv",
         "Matroska",
         {},
         {{A, CODEC_OPUS, 1, 48000, 1}, {V, CODEC_VP8, 100, 160, 120, 25, 1}},
         0,
         false},
        {"mkv-block-groups.mkv",
         "Matroska",
         {},
         {{A, CODEC_VORBIS, 1, 44100, 1}, {V, CODEC_VP8, 100, 160, 120, 25, 1}},
         0,
         false},
        {"mkv-laced.mkv", "Matroska", {}, {{A, CODEC_OPUS, 1, 48000, 2}}, 0, false},
        {"mkv-private-before-codec-id.mkv",
         "Matroska",
         {},
         {{A, CODEC_VORBIS, 1, 44100, 1}, {V, CODEC_THEORA, 100, 160, 120, 25, 1}},
         0,
         false},
        // The UID's track number is its stream id.
        {"mkv-track-uid-40bit.mkv", "Matroska", {}, {{A, CODEC_VORBIS, 1, 44100, 2}}, 0, false},
        {"mkv-pcm-16bit.mkv",
         "Matroska",
         {"Unsupported bit depth for PCM codec.", kTracks, kSegment},
         {},
         -1,
         false},
        {"mkv-unsupported-track.mkv",
         "Matroska",
         {},
         {{A, CODEC_VORBIS, 1, 44100, 1}, {V, CODEC_VP8, 100, 160, 120, 25, 1}},
         0,
         false},
        {"mkv-audio-ids-5-7-9.mkv",
         "Matroska",
         {},
         {{A, CODEC_VORBIS, 5, 44100, 2},
          {A, CODEC_OPUS, 7, 48000, 1},
          {A, CODEC_VORBIS, 9, 44100, 1}},
         0,
         false},
        {"mkv-start-2s.mkv",
         "Matroska",
         {},
         {{A, CODEC_VORBIS, 1, 44100, 1}, {V, CODEC_VP8, 100, 160, 120, 25, 1}},
         2000000000,
         false},
        {"mkv-no-cues-no-duration.mkv", "Matroska", {}, {{A, CODEC_VORBIS, 1, 44100, 1}}, 0, false},
        {"mkv-no-tags.mkv", "Matroska", {}, {{A, CODEC_VORBIS, 1, 44100, 2}}, 0, false},
        {"mkv-untargeted-tags.mkv",
         "Matroska",
         {},
         {{A, CODEC_VORBIS, 1, 44100, 1}, {V, CODEC_VP8, 100, 160, 120, 25, 1}},
         0,
         false},
        {"seek-vp8-opus-30s.mkv",
         "Matroska",
         {},
         {{A, CODEC_OPUS, 1, 48000, 2}, {V, CODEC_VP8, 100, 160, 120, 25, 1}},
         0,
         false},
    };
    return cases;
}

// The count is checked with ASSERT first, so the loop never indexes c.streams past its end;
// streams are compared in the order the demuxer reported them.
void expectStreams(const Opened& file, const Expected& c) {
    ASSERT_EQ(file.streams.count(), c.streams.size());
    for (uint32_t i = 0; i < file.streams.count(); ++i) {
        const StreamDescription& d = file.streams[i];
        const std::vector<uint32_t>& e = c.streams[i];
        SCOPED_TRACE("stream " + std::to_string(i));
        EXPECT_EQ(d.mediaType, e[0]);
        EXPECT_EQ(d.codec, e[1]);
        EXPECT_EQ(d.id, e[2]);
        if (e[0] == MEDIA_AUDIO) {
            EXPECT_EQ(d.rate, e[3]);
            EXPECT_EQ(d.channels, e[4]);
        } else {
            EXPECT_EQ(d.width, e[3]);
            EXPECT_EQ(d.height, e[4]);
            EXPECT_EQ(d.rate, e[5]);
            EXPECT_EQ(d.channels, e[6]);
        }
        // Xiph-laced codec private data gives three headers; PCM, VP8 and
        // VP9 tracks carry none.
        const uint32_t headers =
            d.codec == CODEC_VORBIS || d.codec == CODEC_THEORA                     ? 3
            : d.codec == CODEC_PCM || d.codec == CODEC_VP8 || d.codec == CODEC_VP9 ? 0
                                                                                   : 1;
        for (uint32_t h = 0; h < StreamDescription::kMaxHeaders; ++h) {
            EXPECT_EQ(d.headers[h] != nullptr, h < headers) << h;
            EXPECT_EQ(d.headerSizes[h] != 0, h < headers) << h;
        }
    }
}

} // namespace

// For each row: the probe result, then open success against an empty error list, then either the
// logged errors or the streams, the start time and every packet against ffprobe.
TEST(MatroskaFixtureTest, GeneratorVariantsOpenOrFailAsDescribed) {
    for (const Expected& c : generatorCases()) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        Opened file(fixture(c.file));
        EXPECT_EQ(file.probed, c.probed);
        // ASSERT ends the whole test at the first row whose open outcome differs, because the
        // checks below depend on it.
        ASSERT_EQ(file.opened, c.errors.empty());
        if (!file.opened) {
            std::vector<std::string> errors;
            // Only the demuxer's own lines count, in logged order. Each must hold the expected
            // text at the same position and contain ERROR, so mkv-pcm-16bit needs exactly three
            // such lines.
            for (const std::string& line : log.formattedLines()) {
                if (line.find("Matroska demuxer") != std::string::npos) {
                    errors.push_back(line);
                }
            }
            ASSERT_EQ(errors.size(), c.errors.size());
            for (size_t i = 0; i < errors.size(); ++i) {
                EXPECT_NE(errors[i].find(c.errors[i]), std::string::npos) << errors[i];
                EXPECT_NE(errors[i].find("ERROR"), std::string::npos) << errors[i];
            }
            EXPECT_EQ(file.streams.count(), 0u);
            continue;
        }
        expectStreams(file, c);
        EXPECT_EQ(file.demuxer->startTime(), c.start);
        const auto packets = readAll(*file.demuxer);
        // kCorrupted must be logged exactly when the row is marked unreadable, and such a file
        // must yield no packet.
        EXPECT_EQ(log.contains(kCorrupted), c.unreadable);
        if (c.unreadable) {
            EXPECT_TRUE(packets.empty());
            continue;
        }
        // A readable file must log no ERROR line, and passing false makes every packet count match
        // ffprobe's exactly.
        EXPECT_FALSE(log.contains("ERROR"));
        expectPacketsAsFfprobe(fixture(c.file), file, packets, false);
    }
}

// Files written by ffmpeg and mkvmerge from the generator's Ogg recordings
// (final frames with discard padding in BlockGroups), by common muxers and
// by a browser (64-bit track UIDs, alpha in BlockGroups, no Duration), all
// read to their end as ffprobe reads them.
TEST(MatroskaFixtureTest, IndependentWritersPlayAsFfprobeReadsThem) {
    // Codecs are listed in the demuxer's stream order; the expected format name need not follow
    // the extension, as bear-opus.mka is expected as WebM.
    const struct {
        std::string file;
        const char* probed;
        std::vector<CodecId> codecs;
    } cases[] = {
        {ownFixture("ffmpeg-vorbis-theora.mkv"), "Matroska", {CODEC_THEORA, CODEC_VORBIS}},
        {ownFixture("ffmpeg-vorbis-vp8.webm"), "WebM", {CODEC_VP8, CODEC_VORBIS}},
        {ownFixture("ffmpeg-opus-dirac.mkv"), "Matroska", {CODEC_DIRAC, CODEC_OPUS}},
        {ownFixture("ffmpeg-opus.webm"), "WebM", {CODEC_OPUS}},
        {ownFixture("ffmpeg-vorbis-13ch.mka"), "Matroska", {CODEC_VORBIS}},
        {ownFixture("ffmpeg-pcm.mkv"), "Matroska", {CODEC_PCM}},
        {ownFixture("mkvmerge-vorbis-theora.mkv"), "Matroska", {CODEC_VORBIS, CODEC_THEORA}},
        {ownFixture("mkvmerge-opus.webm"), "WebM", {CODEC_OPUS}},
        {external("bbb_480p_vp9_opus_1second.webm"), "WebM", {CODEC_VP9, CODEC_OPUS}},
        {external("bear-vp9.webm"), "WebM", {CODEC_VP9}},
        {external("bear-opus.mka"), "WebM", {CODEC_OPUS}},
        {external("bbb_1ch_48kHz_q10_opus.webm"), "WebM", {CODEC_OPUS}},
        {external("other-programs/opus-5.1.mka"), "Matroska", {CODEC_OPUS}},
        {external("other-programs/bear-opus-negative-gain.mka"), "WebM", {CODEC_OPUS}},
        {external("other-programs/bbb_642x642_768kbps_30fps_vp9.webm"), "WebM", {CODEC_VP9}},
        {external("other-programs/bear-vp9-odd-dimensions.webm"), "WebM", {CODEC_VP9}},
        {external("other-programs/no_duration.webm"), "WebM", {CODEC_VP9, CODEC_OPUS}},
        {external("other-programs/transparent.webm"), "WebM", {CODEC_VP9, CODEC_VORBIS}},
        {external("other-programs/test_stereo_left_right.webm"), "WebM", {CODEC_VP9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        Opened file(c.file);
        EXPECT_EQ(file.probed, c.probed);
        ASSERT_TRUE(file.opened);
        ASSERT_EQ(file.streams.count(), c.codecs.size());
        for (uint32_t i = 0; i < file.streams.count(); ++i) {
            EXPECT_EQ(file.streams[i].codec, c.codecs[i]);
        }
        const auto packets = readAll(*file.demuxer);
        EXPECT_FALSE(log.contains(kCorrupted));
        // More than 20 packets keeps the ffprobe comparison from passing on a file that was barely
        // read.
        EXPECT_GT(packets.size(), 20u);
        expectPacketsAsFfprobe(c.file, file, packets, false);
    }
}

// Damaged and hostile files: each is not recognised, fails to open or reads
// to an end, without crashing, hanging or leaking.
TEST(MatroskaFixtureTest, InvalidRealWorldFilesEndCleanly) {
    for (const char* name :
         {"block_ends_beyond_cluster.mkv", "blockgroup_block_ends_beyond_blockgroup.mkv",
          "fixed_lacing_bad_lace_size.mkv", "invalid_vp9_bitstream-bug_1416.webm",
          "invalid_vp9_bitstream-bug_1417.webm", "primarychromaticity_fieldtoolarge.webm",
          "projection_float_overflow.webm"}) {
        SCOPED_TRACE(name);
        // Live blocks are counted before the inner scope. Opened is destroyed at its closing
        // brace, so any block it left behind shows as a difference.
        const long before = testHeap().live();
        {
            LogCapture log;
            Opened file(external(std::string("invalid/") + name));
            // An opened file is read to its end, sought back to 0 and read again, so both the read
            // path and the seek path meet the damage.
            if (file.opened) {
                readAll(*file.demuxer);
                int64_t zero = 0;
                file.demuxer->seek(zero);
                readAll(*file.demuxer);
            } else if (file.demuxer != nullptr) {
                EXPECT_TRUE(log.contains(kSegment));
            }
        }
        EXPECT_EQ(testHeap().live(), before);
    }
}
