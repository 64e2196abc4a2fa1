// recording-check: verifies a generated recording independently of the engine. ffprobe must
// report the intended streams and duration, ffmpeg must decode it without an error, every audio
// channel must carry its own tone and every second its marker, and every picture its index.
// Streams that ffmpeg cannot read (the courtroom Speex framing, OggPCM, VP9 in Ogg) are read
// with libogg and decoded with libspeex, taken as raw floats, or handed to ffmpeg as IVF.

#include "CommandRunner.h"
#include "OggPacketReader.h"
#include "PictureGenerator.h"
#include "SignalGenerator.h"
#include "ToneAnalyzer.h"

#include <speex/speex.h>
#include <speex/speex_header.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using MakeRecording::PictureGenerator;
using MakeRecording::SignalGenerator;

namespace {

// Count of failed checks; fail() only increments it, so every later check still runs, and main
// turns a nonzero count into exit status 1.
int failures = 0;

void fail(const std::string& message) {
    std::fprintf(stderr, "FAIL: %s\n", message.c_str());
    ++failures;
}

// getline keeps empty middle parts ("a,,b" gives three) but yields nothing after a trailing
// separator, and nothing at all for an empty string.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep))
        parts.push_back(part);
    return parts;
}

// Values stay text and are compared with ffprobe's output verbatim, so an fps must be written as
// ffprobe prints r_frame_rate, such as "30/1".
struct Expected {
    std::vector<std::vector<std::string>> audio; // codec, rate, channels
    std::vector<std::vector<std::string>> video; // codec, width, height, fps
    double duration = 0;
    double start = 0;
};

using Fields = std::map<std::string, std::string>;

struct Probe {
    std::vector<Fields> audio, video;
    Fields format;
};

