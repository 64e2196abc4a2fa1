/*
 * Helpers for decoder tests that produce and compare decoded audio. decodeAll feeds packets to an
 * already opened adapter through one reused buffer and collects each full buffer with its
 * timestamp, optionally draining and finishing the stream. referenceDecode runs ffprobe and then
 * ffmpeg to get a comparison decode for each channel. as16BitLikeFfmpeg quantises samples to match
 * ffmpeg's 16-bit output, bestLag aligns two signals, snr scores them at a lag, and toneShare
 * measures how much of a span's energy lies at one frequency. Failures go through ADD_FAILURE and
 * the partial result is still returned.
 */
#include "AudioCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

#include "memory/MallocAllocator.h"

namespace VeradinTest {

namespace {

// Copies the first `length` samples of each channel in `out` and records one timestamp per call,
// so `buffer` needs at least as many channels as `out` and `length` samples in each.
void append(DecodedAudio& out, const Veradin::AudioBuffer& buffer, uint32_t length,
            int64_t timestamp) {
    for (uint32_t k = 0; k < out.channels.size(); ++k) {
        out.channels[k].insert(out.channels[k].end(), buffer.channel(k),
                               buffer.channel(k) + length);
    }
    out.timestamps.push_back(timestamp);
}

} // namespace

DecodedAudio decodeAll(Veradin::AudioDecoder& decoder, const std::vector<TestPacket>& packets,
                       uint32_t channels, uint32_t samplesPerBuffer, bool toTheEnd) {
    DecodedAudio out;
    out.channels.resize(channels);
    // Declared before the buffer that is constructed with it, so it is destroyed after that
    // buffer.
    Veradin::MallocAllocator heap;
    Veradin::AudioBuffer buffer(&heap);
    if (!buffer.allocate(channels, samplesPerBuffer)) {
        ADD_FAILURE() << "no memory";
        return out;
    }
    for (const TestPacket& source : packets) {
        Veradin::Packet packet{};
        packet.data = source.data.data();
        packet.size = static_cast<uint32_t>(source.data.size());
        packet.pts = source.granule;
        packet.trimmedEnd = source.trimmedEnd;
        // Every call either consumes, fills a buffer or takes the payload.
        const size_t limit = 4 + 2 * (source.data.size() / 4 + 1);
        // A packet of 100 bytes may be offered 4 + 2 * (25 + 1) = 56 times before the test gives
        // up, so a decoder that never reports consumption cannot hang the loop.
        size_t calls = 0;
        bool consumed = false;
        while (!consumed) {
            if (++calls > limit) {
                ADD_FAILURE() << "packet offered " << calls << " times without being consumed";
                return out;
            }
            bool full = false;
            consumed = decoder.decode(packet, buffer, full);
            // The same buffer is reused, so a full one is copied out at once and stamped with
            // packet.pts as it stands after the call.
            if (full) {
                append(out, buffer, samplesPerBuffer, packet.pts);
            }
        }
    }
    if (toTheEnd) {
        Veradin::Packet packet{};
        bool drained = false;
        while (!drained) {
            bool full = false;
            drained = decoder.drain(packet, buffer, full);
            if (full) {
                append(out, buffer, samplesPerBuffer, packet.pts);
            }
        }
        // The returned count is how much of the last, partly filled buffer is appended; zero adds
        // nothing.
        const uint32_t length = decoder.finish(packet);
        if (length != 0) {
            append(out, buffer, length, packet.pts);
        }
    }
    return out;
}

Channels referenceDecode(const std::string& path, const std::string& codec) {
    // libopus can hand out floats; ffmpeg's libvorbis and libspeex wrappers
    // give 16-bit samples only.
    const std::string format = codec == "libopus" ? " -request_sample_fmt flt" : "";
    const std::string command = "ffmpeg -nostdin -v error -c:a " + codec + format + " -i '" + path +
                                "' -map 0:a:0 -f f32le - 2>/dev/null";
    const std::string probe = "ffprobe -v error -select_streams a:0 -show_entries stream=channels "
                              "-of csv=p=0 '" +
                              path + "'";
    Channels result;
    // The channel count comes from ffprobe first because ffmpeg's raw f32le output has no framing
    // that separates the channels.
    FILE* p = popen(probe.c_str(), "r");
    int channels = 0;
    if (p == nullptr || std::fscanf(p, "%d", &channels) != 1 || channels <= 0) {
        ADD_FAILURE() << "ffprobe failed on " << path;
        if (p != nullptr) {
            pclose(p);
        }
        return result;
    }
    pclose(p);
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run ffmpeg";
        return result;
    }
    std::vector<float> interleaved;
    float block[4096];
    size_t got;
    while ((got = std::fread(block, sizeof(float), 4096, pipe)) > 0) {
        interleaved.insert(interleaved.end(), block, block + got);
    }
    // A non-zero exit is recorded as a failure, but the samples already read are still returned.
    if (pclose(pipe) != 0) {
        ADD_FAILURE() << "ffmpeg failed: " << command;
    }
    result.resize(channels);
    // Only whole frames are de-interleaved: with 2 channels and 7 floats read, 3 frames come out
    // and the last float is dropped.
    for (size_t i = 0; i + channels <= interleaved.size(); i += channels) {
        for (int k = 0; k < channels; ++k) {
            result[k].push_back(interleaved[i + k]);
        }
    }
    return result;
}

