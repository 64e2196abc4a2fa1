#pragma once

#include "StreamEncoder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace MakeRecording {

enum class Container { Ogg, Matroska, WebM };

struct StreamSpec {
    Codec codec = Codec::Vorbis;
    uint64_t id = 0;
    uint32_t channels = 1; // audio only
};

// The command line of make-recording.
struct Options {
    std::string output;
    std::optional<Container> container;

    std::optional<Codec> audio = Codec::Vorbis;
    uint32_t channels = 1;
    uint32_t rate = 0; // 0: the codec's default
    uint64_t audioId = 1;
    int opusMapping = -1; // -1: 0 for one or two channels, 255 above
    uint32_t pcmBitDepth = 32;
    bool channelTags = true;
    TagList extraTags;

    std::optional<Codec> video;
    uint32_t width = 160, height = 120;
    uint32_t fpsNum = 25, fpsDen = 1;
    uint64_t videoId = 100;
    bool diracFrameGranules = false;

    std::vector<StreamSpec> extraAudio;
    std::vector<StreamSpec> extraVideo;
    bool unsupportedStream = false;

    double duration = 2.0;
    double start = 0.0;
    double loop = 0.0;
    double turns = 0.0;

    int pageSize = 0;
    int64_t dropPage = -1;
    bool chained = false;

    bool seekHead = true;
    bool unknownSegmentSize = false;
    bool live = false;
    bool blockGroups = false;
    int lace = 0;
    bool privateBeforeCodecId = false;
    bool cues = true;
    bool tags = true;
    bool durationElement = true;
    std::vector<TagList> untargetedTags; // one Tag without Targets each

    // Parses the arguments; throws std::invalid_argument with a message on a bad command line.
    // Returns false when --help was given (the help has then been printed).
    bool parse(int argc, char** argv);
    static std::string help();
    Container effectiveContainer() const;
};

bool isVideoCodec(Codec codec);

} // namespace MakeRecording
