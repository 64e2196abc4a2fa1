// Decoding speed of each audio codec through the decoder stream (and through
// its adapter alone) against the floor: the bare codec library decoding the
// same packets in a plain loop. Ratios are of wall-clock times. Packets come from
// recordings made by make-recording (see run-decoders.sh); the directory is
// the first argument after the benchmark flags, or VERADIN_BENCH_RECORDINGS.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <ogg/ogg.h>
#include <opus/opus_multistream.h>
#include <speex/speex.h>
#include <string>
#include <thread>
#include <vector>
#include <vorbis/codec.h>

#include "decoder/DecoderRegistry.h"
#include "decoder/streams/AudioDecoderStream.h"
#include "decoder/streams/VideoDecoderStream.h"
#include "demuxers/DataReader.h"
#include "input/FileInputStream.h"
#include "memory/MallocAllocator.h"
#include "platform/FileHandle.h"

using namespace Veradin;

namespace {

struct Recording {
    CodecId codec = CODEC_UNKNOWN;
    uint32_t rate = 0;
    uint32_t channels = 0;
    std::vector<std::vector<uint8_t>> headers;
    std::vector<std::vector<uint8_t>> packets;

    StreamDescription description() const {
        StreamDescription d{};
        d.codec = codec;
        d.mediaType = MEDIA_AUDIO;
        d.id = 1;
        for (size_t i = 0; i < headers.size() && i < 3; ++i) {
            d.headers[i] = const_cast<uint8_t*>(headers[i].data());
            d.headerSizes[i] = static_cast<uint32_t>(headers[i].size());
        }
        d.rate = rate;
        d.channels = channels;
        return d;
    }
};

uint32_t le32(const std::vector<uint8_t>& p, size_t at) {
    return p[at] | p[at + 1] << 8 | p[at + 2] << 16 | static_cast<uint32_t>(p[at + 3]) << 24;
}

// The first logical stream of an Ogg file, described as the Ogg demuxer
// describes it.
Recording readRecording(const std::string& path) {
    Recording r;
    std::ifstream file(path, std::ios::binary);
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_stream_state stream;
    bool started = false;
    size_t headerCount = 0;
    for (;;) {
        char* buffer = ogg_sync_buffer(&sync, 65536);
        file.read(buffer, 65536);
        ogg_sync_wrote(&sync, static_cast<long>(file.gcount()));
        ogg_page page;
        while (ogg_sync_pageout(&sync, &page) == 1) {
            if (!started) {
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                started = true;
            }
            if (ogg_page_serialno(&page) != stream.serialno) {
                continue;
            }
            ogg_stream_pagein(&stream, &page);
            ogg_packet packet;
            while (ogg_stream_packetout(&stream, &packet) == 1) {
                std::vector<uint8_t> bytes(packet.packet, packet.packet + packet.bytes);
                if (r.headers.empty()) {
                    if (bytes.size() >= 80 && std::memcmp(bytes.data(), "Speex", 5) == 0) {
                        r.codec = CODEC_SPEEX;
                        r.rate = le32(bytes, 36);
                        r.channels = le32(bytes, 48) == 1 && le32(bytes, 68) == 1 ? 13 : 1;
                        headerCount = 2;
                    } else if (bytes.size() >= 30 && bytes[0] == 1) {
                        r.codec = CODEC_VORBIS;
                        r.channels = bytes[11];
                        r.rate = le32(bytes, 12);
                        headerCount = 3;
                    } else if (bytes.size() >= 19 &&
                               std::memcmp(bytes.data(), "OpusHead", 8) == 0) {
                        r.codec = CODEC_OPUS;
                        r.channels = bytes[9];
                        r.rate = 48000;
                        headerCount = 2;
                    } else if (bytes.size() == 28 && std::memcmp(bytes.data(), "PCM", 3) == 0) {
                        r.codec = CODEC_PCM;
                        r.rate = static_cast<uint32_t>(bytes[16]) << 24 | bytes[17] << 16 |
                                 bytes[18] << 8 | bytes[19];
                        r.channels = bytes[21];
                        headerCount = 2;
                    }
                }
                if (r.headers.size() < headerCount) {
                    r.headers.push_back(std::move(bytes));
                } else {
                    r.packets.push_back(std::move(bytes));
                }
            }
        }
        if (file.gcount() == 0) {
            break;
        }
    }
    if (started) {
        ogg_stream_clear(&stream);
    }
    ogg_sync_clear(&sync);
    return r;
}

std::string recordingsDir;
std::map<std::string, Recording> recordings;

const Recording& recording(const std::string& name) {
    auto found = recordings.find(name);
    if (found == recordings.end()) {
        found = recordings.emplace(name, readRecording(recordingsDir + "/" + name)).first;
    }
    return found->second;
}

// The adapter under the decode contract, as a decoder stream drives it.
void adapterLoop(benchmark::State& state, const char* file) {
    const Recording& r = recording(file);
    if (r.packets.empty()) {
        state.SkipWithError("recording missing");
        return;
    }
    MallocAllocator heap;
    AudioBuffer buffer(&heap);
    buffer.allocate(r.channels, 4096);
    int64_t samples = 0;
    for (auto _ : state) {
        AudioDecoder* decoder = createDecoder<AudioDecoder>(r.codec, heap);
        decoder->open(r.description());
        for (const auto& bytes : r.packets) {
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

// The whole decoding path: the data reader's demuxing thread, the packet
// queue and the decoder stream's thread, with this thread taking buffers as
// the playback thread does.
void streamLoop(benchmark::State& state, const char* file) {
    const std::string path = recordingsDir + "/" + file;
    MallocAllocator heap;
    AudioBufferCache audioCache(&heap);
    FrameCache frameCache(&heap);
    AudioDecoderStream audio(&heap, &audioCache);
    VideoDecoderStream video(&heap, &frameCache);
    DataReader reader(&heap, &audio, &video);
    FileInputStream input(&heap);
    FileHandle handle;
    if (!reader.start() || !handle.open(path.c_str(), FileHandle::Read)) {
        state.SkipWithError("cannot start or open");
        return;
    }
    int64_t samples = 0;
    for (auto _ : state) {
        input.attach(&handle);
        input.rewind();
        if (!reader.open(&input)) {
            state.SkipWithError("data reader refused the recording");
            break;
        }
        for (;;) {
            int64_t timestamp;
            AudioBuffer* buffer = audio.takeBuffer(timestamp);
            if (buffer != nullptr) {
                samples += buffer->samples();
                benchmark::DoNotOptimize(buffer->data());
                audioCache.release(buffer);
            } else if (audio.isEndOfStream()) {
                break;
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
        reader.close();
        input.detach();
    }
    reader.stop();
    handle.close();
    state.counters["samples/s"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}

void floorOpus(benchmark::State& state, const Recording& r) {
    const uint8_t* h = r.headers[0].data();
    std::vector<float> pcm(5760 * r.channels);
    for (auto _ : state) {
        int error = 0;
        OpusMSDecoder* d =
            opus_multistream_decoder_create(48000, r.channels, h[19], h[20], h + 21, &error);
        for (const auto& p : r.packets) {
            benchmark::DoNotOptimize(opus_multistream_decode_float(
                d, p.data(), static_cast<opus_int32>(p.size()), pcm.data(), 5760, 0));
        }
        opus_multistream_decoder_destroy(d);
    }
}

void floorSpeex(benchmark::State& state, const Recording& r) {
    const int mode = static_cast<int>(le32(r.headers[0], 40));
    std::vector<float> out(640);
    for (auto _ : state) {
        std::vector<void*> states(r.channels);
        SpeexBits bits;
        speex_bits_init(&bits);
        for (auto& s : states) {
            s = speex_decoder_init(speex_lib_get_mode(mode));
        }
        for (const auto& p : r.packets) {
            size_t at = 0;
            for (uint32_t k = 0; k < r.channels && at + 4 <= p.size(); ++k) {
                const uint32_t n = le32(p, at);
                at += 4;
                if (n > p.size() - at) {
                    break;
                }
                speex_bits_read_from(&bits, reinterpret_cast<const char*>(p.data() + at),
                                     static_cast<int>(n));
                at += n;
                benchmark::DoNotOptimize(speex_decode(states[k], &bits, out.data()));
            }
        }
        for (auto& s : states) {
            speex_decoder_destroy(s);
        }
        speex_bits_destroy(&bits);
    }
}

void floorVorbis(benchmark::State& state, const Recording& r) {
    for (auto _ : state) {
        vorbis_info info;
        vorbis_comment comment;
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
        for (int i = 0; i < 3; ++i) {
            ogg_packet op{};
            op.packet = const_cast<uint8_t*>(r.headers[i].data());
            op.bytes = static_cast<long>(r.headers[i].size());
            op.b_o_s = i == 0;
            vorbis_synthesis_headerin(&info, &comment, &op);
        }
        vorbis_dsp_state dsp;
        vorbis_block block;
        vorbis_synthesis_init(&dsp, &info);
        vorbis_block_init(&dsp, &block);
        for (const auto& p : r.packets) {
            ogg_packet op{};
            op.packet = const_cast<uint8_t*>(p.data());
            op.bytes = static_cast<long>(p.size());
            op.granulepos = -1;
            if (vorbis_synthesis(&block, &op) == 0) {
                vorbis_synthesis_blockin(&dsp, &block);
            }
            float** pcm;
            const int n = vorbis_synthesis_pcmout(&dsp, &pcm);
            benchmark::DoNotOptimize(pcm);
            vorbis_synthesis_read(&dsp, n);
        }
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
}

// PCM has no library: the floor is one copy of the payload.
void floorPcm(benchmark::State& state, const Recording& r) {
    std::vector<uint8_t> out(1 << 20);
    for (auto _ : state) {
        for (const auto& p : r.packets) {
            std::memcpy(out.data(), p.data(), std::min(p.size(), out.size()));
            benchmark::DoNotOptimize(out.data());
        }
    }
}

void floorLoop(benchmark::State& state, const char* file) {
    const Recording& r = recording(file);
    if (r.packets.empty()) {
        state.SkipWithError("recording missing");
        return;
    }
    switch (r.codec) {
    case CODEC_OPUS:
        floorOpus(state, r);
        break;
    case CODEC_SPEEX:
        floorSpeex(state, r);
        break;
    case CODEC_VORBIS:
        floorVorbis(state, r);
        break;
    default:
        floorPcm(state, r);
        break;
    }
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
