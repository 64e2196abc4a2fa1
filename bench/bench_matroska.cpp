// The Matroska demuxer beside the Ogg demuxer on the same two-hour courtroom
// recording (13-channel Opus and VP8 video) in WebM and in Ogg: the time to
// open it, packet throughput over the whole file and the cost of a seek.
// Each benchmark runs once per container: ".../webm" and ".../ogg".
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "demuxers/DemuxerRegistry.h"
#include "input/FileInputStream.h"
#include "memory/MallocAllocator.h"
#include "platform/FileHandle.h"

using namespace Veradin;

namespace {

// Index 0: the WebM recording; 1: the Ogg one.
std::string recordings[2];
// One allocator backs every Opened: the input stream, the description list, the demuxer the
// registry creates and the release of the descriptions all draw on it.
MallocAllocator heap;

// A recording probed and opened through the registry, every stream enabled.
struct Opened {
    // Each failure leaves ok false: an unopened file, a probe that names no format, no demuxer for
    // that name, or a failed open.
    explicit Opened(const std::string& path) : input(&heap), streams(&heap) {
        if (!file.open(path.c_str(), FileHandle::Read)) {
            return;
        }
        input.attach(&file);
        const char* name = probeInput(&input);
        demuxer = name == nullptr ? nullptr : createDemuxer(name, &heap);
        ok = demuxer != nullptr && demuxer->open(&input, streams);
        // The ok test in the loop condition means streams are enabled only after a successful
        // open.
        for (uint32_t i = 0; ok && i < streams.count(); ++i) {
            demuxer->setStreamEnabled(streams[i].id, true);
        }
    }
    // The demuxer is closed before it is destroyed; descriptions are released only when the open
    // filled some in.
    ~Opened() {
        if (demuxer != nullptr) {
            demuxer->close();
            destroyDemuxer(demuxer, &heap);
        }
        if (streams.count() != 0) {
            releaseDescriptions(&streams[0], streams.count(), heap, true);
        }
    }
    // The file is declared before the input so that, as members are destroyed in reverse order,
    // the file outlives the input attached to it.
    FileHandle file;
    FileInputStream input;
    Demuxer* demuxer = nullptr;
    StreamDescriptions streams;
    bool ok = false;
};

const std::string& recordingOf(const benchmark::State& state) {
    // range(0) is 0 or 1, from the Arg(0) and Arg(1) registrations, and picks the WebM or the Ogg
    // path.
    return recordings[state.range(0)];
}

void setLabel(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "webm" : "ogg");
}

void BM_Open(benchmark::State& state) {
    setLabel(state);
    for (auto _ : state) {
        // Construction and destruction both fall inside the iteration, so the time covers the
        // probe, the open and the teardown.
        Opened opened(recordingOf(state));
        if (!opened.ok) {
            state.SkipWithError("cannot open the recording");
            return;
        }
        benchmark::DoNotOptimize(opened.demuxer->endTime());
    }
}
BENCHMARK(BM_Open)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadAllPackets(benchmark::State& state) {
    setLabel(state);
    int64_t packets = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        // Only the open is untimed; the Opened is destroyed at the end of the body after
        // ResumeTiming, so its close is timed.
        state.PauseTiming();
        Opened opened(recordingOf(state));
        state.ResumeTiming();
        if (!opened.ok) {
            state.SkipWithError("cannot open the recording");
            return;
        }
        uint32_t id;
        Packet packet;
        while (opened.demuxer->readPacket(id, packet)) {
            ++packets;
            bytes += packet.size;
        }
    }
    state.SetItemsProcessed(packets);
    state.SetBytesProcessed(bytes);
}
// Three fixed iterations, since each one reads the whole two-hour file; the counters add up across
// all three.
BENCHMARK(BM_ReadAllPackets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SeekAndRead(benchmark::State& state) {
    setLabel(state);
    // Opened once, so each seek starts from wherever the previous read left the demuxer.
    Opened opened(recordingOf(state));
    if (!opened.ok || opened.demuxer->endTime() <= 0) {
        state.SkipWithError("cannot open the recording");
        return;
    }
    // A fixed seed gives both containers the same sequence of positions, each uniform in [0, end).
    std::mt19937_64 random(1);
    const auto end = static_cast<uint64_t>(opened.demuxer->endTime());
    for (auto _ : state) {
        auto position = static_cast<int64_t>(random() % end);
        if (!opened.demuxer->seek(position)) {
            state.SkipWithError("seek failed");
            return;
        }
        uint32_t id;
        Packet packet;
        benchmark::DoNotOptimize(opened.demuxer->readPacket(id, packet));
    }
}
BENCHMARK(BM_SeekAndRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the benchmark flags, so exactly two paths must remain.
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: bench_matroska [benchmark options] TWO_HOUR_WEBM TWO_HOUR_OGG\n");
        return 2;
    }
    recordings[0] = argv[1];
    recordings[1] = argv[2];
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
