/*
 * Turns the make-recording command line into an Options value and prints the usage text. parse
 * walks the arguments once and stores each option's value in the matching field, and a later copy
 * of a non-repeatable option replaces an earlier one. Small helpers convert codec names, whole
 * numbers, seconds and separated lists, and throw std::invalid_argument on bad input. Only after
 * the loop does parse check the line as a whole, because the container may follow from the output
 * name, which can come last.
 */
#include "Options.h"

#include "SignalGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace MakeRecording {

namespace {

// Codec names as typed on the command line. One table serves both audio and video, and parseCodec
// filters it by kind.
const struct {
    const char* name;
    Codec codec;
} kCodecs[] = {{"speex", Codec::Speex}, {"vorbis", Codec::Vorbis}, {"opus", Codec::Opus},
               {"pcm", Codec::Pcm},     {"theora", Codec::Theora}, {"dirac", Codec::Dirac},
               {"vp8", Codec::Vp8},     {"vp9", Codec::Vp9}};

// Requires both an exact name match and a matching kind, so "vp8" given to --audio or "opus" given
// to --video is reported as an unknown codec.
Codec parseCodec(const std::string& s, bool video) {
    for (const auto& c : kCodecs)
        if (s == c.name && isVideoCodec(c.codec) == video)
            return c.codec;
    throw std::invalid_argument("unknown " + std::string(video ? "video" : "audio") + " codec '" +
                                s + "'");
}

// Parses the whole string in base 10. An empty string or any text after the digits throws. A
// leading '-' is refused because strtoull would otherwise accept it and wrap the value.
uint64_t parseUnsigned(const std::string& s, const std::string& what) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || s[0] == '-')
        throw std::invalid_argument(what + " needs a whole number, not '" + s + "'");
    return v;
}

// The same rules applied to decimal seconds: "1.5" gives 1.5, while "1.5s" (trailing text) or "-1"
// throws.
double parseSeconds(const std::string& s, const std::string& what) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || v < 0)
        throw std::invalid_argument(what + " needs a non-negative number, not '" + s + "'");
    return v;
}

// Splits at every separator with getline. "a:b:c" gives three parts and "a::b" gives an empty
// middle part, but a trailing separator adds no empty last part, and an empty string gives no
// parts.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep))
        parts.push_back(part);
    return parts;
}

} // namespace

// Any other Codec value returns false, so parseCodec treats it as audio.
bool isVideoCodec(Codec codec) {
    return codec == Codec::Theora || codec == Codec::Dirac || codec == Codec::Vp8 ||
           codec == Codec::Vp9;
}

// An explicit --container wins. Otherwise the text after the last dot of the output name decides,
// compared case-sensitively: "take.mka" gives Matroska, while "take.WEBM", "take.ogg" or a name
// without a dot give Ogg.
Container Options::effectiveContainer() const {
    if (container)
        return *container;
    const auto dot = output.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : output.substr(dot + 1);
    if (ext == "mkv" || ext == "mka")
        return Container::Matroska;
    if (ext == "webm")
        return Container::WebM;
    return Container::Ogg;
}

