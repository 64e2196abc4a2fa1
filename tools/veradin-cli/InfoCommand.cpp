/*
 * Implements the info command. It opens a recording and prints its container, times, streams,
 * channel labels and chained links, either as aligned text or as one JSON object built with
 * printf. Times arrive in nanoseconds and become milliseconds, with -1 for unknown, which the text
 * form passes to formatTime and the JSON form prints as null. Channel labels come from an
 * AudioMixer configured with each audio stream. Commas and line breaks are placed by index, so the
 * JSON stays well formed for empty lists.
 */
#include "InfoCommand.h"

#include <cstdio>
#include <string>

#include "CommandLine.h"
#include "EngineContext.h"
#include "Recording.h"
#include "TimeText.h"
#include "memory/EngineAllocators.h"
#include "memory/Rational.h"
#include "player/AudioMixer.h"

using namespace Veradin;

namespace {

constexpr const char* kInfoUsage =
    "Usage: veradin-cli info FILE [--json]\n"
    "\n"
    "Describes a recording as the engine reads it: the container, every stream\n"
    "(id, codec, sampling rate and channels, or picture size and frame rate),\n"
    "the streams that playback selects, the beginning, duration and end, the\n"
    "code and name of every channel, and the links of a chained Ogg recording.\n"
    "Times are on the recording's own time line.\n"
    "  --json          the same as one JSON object (times in milliseconds)\n"
    "Exits with 2 when the file cannot be opened as a recording.\n";

// A negative value, meaning unknown, becomes -1 instead of being rescaled; 1500000000 ns gives
// 1500 ms.
int64_t toMilliseconds(int64_t nanoseconds) {
    return nanoseconds < 0 ? -1 : rescale(nanoseconds, kNanoseconds, kMilliseconds);
}

std::string jsonString(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Any negative value becomes JSON null.
std::string jsonTime(int64_t ms) {
    return ms < 0 ? "null" : std::to_string(ms);
}

// The channels as the mixer labels them when the stream plays.
struct Channels {
    // valid is false when configure refuses the stream; the printers then leave its labels out.
    explicit Channels(const StreamDescription& audio) : mixer(defaultAllocator()) {
        valid = mixer.configure(audio);
    }
    AudioMixer mixer;
    bool valid = false;
};

struct Times {
    int64_t beginning;
    int64_t end;
    int64_t duration;
};

// Each time goes through toMilliseconds, so an unknown value stays -1.
Times timesOf(const Recording& recording) {
    return {toMilliseconds(recording.beginning()), toMilliseconds(recording.end()),
            toMilliseconds(recording.length())};
}

// What a link holds, as "vorbis, 44100 Hz, 1 channel".
std::string linkContent(const ChainLink& link) {
    // A null stream gives 'no stream'. Any stream that is not audio is described by its picture
    // size. snprintf cuts text that would not fit in 96 bytes.
    const StreamDescription* d = link.stream;
    if (d == nullptr) {
        return "no stream";
    }
    char text[96];
    if (d->mediaType == MEDIA_AUDIO) {
        std::snprintf(text, sizeof text, "%s, %u Hz, %u channel%s", codecShortName(d->codec),
                      d->rate, d->channels, d->channels == 1 ? "" : "s");
    } else {
        std::snprintf(text, sizeof text, "%s, %ux%u", codecShortName(d->codec), d->width,
                      d->height);
    }
    return text;
}

void printLinks(const Recording& recording) {
    // Links are printed only for two or more.
    if (recording.linkCount() < 2) {
        return;
    }
    std::printf("Links:      %u\n", recording.linkCount());
    for (uint32_t i = 0; i < recording.linkCount(); ++i) {
        ChainLink link{};
        recording.link(i, link);
        // Times are shown only for links that play; the JSON form gives null times for the others.
        if (link.plays) {
            std::printf("  link %u: %s to %s, %s\n", i + 1,
                        formatTime(toMilliseconds(link.start), true).c_str(),
                        formatTime(toMilliseconds(link.end), true).c_str(),
                        linkContent(link).c_str());
        } else {
            std::printf("  link %u: %s, not played: unlike the first link\n", i + 1,
                        linkContent(link).c_str());
        }
    }
}

void printJsonLinks(const Recording& recording) {
    if (recording.linkCount() < 2) {
        return;
    }
    std::printf(",\n  \"links\": [");
    for (uint32_t i = 0; i < recording.linkCount(); ++i) {
        ChainLink link{};
        recording.link(i, link);
        // The comma goes before every entry except the first, so the array never ends with a
        // trailing comma.
        std::printf("%s\n    {\"played\": %s, \"start_ms\": %s, \"end_ms\": %s, "
                    "\"content\": %s}",
                    i == 0 ? "" : ",", link.plays ? "true" : "false",
                    jsonTime(link.plays ? toMilliseconds(link.start) : -1).c_str(),
                    jsonTime(link.plays ? toMilliseconds(link.end) : -1).c_str(),
                    jsonString(linkContent(link).c_str()).c_str());
    }
    std::printf("\n  ]");
}

void printText(const char* path, const Recording& recording) {
    const Times times = timesOf(recording);
    std::printf("File:       %s\n", path);
    std::printf("Container:  %s\n", recording.container());
    std::printf("Beginning:  %s\n", formatTime(times.beginning, true).c_str());
    std::printf("Duration:   %s\n", formatTime(times.duration, true).c_str());
    std::printf("End:        %s\n", formatTime(times.end, true).c_str());
    const StreamDescriptions& streams = recording.streams();
    std::printf("Streams:    %u\n", streams.count());
    for (uint32_t i = 0; i < streams.count(); ++i) {
        const StreamDescription& d = streams[i];
        // A stream is marked selected when its index equals the chosen audio or video index; -1
        // matches no stream.
        const bool selected = static_cast<int32_t>(i) == recording.selectedAudio() ||
                              static_cast<int32_t>(i) == recording.selectedVideo();
        std::printf("  id %u: %s %s, ", d.id, mediaTypeName(d.mediaType), codecShortName(d.codec));
        if (d.mediaType == MEDIA_AUDIO) {
            std::printf("%u Hz, %u channel%s", d.rate, d.channels, d.channels == 1 ? "" : "s");
        } else {
            // For pictures, rate and channels print as a frame-rate fraction: 30000 and 1001 give
            // 30000/1001 fps.
            std::printf("%ux%u, %u/%u fps", d.width, d.height, d.rate, d.channels);
        }
        std::printf("%s\n", selected ? " (selected)" : "");
        if (d.mediaType != MEDIA_AUDIO) {
            continue;
        }
        // A mixer is configured for each audio stream only to read the labels it gives.
        const Channels channels(d);
        if (!channels.valid) {
            std::printf("    more channels than the %u a recording may carry\n",
                        AudioMixer::kMaxChannels);
            continue;
        }
        for (uint32_t c = 0; c < channels.mixer.channelCount(); ++c) {
            std::printf("    channel %u: %s, %s\n", c, channels.mixer.code(c),
                        channels.mixer.name(c));
        }
    }
    printLinks(recording);
}

void printJson(const char* path, const Recording& recording) {
    const Times times = timesOf(recording);
    std::printf("{\n  \"file\": %s,\n  \"container\": %s,\n", jsonString(path).c_str(),
                jsonString(recording.container()).c_str());
    std::printf("  \"beginning_ms\": %s,\n  \"duration_ms\": %s,\n  \"end_ms\": %s,\n",
                jsonTime(times.beginning).c_str(), jsonTime(times.duration).c_str(),
                jsonTime(times.end).c_str());
    std::printf("  \"streams\": [");
    const StreamDescriptions& streams = recording.streams();
    for (uint32_t i = 0; i < streams.count(); ++i) {
        const StreamDescription& d = streams[i];
        const bool selected = static_cast<int32_t>(i) == recording.selectedAudio() ||
                              static_cast<int32_t>(i) == recording.selectedVideo();
        // The stream object stays open after 'selected'; the branches below add their own fields
        // and then close it.
        std::printf(
            "%s\n    {\n      \"id\": %u,\n      \"type\": \"%s\",\n      \"codec\": \"%s\",\n"
            "      \"selected\": %s,\n",
            i == 0 ? "" : ",", d.id, mediaTypeName(d.mediaType), codecShortName(d.codec),
            selected ? "true" : "false");
        if (d.mediaType != MEDIA_AUDIO) {
            std::printf("      \"width\": %u,\n      \"height\": %u,\n"
                        "      \"frame_rate\": \"%u/%u\"\n    }",
                        d.width, d.height, d.rate, d.channels);
            continue;
        }
        std::printf("      \"sample_rate\": %u,\n      \"channels\": %u,\n"
                    "      \"channel_labels\": [",
                    d.rate, d.channels);
        const Channels channels(d);
        // When configure fails, the label array is printed empty rather than left out, so every
        // audio object has the same fields.
        for (uint32_t c = 0; channels.valid && c < channels.mixer.channelCount(); ++c) {
            std::printf("%s\n        {\"index\": %u, \"code\": %s, \"name\": %s}",
                        c == 0 ? "" : ",", c, jsonString(channels.mixer.code(c)).c_str(),
                        jsonString(channels.mixer.name(c)).c_str());
        }
        // The closing bracket gets its own indented line only when labels were printed, so an
        // empty list prints as [].
        std::printf("%s]\n    }",
                    channels.valid && channels.mixer.channelCount() != 0 ? "\n      " : "");
    }
    // The same rule applies to the streams array: [] when there are no streams.
    std::printf("%s]", streams.count() != 0 ? "\n  " : "");
    // Links, when present, are added inside the object before the final brace.
    printJsonLinks(recording);
    std::printf("\n}\n");
}

} // namespace

int infoCommand(int argc, char** argv) {
    bool json = false;
    CommandLine commandLine("info", kInfoUsage);
    commandLine.addFlag("--json", json);
    int exitCode = 0;
    if (!commandLine.parse(argc, argv, exitCode)) {
        return exitCode;
    }
    // The context is declared before Recording, so the allocators exist first and are shut down
    // only after recording is destroyed.
    EngineContext engine(commandLine.engineLog());
    if (!engine.ready()) {
        return 1;
    }
    Recording recording;
    // 2 matches the usage text: the file cannot be opened as a recording.
    if (!recording.open("info", commandLine.file())) {
        return 2;
    }
    if (json) {
        printJson(commandLine.file(), recording);
    } else {
        printText(commandLine.file(), recording);
    }
    return 0;
}
