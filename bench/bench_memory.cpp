// The ring allocator against the heap for packet-sized blocks in first-in,
// first-out order, and rescale on its 64-bit and 128-bit paths.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "memory/CircularBufferAllocator.h"
#include "memory/MallocAllocator.h"
#include "memory/Rational.h"

using namespace Veradin;

namespace {

// Keeps `depth` blocks alive, like a packet queue, then frees the oldest.
void fifoTraffic(benchmark::State& state, Allocator& allocator) {
    // The queue starts with nulls, so the first 64 iterations pass nullptr to deallocate before
    // any block exists.
    const int depth = 64;
    std::vector<void*> queue(depth, nullptr);
    uint32_t seed = 1;
    size_t i = 0;
    for (auto _ : state) {
        // Frees the block allocated 64 iterations ago, so blocks are freed oldest first.
        allocator.deallocate(queue[i]);
        // The linear congruential step wraps modulo 2^32; bits 16 and up, taken modulo 1800, give
        // sizes from 200 to 1999 bytes.
        seed = seed * 1103515245 + 12345;
        const uint64_t size = 200 + (seed >> 16) % 1800;
        queue[i] = allocator.allocate(size, 16);
        benchmark::DoNotOptimize(queue[i]);
        i = (i + 1) % depth;
    }
    for (void* p : queue) {
        allocator.deallocate(p);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RingAllocator(benchmark::State& state) {
    MallocAllocator heap;
    // An 8 MiB ring (8 << 20 bytes) backed by the heap.
    CircularBufferAllocator ring(&heap, 8 << 20);
    fifoTraffic(state, ring);
}
BENCHMARK(BM_RingAllocator);

void BM_HeapAllocator(benchmark::State& state) {
    MallocAllocator heap;
    fifoTraffic(state, heap);
}
BENCHMARK(BM_HeapAllocator);

void BM_RescaleSamplesToNanoseconds(benchmark::State& state) {
    int64_t value = 0;
    for (auto _ : state) {
        // Example: 4096 samples at 1/48000 become 4096 × 10^9 / 48000 ≈ 85,333,333 ns.
        benchmark::DoNotOptimize(rescale(value, {1, 48000}, {1, 1000000000}));
        value += 4096;
    }
}
BENCHMARK(BM_RescaleSamplesToNanoseconds);

void BM_RescaleLargeValue(benchmark::State& state) {
    // From 2^40 on, value × 10^9 (about 1.1e21) exceeds the int64 range of about 9.2e18.
    int64_t value = int64_t{1} << 40;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rescale(value, {1, 48000}, {1, 1000000000}));
        ++value;
    }
}
BENCHMARK(BM_RescaleLargeValue);

void BM_Rescale128Bit(benchmark::State& state) {
    int64_t value = int64_t{1} << 40;
    for (auto _ : state) {
        // 2^40 × 2000000003 is about 2.2e21, so the intermediate product does not fit in 64 bits.
        benchmark::DoNotOptimize(rescale(value, {2000000003, 7}, {1, 5}));
        ++value;
    }
}
BENCHMARK(BM_Rescale128Bit);

} // namespace

BENCHMARK_MAIN();