// The list of channel frequencies comes from SignalGenerator::channelFrequency for channels 0 to
// 29, so it shows what the generator returns rather than typed-in numbers.
std::string Options::help() {
    std::ostringstream h;
    h << "Usage: make-recording [options] OUTPUT\n"
         "Writes a test recording made with the real encoders. The container follows OUTPUT's\n"
         "extension (.mkv/.mka Matroska, .webm WebM, anything else Ogg) unless --container says.\n"
         "\n"
         "Content:\n"
         "  Audio channel k carries a steady tone of 300 + 100 x (k mod 30) Hz:\n   ";
    for (uint32_t k = 0; k < 30; ++k)
        h << " " << k << ":" << SignalGenerator::channelFrequency(k);
    h << "\n"
         "  The first 100 ms of every second s of the time line carry, on every channel, a\n"
         "  marker tone of 350 + 100 x (s mod 10) Hz (s=0: 350 Hz ... s=9: 1250 Hz).\n"
         "  Amplitude 0.3. Every picture shows its 16-bit index (its frame number on the time\n"
         "  line) as an 8 x 2 grid of black/white cells in its upper half, most significant\n"
         "  bit first; the lower half has a bar that moves 4 pixels per picture.\n"
         "  With --loop the coded segment repeats, and so do markers and indices.\n"
         "\n"
         "General:\n"
         "  --help                    this text\n"
         "  --container KIND          ogg, matroska or webm\n"
         "  --duration SECONDS        length of the recording (default 2)\n"
         "  --start SECONDS           time of the first packet (default 0)\n"
         "  --loop SECONDS            code only this many seconds and repeat them up to\n"
         "                            --duration with continuous timestamps (for long files)\n"
         "  --turns SECONDS           speakers take turns: channel k sounds (tone and\n"
         "                            markers) only from second (k + n x channels) x SECONDS\n"
         "                            for SECONDS; the others are silent meanwhile\n"
         "\n"
         "Main audio stream:\n"
         "  --audio CODEC             speex, vorbis, opus, pcm or none (default vorbis)\n"
         "  --channels N              channel count, 1 to 257 (default 1; above 255 only for\n"
         "                            PCM in Matroska, where 257 is one more than a recording\n"
         "                            may carry; the Ogg headers hold 255). Speex with more than "
         "one\n"
         "                            channel uses the courtroom framing: the header says one\n"
         "                            channel and one extra header, and each packet holds one\n"
         "                            frame per channel, each after its 32-bit little-endian size\n"
         "  --rate HZ                 sampling rate (default: speex 16000, opus 48000, others\n"
         "                            44100; Speex takes 8000, 16000 or 32000, Opus only 48000)\n"
         "  --audio-id ID             Ogg serial number or Matroska TrackUID (default 1); in\n"
         "                            Matroska it may exceed 32 bits\n"
         "  --opus-mapping FAMILY     0 (one stream), 1 (Vorbis order, coupled pairs, up to 8\n"
         "                            channels) or 255 (one uncoupled stream per channel);\n"
         "                            default 0 for one or two channels, 255 above\n"
         "  --pcm-bit-depth BITS      32 (float, default) or 16 (16-bit integers, declared as\n"
         "                            such: OggPCM format 0x02, Matroska BitDepth 16)\n"
         "  --no-channel-tags         leave out the CODE<n> and NAME<n> tags of the channels\n"
         "  --tag NAME=VALUE          one more tag on the main audio stream (repeatable)\n"
         "\n"
         "Video stream:\n"
         "  --video CODEC             theora, vp8, vp9, dirac or none (default none)\n"
         "  --size WxH                picture size (default 160x120)\n"
         "  --fps NUM[/DEN]           frame rate (default 25); keyframes once per second\n"
         "  --video-id ID             Ogg serial number or Matroska TrackUID (default 100)\n"
         "  --dirac-frame-granules    Ogg Dirac granules count frames, not fields as the\n"
         "                            Ogg Dirac mapping does\n"
         "\n"
         "More streams:\n"
         "  --extra-audio ID:CODEC:N  another audio stream with N channels (repeatable)\n"
         "  --extra-video ID:CODEC    another video stream (repeatable)\n"
         "  --unsupported-stream      add a stream no player decodes: an Ogg Skeleton stream,\n"
         "                            or a Matroska subtitle track (TrackUID 200)\n"
         "\n"
         "Ogg only:\n"
         "  --page-size BYTES         pages of at most BYTES of data (at least one 255-byte\n"
         "                            lacing segment), one packet or a piece of one per page,\n"
         "                            so that packets span pages\n"
         "  --drop-page N             leave out data page N (from 0) of the first stream (the\n"
         "                            main audio stream if there is one)\n"
         "  --chained                 append a second link with serial numbers + 1000\n"
         "\n"
         "Matroska and WebM only:\n"
         "  --no-seekhead             no SeekHead\n"
         "  --unknown-segment-size    Segment of unknown size\n"
         "  --live                    Clusters of unknown size, no Cues (a live recording)\n"
         "  --block-groups            BlockGroup/Block instead of SimpleBlock\n"
         "  --lace N                  Xiph-lace N audio frames per block\n"
         "  --private-before-codec-id CodecPrivate ahead of CodecID in each TrackEntry\n"
         "  --no-cues                 no Cues\n"
         "  --no-tags                 no Tags\n"
         "  --no-duration             no Duration in Info\n"
         "  --untargeted-tags N=V[,N=V...]\n"
         "                            one Tag without Targets (so for every track) holding\n"
         "                            these SimpleTags (repeatable: one Tag each)\n"
         "\n"
         "Channel tags: CODE<n> and NAME<n> for channel n from 0 (Vorbis comments in Ogg,\n"
         "SimpleTags targeted at the audio track's TrackUID in Matroska).\n";
    return h.str();
}

