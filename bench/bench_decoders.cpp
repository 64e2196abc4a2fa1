// Decoding speed of each audio codec through the decoder stream (and through
// its adapter alone) against the floor: the bare codec library decoding the
// same packets in a plain loop. Ratios are of wall-clock times. Packets come from
// recordings made by make-recording (see run-decoders.sh); the directory is
// the first argument after the benchmark flags, or VERADIN_BENCH_RECORDINGS.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "decoder/DecoderRegistry.h"
#include "memory/MallocAllocator.h"
#include "support/BenchmarkLoops.h"

using namespace Veradin;
using namespace VeradinBench;

namespace {

std::string recordingsDir;
std::map<std::string, StreamPackets> recordings;

const StreamPackets& recording(const std::string& name) {
    auto found = recordings.find(name);
    if (found == recordings.end()) {
        found = recordings.emplace(name, StreamPackets()).first;
        found->second.read(recordingsDir + "/" + name, MEDIA_AUDIO);
    }
    return found->second;
}

// The adapter under the decode contract, as a decoder stream drives it.
void adapterLoop(benchmark::State& state, const char* file) {
    const StreamPackets& r = recording(file);
    if (r.empty()) {
        state.SkipWithError("recording missing");
        return;
    }
    const StreamDescription description = r.description();
    MallocAllocator heap;
    AudioBuffer buffer(&heap);
    buffer.allocate(description.channels, 4096);
    int64_t samples = 0;
    for (auto _ : state) {
        AudioDecoder* decoder = createDecoder<AudioDecoder>(description.codec, heap);
        decoder->open(description);
        for (const auto& bytes : r.packets()) {
            Packet packet{};
            packet.data = bytes.data();
            packet.size = static_cast<uint32_t>(bytes.size());
            bool consumed = false;
            while (!consumed) {
                bool full = false;
                consumed = decoder->decode(packet, buffer, full);
                samples += full ? 4096 : 0;
            }
        }
        benchmark::DoNotOptimize(buffer.data());
        decoder->close();
        destroyDecoder(decoder, heap);
    }
    state.counters["samples/s"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}

// The whole decoding path, this thread taking buffers as the playback
// thread does.
void streamLoop(benchmark::State& state, const char* file) {
    DecodingPath::Taken taken;
    decodingPathLoop(state, recordingsDir + "/" + file, taken);
    state.counters["samples/s"] =
        benchmark::Counter(static_cast<double>(taken.samples), benchmark::Counter::kIsRate);
}

// The codec library alone on the same packets.
void floorLoop(benchmark::State& state, const char* file) {
    bareDecoderLoop(state, recording(file));
}

const char* const kFiles[][2] = {{"Speex13ch", "speex-courtroom-13ch.ogg"},
                                 {"Vorbis13ch", "vorbis-13ch.ogg"},
                                 {"Opus13ch", "opus-13ch-family255.ogg"},
                                 {"PcmStereo", "pcm-float-2ch.ogg"}};

// Prints, after the table, each codec's adapter time over its floor time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& file : kFiles) {
            const std::string codec = file[0];
            const auto floor = times_.find("BM_Floor/" + codec);
            if (floor == times_.end() || floor->second <= 0) {
                continue;
            }
            for (const char* path : {"Adapter", "Stream"}) {
                auto measured = times_.find(std::string("BM_") + path + "/" + codec);
                if (measured == times_.end()) {
                    measured = times_.find(std::string("BM_") + path + "/" + codec + "/real_time");
                }
                if (measured != times_.end()) {
                    std::printf("%-12s %-8s / library floor = %.3f\n", codec.c_str(), path,
                                measured->second / floor->second);
                }
            }
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const char* fromEnvironment = std::getenv("VERADIN_BENCH_RECORDINGS");
    recordingsDir = argc > 1 ? argv[1] : fromEnvironment != nullptr ? fromEnvironment : ".";
    for (const auto& file : kFiles) {
        benchmark::RegisterBenchmark((std::string("BM_Floor/") + file[0]).c_str(), floorLoop,
                                     file[1])
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Adapter/") + file[0]).c_str(), adapterLoop,
                                     file[1])
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Stream/") + file[0]).c_str(), streamLoop,
                                     file[1])
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