// With compact=p=0 each line is key=value pairs joined by '|'; stream lines carry codec_type and
// keep their order within audio and video, other stream types are dropped, and the format section
// is the line with duration but no codec_type.
Probe probe(const std::string& file) {
    const auto r = CommandRunner::run(
        "ffprobe -v error -show_entries "
        "stream=codec_type,codec_name,sample_rate,channels,width,height,r_frame_rate:"
        "format=duration,start_time -of compact=p=0 " +
        CommandRunner::quote(file));
    if (r.status != 0)
        throw std::runtime_error("ffprobe failed on " + file);
    Probe p;
    for (const std::string& line : split(r.output, '\n')) {
        Fields f;
        for (const std::string& kv : split(line, '|')) {
            const auto eq = kv.find('=');
            if (eq != std::string::npos)
                f[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        if (f.count("codec_type")) {
            if (f["codec_type"] == "audio")
                p.audio.push_back(f);
            else if (f["codec_type"] == "video")
                p.video.push_back(f);
        } else if (f.count("duration")) {
            p.format = f;
        }
    }
    return p;
}

void expectField(const std::string& what, const Fields& f, const std::string& key,
                 const std::string& expected) {
    const auto it = f.find(key);
    // A missing key is reported as "(none)", so it fails unless that exact text is expected.
    const std::string actual = it == f.end() ? "(none)" : it->second;
    if (actual != expected)
        fail(what + ": " + key + " is " + actual + ", expected " + expected);
}

void checkProbe(const std::string& file, const Expected& e, bool fpsFromCount) {
    const Probe p = probe(file);
    // A stream-count mismatch is reported, but streams are still compared pairwise up to the
    // shorter list.
    if (p.audio.size() != e.audio.size())
        fail("ffprobe sees " + std::to_string(p.audio.size()) + " audio streams, expected " +
             std::to_string(e.audio.size()));
    if (p.video.size() != e.video.size())
        fail("ffprobe sees " + std::to_string(p.video.size()) + " video streams, expected " +
             std::to_string(e.video.size()));
    for (size_t i = 0; i < p.audio.size() && i < e.audio.size(); ++i) {
        const std::string what = "audio stream " + std::to_string(i);
        expectField(what, p.audio[i], "codec_name", e.audio[i][0]);
        expectField(what, p.audio[i], "sample_rate", e.audio[i][1]);
        expectField(what, p.audio[i], "channels", e.audio[i][2]);
    }
    for (size_t i = 0; i < p.video.size() && i < e.video.size(); ++i) {
        const std::string what = "video stream " + std::to_string(i);
        expectField(what, p.video[i], "codec_name", e.video[i][0]);
        expectField(what, p.video[i], "width", e.video[i][1]);
        expectField(what, p.video[i], "height", e.video[i][2]);
        // With fpsFromCount ffprobe's reported rate is not compared; the fps field then matters
        // only through checkPictures' picture count.
        if (!fpsFromCount)
            expectField(what, p.video[i], "r_frame_rate", e.video[i][3]);
    }
    // A missing duration reads as 0; duration and start each allow 0.05 s of difference, and
    // start_time is checked only when ffprobe reports it.
    const double duration =
        std::atof(p.format.count("duration") ? p.format.at("duration").c_str() : "0");
    if (std::fabs(duration - e.duration) > 0.05)
        fail("duration is " + std::to_string(duration) + " s, expected " +
             std::to_string(e.duration));
    if (p.format.count("start_time")) {
        const double start = std::atof(p.format.at("start_time").c_str());
        if (std::fabs(start - e.start) > 0.05)
            fail("start time is " + std::to_string(start) + " s, expected " +
                 std::to_string(e.start));
    }
}

void checkDecodes(const std::string& file, const std::string& maps) {
    // stderr is merged into the captured output, so with -v error any printed line is a failure
    // even at exit status 0; -f null decodes without writing anything.
    const auto r = CommandRunner::run("ffmpeg -nostdin -v error -i " + CommandRunner::quote(file) +
                                      " " + maps + " -f null - 2>&1");
    if (r.status != 0 || !r.output.empty())
        fail("ffmpeg does not decode it cleanly: " + r.output);
}

// Checks tones and markers in planar or interleaved float sound (`stride` floats apart).
void checkSound(const std::string& what, const std::vector<float>& samples, uint32_t rate,
                uint32_t channels, double start, double duration) {
    // Samples are taken as interleaved frames of `channels` floats; up to 0.1 s may be missing, so
    // 4.92 s decoded of 5 s at 48000 Hz passes.
    const size_t frames = samples.size() / channels;
    if (frames < static_cast<size_t>((duration - 0.1) * rate))
        fail(what + ": only " + std::to_string(frames) + " samples decoded");
    ToneAnalyzer analyzer(rate);
    int markers = 0;
    // Every whole second s of the timeline within [start, start+duration) is examined at offset t
    // = s - start in the decoded sound: start 0.5 and duration 3 give s = 1, 2, 3 at t = 0.5, 1.5,
    // 2.5.
    for (int64_t s = static_cast<int64_t>(std::ceil(start)); s < start + duration; ++s) {
        const double t = static_cast<double>(s) - start; // offset in the decoded sound
        // Returns the dominant frequency of channel k between t+from and t+to seconds, or -1 when
        // that window runs past the decoded frames, which skips the check.
        auto window = [&](double from, double to, uint32_t k) -> double {
            const size_t a = static_cast<size_t>((t + from) * rate);
            const size_t b = static_cast<size_t>((t + to) * rate);
            if (b > frames)
                return -1;
            return analyzer.dominant(&samples[a * channels + k], b - a, channels);
        };
        for (uint32_t k = 0; k < channels; ++k) {
            // The tone window (0.3 to 0.8 s after the second) and the marker window (25 to 75 ms)
            // are analysed separately, and both must match the generator's frequency exactly.
            const double tone = window(0.3, 0.8, k);
            if (tone >= 0 && tone != SignalGenerator::channelFrequency(k))
                fail(what + ": channel " + std::to_string(k) + " at " + std::to_string(s) +
                     " s carries " + std::to_string(tone) + " Hz, expected " +
                     std::to_string(SignalGenerator::channelFrequency(k)));
            const double marker = window(0.025, 0.075, k);
            if (marker >= 0 && marker != SignalGenerator::markerFrequency(s))
                fail(what + ": channel " + std::to_string(k) + " has marker " +
                     std::to_string(marker) + " Hz at " + std::to_string(s) + " s, expected " +
                     std::to_string(SignalGenerator::markerFrequency(s)));
            if (marker >= 0)
                ++markers;
        }
    }
    // Clips shorter than 1.1 s may pass without any marker having been checked.
    if (markers == 0 && duration >= 1.1)
        fail(what + ": no second marker could be checked");
}

void checkTones(const std::string& file, size_t index, const Expected& e) {
    const Probe p = probe(file);
    // Rate and channels come from ffprobe, not from Expected; .at() throws when fewer audio
    // streams were listed, which ends all checks through main's catch.
    const uint32_t channels =
        static_cast<uint32_t>(std::atoi(p.audio.at(index).at("channels").c_str()));
    const uint32_t rate =
        static_cast<uint32_t>(std::atoi(p.audio.at(index).at("sample_rate").c_str()));
    const auto r =
        CommandRunner::run("ffmpeg -nostdin -v error -i " + CommandRunner::quote(file) +
                           " -map 0:a:" + std::to_string(index) + " -c:a pcm_f32le -f f32le -");
    if (r.status != 0)
        return fail("ffmpeg cannot decode audio stream " + std::to_string(index));
    // The raw f32le bytes become floats; a trailing partial sample is dropped by the division.
    std::vector<float> samples(r.output.size() / 4);
    std::memcpy(samples.data(), r.output.data(), samples.size() * 4);
    checkSound("audio stream " + std::to_string(index), samples, rate, channels, e.start,
               e.duration);
}

void checkPictures(const std::string& file, size_t index, uint32_t width, uint32_t height,
                   double fps, const Expected& e) {
    const auto r = CommandRunner::run("ffmpeg -nostdin -v error -i " + CommandRunner::quote(file) +
                                      " -map 0:v:" + std::to_string(index) +
                                      " -vsync passthrough -f rawvideo -pix_fmt gray -");
    if (r.status != 0)
        return fail("ffmpeg cannot decode video stream " + std::to_string(index));
    const size_t size = static_cast<size_t>(width) * height;
    const size_t count = r.output.size() / size;
    // 2 s starting at 1 s at 25 fps must give 50 pictures, numbered 25 to 74.
    const size_t expected = static_cast<size_t>(std::llround(e.duration * fps));
    if (count != expected)
        fail("video stream " + std::to_string(index) + " has " + std::to_string(count) +
             " pictures, expected " + std::to_string(expected));
    const int64_t first = std::llround(e.start * fps);
    for (size_t i = 0; i < count; ++i) {
        const auto* luma = reinterpret_cast<const uint8_t*>(r.output.data() + i * size);
        const int64_t index2 = PictureGenerator::readIndex(luma, width, height, width);
        // Indices are compared modulo 65536, as readIndex yields 16 bits; only the first mismatch
        // is reported.
        if (index2 != ((first + static_cast<int64_t>(i)) & 0xFFFF)) {
            fail("picture " + std::to_string(i) + " shows index " + std::to_string(index2) +
                 ", expected " + std::to_string(first + static_cast<int64_t>(i)));
            break;
        }
    }
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) |
           (uint32_t{b[at + 3]} << 24);
}

// The courtroom framing: one Speex frame per channel, each after its 32-bit size.
void checkCourtroomSpeex(const std::string& file, uint32_t channels, const Expected& e) {
    // Packet 0 is the Speex header and packet 1 is skipped; from packet 2 on, each packet holds
    // per channel a little-endian 32-bit length and that many bytes of one Speex frame.
    const auto packets = OggPacketReader::read(file, "Speex   ");
    SpeexHeader* header = speex_packet_to_header(
        reinterpret_cast<char*>(const_cast<uint8_t*>(packets.at(0).data.data())),
        static_cast<int>(packets[0].data.size()));
    if (!header)
        return fail("unreadable Speex header");
    const uint32_t rate = static_cast<uint32_t>(header->rate);
    const int extra = header->extra_headers;
    const SpeexMode* mode = speex_lib_get_mode(header->mode);
    // The header claims one channel while the channel count comes from the command line; the
    // mismatch is reported but decoding continues.
    if (header->nb_channels != 1 || extra != 1)
        fail("the courtroom header must claim one channel and one extra header");
    speex_header_free(header);
    std::vector<void*> decoders;
    std::vector<SpeexBits> bits(channels);
    int frameSize = 0;
    for (uint32_t k = 0; k < channels; ++k) {
        decoders.push_back(speex_decoder_init(mode));
        speex_decoder_ctl(decoders[k], SPEEX_GET_FRAME_SIZE, &frameSize);
        speex_bits_init(&bits[k]);
    }
    std::vector<float> sound;
    std::vector<float> frame(static_cast<size_t>(frameSize));
    // The extra header is coded like data (silence); decode it as such.
    for (size_t i = 2; i < packets.size(); ++i) {
        const auto& d = packets[i].data;
        size_t pos = 0;
        const size_t base = sound.size();
        sound.resize(base + static_cast<size_t>(frameSize) * channels);
        for (uint32_t k = 0; k < channels; ++k) {
            // With two channels a packet is [n1][n1 bytes][n2][n2 bytes] and must end exactly
            // after the second frame; a length reaching past the packet ends the check.
            if (pos + 4 > d.size() || pos + 4 + le32(d, pos) > d.size())
                return fail("packet " + std::to_string(i) + " breaks the framing");
            const uint32_t n = le32(d, pos);
            speex_bits_read_from(&bits[k], reinterpret_cast<const char*>(&d[pos + 4]),
                                 static_cast<int>(n));
            pos += 4 + n;
            if (speex_decode(decoders[k], &bits[k], frame.data()) != 0)
                return fail("libspeex cannot decode channel " + std::to_string(k));
            for (int s = 0; s < frameSize; ++s)
                sound[base + static_cast<size_t>(s) * channels + k] = frame[s] / 32768.0f;
        }
        if (pos != d.size())
            fail("packet " + std::to_string(i) + " has bytes after its last frame");
    }
    // Drop the extra header's silent frame so the sound starts with the first data packet.
    sound.erase(sound.begin(), sound.begin() + static_cast<ptrdiff_t>(frameSize) * channels);
    for (uint32_t k = 0; k < channels; ++k) {
        speex_decoder_destroy(decoders[k]);
        speex_bits_destroy(&bits[k]);
    }
    checkSound("courtroom Speex", sound, rate, channels, e.start, e.duration);
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

void checkOggPcm(const std::string& file, uint32_t rate, uint32_t channels, const Expected& e) {
    const auto packets = OggPacketReader::read(file, "PCM     ");
    const auto& h = packets.at(0).data;
    // The 28-byte header's fields are big-endian: format at offset 12, rate at 16, bits per sample
    // at byte 20 and channels at byte 21.
    if (h.size() != 28 || be32(h, 12) != 0x20 || be32(h, 16) != rate || h[20] != 32 ||
        h[21] != channels)
        return fail("OggPCM header does not describe 32-bit float at the intended rate/channels");
    std::vector<float> sound;
    // Data packets start at index 2 and are copied as raw float bytes in file order, with any
    // bytes short of a whole float dropped.
    for (size_t i = 2; i < packets.size(); ++i) {
        const auto& d = packets[i].data;
        const size_t base = sound.size();
        sound.resize(base + d.size() / 4);
        std::memcpy(&sound[base], d.data(), d.size() / 4 * 4);
    }
    // The last granule counts samples from time zero, including the start: start 1 and duration 10
    // at 48000 Hz give 528000.
    if (packets.back().granule != static_cast<int64_t>(std::llround((e.start + e.duration) * rate)))
        fail("last OggPCM granule is " + std::to_string(packets.back().granule));
    checkSound("OggPCM", sound, rate, channels, e.start, e.duration);
}

// Moves the frames of an Ogg VP8/VP9 stream into an IVF file that ffmpeg reads.
std::string oggVpxToIvf(const std::string& file, const std::string& fourcc) {
    // Packet 0 supplies width, height and rate, packet 1 is skipped, and each later packet becomes
    // one IVF frame.
    const auto packets = OggPacketReader::read(file, "O" + fourcc);
    const auto& h = packets.at(0).data;
    const std::string ivf = file + ".ivf";
    std::FILE* out = std::fopen(ivf.c_str(), "wb");
    if (!out)
        throw std::runtime_error("cannot write " + ivf);
    // IVF integers are written little-endian byte by byte, while the Ogg header fields read here
    // are big-endian.
    auto put16 = [&](uint32_t v) { std::fputc(v & 0xFF, out), std::fputc((v >> 8) & 0xFF, out); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    std::fwrite("DKIF", 1, 4, out);
    put16(0);
    // Header length 32, the total of the fields written before the frame loop.
    put16(32);
    std::fwrite(fourcc.data(), 1, 4, out);
    put16((h[8] << 8) | h[9]);
    put16((h[10] << 8) | h[11]);
    put32(be32(h, 18)); // time base denominator: frame-rate numerator
    // The other time base field, taken from header offset 22.
    put32(be32(h, 22));
    put32(static_cast<uint32_t>(packets.size() - 2));
    put32(0);
    for (size_t i = 2; i < packets.size(); ++i) {
        put32(static_cast<uint32_t>(packets[i].data.size()));
        // Each 12-byte frame header is the size, then a 64-bit timestamp written as two halves:
        // frame number i-2, then 0.
        put32(static_cast<uint32_t>(i - 2));
        put32(0);
        std::fwrite(packets[i].data.data(), 1, packets[i].data.size(), out);
    }
    std::fclose(out);
    return ivf;
}

const char* kUsage =
    "Usage: recording-check FILE --duration S [--start S] [--audio CODEC,RATE,CHANNELS]...\n"
    "       [--video CODEC,W,H,FPS]... [--no-decode] [--map ARGS] [--tones] [--pictures]\n"
    "       [--fps-from-count] [--courtroom-speex CHANNELS] [--ogg-pcm RATE,CHANNELS]\n"
    "       [--ogg-vp9 W,H,FPS]\n";

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string file = argv[1];
    Expected e;
    bool decode = true, tones = false, pictures = false, fpsFromCount = false;
    std::string maps = "-map 0:a? -map 0:v?";
    // 0 means no courtroom Speex check; otherwise it is the channel count.
    uint32_t courtroom = 0;
    std::vector<std::string> oggPcm, oggVp9;
    try {
        for (int i = 2; i < argc; ++i) {
            const std::string arg = argv[i];
            // Consumes the next argument; if it is missing, the throw ends in a failed check with
            // status 1, not the usage status 2.
            auto value = [&]() -> std::string {
                if (i + 1 >= argc)
                    throw std::invalid_argument(arg + " needs a value");
                return argv[++i];
            };
            if (arg == "--duration")
                e.duration = std::atof(value().c_str());
            else if (arg == "--start")
                e.start = std::atof(value().c_str());
            else if (arg == "--audio")
                e.audio.push_back(split(value(), ','));
            else if (arg == "--video")
                e.video.push_back(split(value(), ','));
            else if (arg == "--no-decode")
                decode = false;
            else if (arg == "--map")
                maps = value();
            else if (arg == "--tones")
                tones = true;
            else if (arg == "--pictures")
                pictures = true;
            else if (arg == "--fps-from-count")
                fpsFromCount = true;
            else if (arg == "--courtroom-speex")
                courtroom = static_cast<uint32_t>(std::atoi(value().c_str()));
            else if (arg == "--ogg-pcm")
                oggPcm = split(value(), ',');
            else if (arg == "--ogg-vp9")
                oggVp9 = split(value(), ',');
            else
                throw std::invalid_argument("unknown argument " + arg);
        }
        // Only one of three paths runs: --ogg-pcm before --ogg-vp9 before the ffprobe checks;
        // --courtroom-speex is checked afterwards in every case.
        if (!oggPcm.empty()) {
            checkOggPcm(file, static_cast<uint32_t>(std::stoul(oggPcm.at(0))),
                        static_cast<uint32_t>(std::stoul(oggPcm.at(1))), e);
        } else if (!oggVp9.empty()) {
            const std::string ivf = oggVpxToIvf(file, "VP90");
            Expected v = e;
            v.audio.clear();
            // The IVF copy holds only the VP9 video, so the expectation is rebuilt with no audio
            // and one stream from the --ogg-vp9 values.
            v.video = {{"vp9", oggVp9.at(0), oggVp9.at(1), oggVp9.at(2)}};
            checkProbe(ivf, v, false);
            checkDecodes(ivf, "");
            checkPictures(ivf, 0, static_cast<uint32_t>(std::stoul(oggVp9[0])),
                          static_cast<uint32_t>(std::stoul(oggVp9[1])),
                          std::atof(split(oggVp9[2], '/')[0].c_str()), v);
            std::remove(ivf.c_str());
        } else {
            checkProbe(file, e, fpsFromCount);
            if (decode)
                checkDecodes(file, maps);
            if (tones)
                for (size_t i = 0; i < e.audio.size(); ++i)
                    checkTones(file, i, e);
            if (pictures) {
                for (size_t i = 0; i < e.video.size(); ++i) {
                    const auto fps = split(e.video[i].at(3), '/');
                    // "30000/1001" becomes about 29.97; a bare number is taken as it is.
                    const double rate = std::atof(fps.at(0).c_str()) /
                                        (fps.size() > 1 ? std::atof(fps[1].c_str()) : 1.0);
                    checkPictures(file, i, static_cast<uint32_t>(std::stoul(e.video[i].at(1))),
                                  static_cast<uint32_t>(std::stoul(e.video[i].at(2))), rate, e);
                }
            }
        }
        if (courtroom)
            checkCourtroomSpeex(file, courtroom, e);
    } catch (const std::exception& ex) {
        // Any exception, whether from parsing, an unreadable file or stoul, skips the remaining
        // checks and counts as one failure.
        fail(ex.what());
    }
    if (failures) {
        std::fprintf(stderr, "%s: %d check(s) failed\n", file.c_str(), failures);
        return 1;
    }
    std::printf("%s: ok\n", file.c_str());
    return 0;
}