// Returns true when a recording should be made. Arguments are read left to right, and --help
// prints and returns at once, so arguments after it are never checked.
bool Options::parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as this option's value by advancing the loop index, so that
        // value is never read as an option or output name. A missing value throws, naming the
        // option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(help().c_str(), stdout);
            return false;
        } else if (arg == "--container") {
            const std::string v = value();
            if (v == "ogg")
                container = Container::Ogg;
            else if (v == "matroska")
                container = Container::Matroska;
            else if (v == "webm")
                container = Container::WebM;
            else
                throw std::invalid_argument("unknown container '" + v + "'");
        } else if (arg == "--duration") {
            duration = parseSeconds(value(), arg);
        } else if (arg == "--start") {
            start = parseSeconds(value(), arg);
        } else if (arg == "--loop") {
            loop = parseSeconds(value(), arg);
        } else if (arg == "--turns") {
            turns = parseSeconds(value(), arg);
        } else if (arg == "--audio") {
            const std::string v = value();
            if (v == "none")
                audio.reset();
            else
                audio = parseCodec(v, false);
        } else if (arg == "--channels") {
            channels = static_cast<uint32_t>(parseUnsigned(value(), arg));
            // The same bound of 1 to 257 applies to every codec at this point.
            if (channels < 1 || channels > 257)
                throw std::invalid_argument("--channels takes 1 to 257");
        } else if (arg == "--rate") {
            rate = static_cast<uint32_t>(parseUnsigned(value(), arg));
        } else if (arg == "--audio-id") {
            audioId = parseUnsigned(value(), arg);
        } else if (arg == "--opus-mapping") {
            opusMapping = static_cast<int>(parseUnsigned(value(), arg));
        } else if (arg == "--pcm-bit-depth") {
            pcmBitDepth = static_cast<uint32_t>(parseUnsigned(value(), arg));
        } else if (arg == "--no-channel-tags") {
            channelTags = false;
        } else if (arg == "--tag") {
            const std::string v = value();
            const auto eq = v.find('=');
            // Splits at the first '=', so "A=b=c" gives name A and value "b=c". An empty name is
            // refused, but an empty value such as "A=" is kept.
            if (eq == std::string::npos || eq == 0)
                throw std::invalid_argument("--tag needs NAME=VALUE");
            extraTags.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (arg == "--video") {
            const std::string v = value();
            if (v == "none")
                video.reset();
            else
                video = parseCodec(v, true);
        } else if (arg == "--size") {
            // "640x480" gives two parts, while "640" or "640x480x2" throws. Each side must then
            // lie between 32 and 4096.
            const auto parts = split(value(), 'x');
            if (parts.size() != 2)
                throw std::invalid_argument("--size needs WxH");
            width = static_cast<uint32_t>(parseUnsigned(parts[0], arg));
            height = static_cast<uint32_t>(parseUnsigned(parts[1], arg));
            if (width < 32 || height < 32 || width > 4096 || height > 4096)
                throw std::invalid_argument("--size takes 32x32 to 4096x4096");
        } else if (arg == "--fps") {
            // Accepts NUM or NUM/DEN: "30000/1001" gives fpsNum 30000 and fpsDen 1001, and a bare
            // "25" gives fpsDen 1. Parts after a second '/' are ignored.
            const auto parts = split(value(), '/');
            fpsNum = static_cast<uint32_t>(parseUnsigned(parts.at(0), arg));
            fpsDen = parts.size() > 1 ? static_cast<uint32_t>(parseUnsigned(parts[1], arg)) : 1;
            if (fpsNum == 0 || fpsDen == 0)
                throw std::invalid_argument("--fps must not be 0");
        } else if (arg == "--video-id") {
            videoId = parseUnsigned(value(), arg);
        } else if (arg == "--dirac-frame-granules") {
            diracFrameGranules = true;
        } else if (arg == "--extra-audio") {
            // Example: "2:opus:6" adds stream id 2 with Opus and six channels. The codec must be
            // an audio codec.
            const auto parts = split(value(), ':');
            if (parts.size() != 3)
                throw std::invalid_argument("--extra-audio needs ID:CODEC:CHANNELS");
            StreamSpec s;
            s.id = parseUnsigned(parts[0], arg);
            s.codec = parseCodec(parts[1], false);
            s.channels = static_cast<uint32_t>(parseUnsigned(parts[2], arg));
            extraAudio.push_back(s);
        } else if (arg == "--extra-video") {
            // Takes the same form without a channel count, e.g. "101:vp8", and the codec must be a
            // video codec.
            const auto parts = split(value(), ':');
            if (parts.size() != 2)
                throw std::invalid_argument("--extra-video needs ID:CODEC");
            StreamSpec s;
            s.id = parseUnsigned(parts[0], arg);
            s.codec = parseCodec(parts[1], true);
            extraVideo.push_back(s);
        } else if (arg == "--unsupported-stream") {
            unsupportedStream = true;
        } else if (arg == "--page-size") {
            pageSize = static_cast<int>(parseUnsigned(value(), arg));
        } else if (arg == "--drop-page") {
            dropPage = static_cast<int64_t>(parseUnsigned(value(), arg));
        } else if (arg == "--chained") {
            chained = true;
        } else if (arg == "--no-seekhead") {
            seekHead = false;
        } else if (arg == "--unknown-segment-size") {
            unknownSegmentSize = true;
        } else if (arg == "--live") {
            live = true;
        } else if (arg == "--block-groups") {
            blockGroups = true;
        } else if (arg == "--lace") {
            // Only the upper bound is checked here. 0, the default, counts as not given in the
            // container check below.
            lace = static_cast<int>(parseUnsigned(value(), arg));
            if (lace > 8)
                throw std::invalid_argument("--lace takes at most 8 frames");
        } else if (arg == "--private-before-codec-id") {
            privateBeforeCodecId = true;
        } else if (arg == "--no-cues") {
            cues = false;
        } else if (arg == "--no-tags") {
            tags = false;
        } else if (arg == "--no-duration") {
            durationElement = false;
        } else if (arg == "--untargeted-tags") {
            TagList list;
            // Each occurrence becomes one list. "ARTIST=A,TITLE=T" gives one list of two entries,
            // and an entry without '=' or with an empty name throws.
            for (const std::string& entry : split(value(), ',')) {
                const auto eq = entry.find('=');
                if (eq == std::string::npos || eq == 0)
                    throw std::invalid_argument("--untargeted-tags needs NAME=VALUE entries");
                list.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
            }
            untargetedTags.push_back(list);
        } else if (!arg.empty() && arg[0] == '-') {
            throw std::invalid_argument("unknown option " + arg);
        } else if (output.empty()) {
            output = arg;
        } else {
            throw std::invalid_argument("more than one output file given");
        }
    }
    // These checks wait until now because the output name, and with it the container, may come
    // after the options it governs.
    if (output.empty())
        throw std::invalid_argument("no output file given");
    if (duration <= 0)
        throw std::invalid_argument("--duration must be above 0");
    // --audio defaults to Vorbis, so this fires only when --audio none is given with no video or
    // extra stream.
    if (!audio && !video && extraAudio.empty() && extraVideo.empty())
        throw std::invalid_argument("the recording has no stream");
    const Container c = effectiveContainer();
    const bool ogg = c == Container::Ogg;
    // Options are detected by differing from their defaults, so giving a Matroska option its
    // default value, as in --lace 0, is not refused for Ogg.
    if (ogg &&
        (!seekHead || unknownSegmentSize || live || blockGroups || lace || privateBeforeCodecId ||
         !cues || !tags || !durationElement || !untargetedTags.empty()))
        throw std::invalid_argument("Matroska options given for an Ogg file");
    // Likewise pageSize 0 and a negative dropPage count as not given, so --page-size 0 passes for
    // Matroska.
    if (!ogg && (pageSize || dropPage >= 0 || chained || diracFrameGranules))
        throw std::invalid_argument("Ogg options given for a Matroska file");
    // Ogg serial numbers have 32 bits, while these ids were parsed as 64-bit values for Matroska
    // TrackUIDs.
    if (ogg && (audioId > 0xFFFFFFFFu || videoId > 0xFFFFFFFFu))
        throw std::invalid_argument("Ogg serial numbers have 32 bits");
    return true;
}

} // namespace MakeRecording
