/*
 * Holds the two benchmark bodies compared against each other. One drains a recording through the
 * engine's decoding path on each iteration. The other runs a fresh bare decoder over a stream's
 * packets.
 */
#include "BenchmarkLoops.h"

#include <memory>

#include "BareDecoder.h"

using namespace Veradin;

namespace VeradinBench {

void decodingPathLoop(benchmark::State& state, const std::string& path,
                      DecodingPath::Taken& taken) {
    DecodingPath decoding;
    if (!decoding.start(path)) {
        state.SkipWithError("cannot start or open");
        return;
    }
    for (auto _ : state) {
        // Each iteration runs the whole recording once through the path, filling taken.
        if (!decoding.drain(taken)) {
            state.SkipWithError("data reader refused the recording");
            break;
        }
    }
}

void bareDecoderLoop(benchmark::State& state, const StreamPackets& stream) {
    if (stream.empty()) {
        state.SkipWithError("recording missing");
        return;
    }
    const StreamDescription description = stream.description();
    for (auto _ : state) {
        // A new decoder is built and opened on each iteration, so setup from the headers is timed
        // on every pass.
        std::unique_ptr<BareDecoder> decoder = createBareDecoder(description.codec);
        decoder->open(description);
        for (const auto& p : stream.packets()) {
            // DoNotOptimize keeps the decode call and its result from being optimised away.
            benchmark::DoNotOptimize(decoder->decode(p.data(), static_cast<uint32_t>(p.size())));
        }
    }
}

} // namespace VeradinBench
