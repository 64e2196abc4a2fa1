#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "OggTestReader.h"
#include "decoder/AudioDecoder.h"

namespace VeradinTest {

using Channels = std::vector<std::vector<float>>;

// What an adapter delivered under the decode contract: the full buffers of
// each channel one after another, and each buffer's timestamp.
struct DecodedAudio {
    Channels channels;
    std::vector<int64_t> timestamps;
};

// Drives `decoder` (already open) as a decoder stream does: each packet is
// offered with the same or, after a full buffer, a fresh buffer of
// `samplesPerBuffer` samples until the adapter reports it consumed. Fails the
// test when a packet is offered more often than its data could justify.
// With `toTheEnd` the stream's end follows: what the adapter holds, and the
// last, partly filled buffer; otherwise only full buffers come out.
DecodedAudio decodeAll(Veradin::AudioDecoder& decoder, const std::vector<TestPacket>& packets,
                       uint32_t channels, uint32_t samplesPerBuffer = 4096, bool toTheEnd = false);

// ffmpeg's decode of the file's first audio stream with `codec` (for example
// "libvorbis"), de-interleaved.
Channels referenceDecode(const std::string& path, const std::string& codec);

// A sample as ffmpeg's libvorbis and libspeex wrappers hand it out: they
// give 16-bit samples only (Vorbis truncated, Speex rounded).
float as16BitLikeFfmpeg(Veradin::CodecId codec, float value);

// Signal-to-noise ratio in dB of `actual` against `reference`, with
// actual[i + lag] compared to reference[i] over their overlap.
double snr(const std::vector<float>& reference, const std::vector<float>& actual, int64_t lag);

// The lag in [-maxLag, maxLag] at which `actual` best matches `reference`.
int64_t bestLag(const std::vector<float>& reference, const std::vector<float>& actual,
                int64_t maxLag);

// Power of `samples` at `frequency` (Goertzel) relative to the total power.
double toneShare(const std::vector<float>& samples, size_t from, size_t count, double frequency,
                 double rate);

} // namespace VeradinTest
