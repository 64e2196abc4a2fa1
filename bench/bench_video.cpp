// CPU cost of each video codec, 1280x720 at 25 frames per second, through
// the whole decoding path (the data reader's demuxing thread, the packet
// queue, the video decoder stream's thread with its adapter and picture
// copy, this thread taking the pictures as the playback thread does)
// against the floor: the bare codec library decoding the same packets in a
// plain loop. Process CPU time is measured, so the ratio of the two CPU
// columns is the cost of the engine's path. Recordings come from
// make-recording (see run-video.sh); the directory is the first argument
// after the benchmark flags, or VERADIN_BENCH_RECORDINGS.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "support/BenchmarkLoops.h"

using namespace Veradin;
using namespace VeradinBench;

namespace {

std::string recordingsDir;

void streamLoop(benchmark::State& state, const std::string& file) {
    DecodingPath::Taken taken;
    decodingPathLoop(state, recordingsDir + "/" + file, taken);
    state.counters["pictures/s"] =
        benchmark::Counter(static_cast<double>(taken.pictures), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) {
        recordingsDir = argv[1];
    } else if (const char* dir = std::getenv("VERADIN_BENCH_RECORDINGS")) {
        recordingsDir = dir;
    } else {
        recordingsDir = "recordings";
    }
    static StreamPackets packets[4];
    const char* const codecs[] = {"theora", "vp8", "vp9", "dirac"};
    for (int i = 0; i < 4; ++i) {
        const std::string file = std::string(codecs[i]) + "-720p.ogg";
        packets[i].read(recordingsDir + "/" + file, MEDIA_VIDEO);
        benchmark::RegisterBenchmark((std::string("BM_stream/") + codecs[i]).c_str(),
                                     [file](benchmark::State& s) { streamLoop(s, file); })
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        const StreamPackets* stream = &packets[i];
        benchmark::RegisterBenchmark((std::string("BM_floor/") + codecs[i]).c_str(),
                                     [stream](benchmark::State& s) { bareDecoderLoop(s, *stream); })
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