float as16BitLikeFfmpeg(Veradin::CodecId codec, float value) {
    // Vorbis truncates toward zero and the others round half up, so a value scaling to 2.7 gives 2
    // for Vorbis and 3 otherwise. A value of 1.0 scales to 32768 and is clamped to 32767.
    long sample = codec == Veradin::CODEC_VORBIS
                      ? static_cast<long>(value * 32768.0f)
                      : static_cast<long>(std::floor(0.5 + value * 32768.0));
    sample = std::max(-32768L, std::min(32767L, sample));
    return static_cast<float>(sample) / 32768.0f;
}

double snr(const std::vector<float>& reference, const std::vector<float>& actual, int64_t lag) {
    double signal = 0;
    double noise = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
        // With a positive lag, reference[i] is compared with a later actual sample. Pairs before
        // the start of actual are skipped and the loop stops at its end, so only the overlap adds
        // to signal and noise.
        const int64_t j = static_cast<int64_t>(i) + lag;
        if (j < 0) {
            continue;
        }
        if (j >= static_cast<int64_t>(actual.size())) {
            break;
        }
        signal += double(reference[i]) * reference[i];
        const double d = double(reference[i]) - actual[j];
        noise += d * d;
    }
    // An identical overlap, or an empty one, returns infinity instead of dividing by zero.
    if (noise == 0) {
        return INFINITY;
    }
    return 10 * std::log10(signal / noise);
}

int64_t bestLag(const std::vector<float>& reference, const std::vector<float>& actual,
                int64_t maxLag) {
    int64_t best = 0;
    double bestError = INFINITY;
    // Only the first 16384 reference samples are scored, which bounds the cost of trying 2 *
    // maxLag + 1 lags.
    const size_t window = std::min<size_t>(reference.size(), 16384);
    for (int64_t lag = -maxLag; lag <= maxLag; ++lag) {
        double error = 0;
        size_t n = 0;
        for (size_t i = 0; i < window; ++i) {
            const int64_t j = static_cast<int64_t>(i) + lag;
            if (j < 0 || j >= static_cast<int64_t>(actual.size())) {
                continue;
            }
            const double d = double(reference[i]) - actual[j];
            error += d * d;
            ++n;
        }
        // A lag counts only when more than half of the window overlaps. The strict comparison
        // keeps the most negative of equally good lags, and if no lag qualifies the result is 0.
        if (n > window / 2 && error / n < bestError) {
            bestError = error / n;
            best = lag;
        }
    }
    return best;
}

double toneShare(const std::vector<float>& samples, size_t from, size_t count, double frequency,
                 double rate) {
    const double w = 2 * M_PI * frequency / rate;
    const double coefficient = 2 * std::cos(w);
    double s1 = 0;
    double s2 = 0;
    double total = 0;
    // The loop stops at the end of samples, but the result still divides by count, so a span that
    // is cut short scores lower.
    for (size_t i = from; i < from + count && i < samples.size(); ++i) {
        const double s = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
        total += double(samples[i]) * samples[i];
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A pure tone of N samples has Goertzel power N^2 A^2 / 4 and energy N A^2 / 2.
    return total == 0 ? 0 : 2 * power / (double(count) * total);
}

} // namespace VeradinTest
