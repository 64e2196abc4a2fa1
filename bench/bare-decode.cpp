// The floor under rendering: demuxes a recording with the engine's demuxer
// and decodes the stream the data reader picks with its codec library alone,
// in one thread, the output thrown away (no pools, no queues, no mixing).
//
//   bare-decode [--video] [--to MS] FILE
//
// decodes the audio stream, or with --video the audio and the video stream,
// up to MS milliseconds of audio when --to says so, and prints what it
// decoded and the time it took.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "support/BareDecoder.h"
#include "support/OpenedRecording.h"

using namespace Veradin;
using namespace VeradinBench;

namespace {

// The bare decoder of a stream, its stream enabled; null when there is no
// such stream or its library refuses the headers.
std::unique_ptr<BareDecoder> openStream(OpenedRecording& recording, StreamDescription* stream,
                                        uint32_t& id) {
    if (stream == nullptr) {
        return nullptr;
    }
    std::unique_ptr<BareDecoder> decoder = createBareDecoder(stream->codec);
    if (decoder == nullptr || !decoder->open(*stream)) {
        std::fprintf(stderr, "bare-decode: the %s library refuses stream %u\n",
                     codecDisplayName(stream->codec), stream->id);
        std::exit(1);
    }
    id = stream->id;
    recording.demuxer().setStreamEnabled(id, true);
    return decoder;
}

} // namespace

int main(int argc, char** argv) {
    bool withVideo = false;
    const char* path = nullptr;
    long long toMs = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--video") == 0) {
            withVideo = true;
        } else if (std::strcmp(argv[i], "--to") == 0 && i + 1 < argc) {
            toMs = std::atoll(argv[++i]);
        } else if (path == nullptr && argv[i][0] != '-') {
            path = argv[i];
        } else {
            path = nullptr;
            break;
        }
    }
    if (path == nullptr) {
        std::fputs("usage: bare-decode [--video] [--to MS] FILE\n", stderr);
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    OpenedRecording recording;
    if (!recording.open(path)) {
        std::fprintf(stderr, "bare-decode: no demuxer opens %s\n", path);
        return 1;
    }
    uint32_t audioId = 0;
    uint32_t videoId = 0;
    std::unique_ptr<BareDecoder> audio = openStream(recording, recording.audio(), audioId);
    std::unique_ptr<BareDecoder> video =
        withVideo ? openStream(recording, recording.video(), videoId) : nullptr;
    const uint64_t lastSample = toMs >= 0 && recording.audio() != nullptr
                                    ? static_cast<uint64_t>(toMs) * recording.audio()->rate / 1000
                                    : UINT64_MAX;
    uint64_t samples = 0;
    uint64_t pictures = 0;
    uint32_t id;
    Packet packet;
    while (samples < lastSample && recording.demuxer().readPacket(id, packet)) {
        if (audio != nullptr && id == audioId) {
            samples += audio->decode(packet.data, packet.size);
        } else if (video != nullptr && id == videoId) {
            pictures += video->decode(packet.data, packet.size);
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    std::printf("%llu samples per channel, %llu pictures in %.3f s\n",
                static_cast<unsigned long long>(samples), static_cast<unsigned long long>(pictures),
                elapsed.count());
    return 0;
}
