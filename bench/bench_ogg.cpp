// The Ogg demuxer on a two-hour courtroom recording: the time to open it
// (headers, start and end time), packet throughput over the whole file, and
// the cost of a seek.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "demuxers/ogg/OggDemuxer.h"
#include "input/FileInputStream.h"
#include "memory/MallocAllocator.h"
#include "platform/FileHandle.h"

using namespace Veradin;

namespace {

// Set by main before any benchmark runs; every Opened reads it.
std::string recording;
MallocAllocator heap;

// The recording opened with every stream enabled.
struct Opened {
    // The demuxer is a member built on the heap allocator, so the destructor closes it even when
    // the file or the open failed.
    Opened() : input(&heap), demuxer(&heap), streams(&heap) {
        if (!file.open(recording.c_str(), FileHandle::Read)) {
            return;
        }
        input.attach(&file);
        // Streams are enabled only when the open succeeded, through the ok test in the loop
        // condition.
        ok = demuxer.open(&input, streams);
        for (uint32_t i = 0; ok && i < streams.count(); ++i) {
            demuxer.setStreamEnabled(streams[i].id, true);
        }
    }
    ~Opened() {
        demuxer.close();
        if (streams.count() != 0) {
            releaseDescriptions(&streams[0], streams.count(), heap, true);
        }
    }
    // The file is declared before the input so that it is destroyed after the input attached to
    // it.
    FileHandle file;
    FileInputStream input;
    OggDemuxer demuxer;
    StreamDescriptions streams;
    bool ok = false;
};

void BM_OggOpen(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh Opened each iteration, so the time covers the file open, the demuxer open and
        // the close.
        Opened opened;
        if (!opened.ok) {
            state.SkipWithError("cannot open the recording");
            return;
        }
        benchmark::DoNotOptimize(opened.demuxer.endTime());
    }
}
BENCHMARK(BM_OggOpen)->Unit(benchmark::kMillisecond);

void BM_OggReadAllPackets(benchmark::State& state) {
    int64_t packets = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        // Only the open is untimed; the destruction at the end of the body falls inside the timed
        // region.
        state.PauseTiming();
        Opened opened;
        state.ResumeTiming();
        if (!opened.ok) {
            state.SkipWithError("cannot open the recording");
            return;
        }
        uint32_t id;
        Packet packet;
        while (opened.demuxer.readPacket(id, packet)) {
            ++packets;
            bytes += packet.size;
        }
    }
    state.SetItemsProcessed(packets);
    state.SetBytesProcessed(bytes);
}
// Three fixed iterations, since each reads the whole file; packets and bytes accumulate across
// them.
BENCHMARK(BM_OggReadAllPackets)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OggSeek(benchmark::State& state) {
    // Opened once, so every seek reuses one demuxer whose position the previous read left behind.
    Opened opened;
    if (!opened.ok) {
        state.SkipWithError("cannot open the recording");
        return;
    }
    // A fixed seed repeats the same seek positions from run to run.
    std::mt19937_64 random(1);
    const uint64_t end = static_cast<uint64_t>(opened.demuxer.endTime());
    // Taken after the open, so the pages read while opening are left out of the per-seek count.
    const uint64_t pagesBefore = opened.demuxer.pagesRead();
    for (auto _ : state) {
        int64_t position = static_cast<int64_t>(random() % end);
        if (!opened.demuxer.seek(position)) {
            state.SkipWithError("seek failed");
            return;
        }
        uint32_t id;
        Packet packet;
        benchmark::DoNotOptimize(opened.demuxer.readPacket(id, packet));
    }
    // All pages read by the seeks and their one-packet reads, divided by the iteration count; for
    // example, 3000 pages over 100 seeks gives 30 pages/seek.
    state.counters["pages/seek"] =
        benchmark::Counter(static_cast<double>(opened.demuxer.pagesRead() - pagesBefore) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_OggSeek)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const char* fromEnvironment = std::getenv("VERADIN_BENCH_OGG_RECORDING");
    // The argument comes first, then the environment variable; with neither, the path is empty and
    // main exits with status 2.
    recording = argc > 1 ? argv[1] : fromEnvironment != nullptr ? fromEnvironment : "";
    if (recording.empty()) {
        std::fprintf(stderr, "usage: bench_ogg [benchmark options] TWO_HOUR_OGG_FILE\n");
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
