#pragma once

#include <benchmark/benchmark.h>
#include <string>

#include "DecodingPath.h"
#include "StreamPackets.h"

namespace VeradinBench {

// Each iteration takes the whole file through the engine's decoding path;
// the counts of everything taken are added up in `taken`.
void decodingPathLoop(benchmark::State& state, const std::string& path, DecodingPath::Taken& taken);

// Each iteration decodes every packet with the bare codec library.
void bareDecoderLoop(benchmark::State& state, const StreamPackets& stream);

} // namespace VeradinBench
