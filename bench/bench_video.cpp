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

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <theora/theoradec.h>
#include <thread>
#include <vector>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "decoder/streams/AudioDecoderStream.h"
#include "decoder/streams/VideoDecoderStream.h"
#include "demuxers/DataReader.h"
#include "demuxers/ogg/OggDemuxer.h"
#include "input/FileInputStream.h"
#include "memory/MallocAllocator.h"
#include "platform/FileHandle.h"

using namespace Veradin;

namespace {

std::string recordingsDir;

struct Packets {
    std::vector<std::vector<uint8_t>> headers;
    std::vector<std::vector<uint8_t>> packets;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The video stream's headers and packets, read with the engine's demuxer.
Packets readPackets(const std::string& path) {
    Packets out;
    MallocAllocator heap;
    FileHandle file;
    FileInputStream input(&heap);
    OggDemuxer demuxer(&heap);
    StreamDescriptions streams(&heap);
    if (!file.open(path.c_str(), FileHandle::Read)) {
        return out;
    }
    input.attach(&file);
    if (demuxer.open(&input, streams) && streams.count() > 0) {
        const StreamDescription& d = streams[0];
        for (int i = 0; i < 3; ++i) {
            if (d.headers[i] != nullptr) {
                out.headers.emplace_back(d.headers[i], d.headers[i] + d.headerSizes[i]);
            }
        }
        out.width = d.width;
        out.height = d.height;
        demuxer.setStreamEnabled(d.id, true);
        uint32_t id;
        Packet p;
        while (demuxer.readPacket(id, p)) {
            out.packets.emplace_back(p.data, p.data + p.size);
        }
        releaseDescriptions(&streams[0], streams.count(), heap, true);
    }
    demuxer.close();
    input.detach();
    return out;
}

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
    int64_t pictures = 0;
    for (auto _ : state) {
        input.attach(&handle);
        input.rewind();
        if (!reader.open(&input)) {
            state.SkipWithError("data reader refused the recording");
            break;
        }
        for (;;) {
            int64_t timestamp;
            Frame* frame = video.takeFrame(timestamp);
            if (frame != nullptr) {
                ++pictures;
                benchmark::DoNotOptimize(frame->data());
                frameCache.release(frame);
            } else if (video.isEndOfStream()) {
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
    state.counters["pictures/s"] =
        benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
}

void floorTheora(benchmark::State& state, const Packets& r) {
    for (auto _ : state) {
        th_info info;
        th_comment comment;
        th_setup_info* setup = nullptr;
        th_info_init(&info);
        th_comment_init(&comment);
        for (size_t i = 0; i < r.headers.size(); ++i) {
            ogg_packet h{};
            h.packet = const_cast<uint8_t*>(r.headers[i].data());
            h.bytes = static_cast<long>(r.headers[i].size());
            h.b_o_s = i == 0;
            h.packetno = static_cast<ogg_int64_t>(i);
            th_decode_headerin(&info, &comment, &setup, &h);
        }
        th_dec_ctx* context = th_decode_alloc(&info, setup);
        for (const auto& p : r.packets) {
            ogg_packet op{};
            op.packet = const_cast<uint8_t*>(p.data());
            op.bytes = static_cast<long>(p.size());
            op.granulepos = -1;
            op.packetno = -1;
            th_decode_packetin(context, &op, nullptr);
            th_ycbcr_buffer buffer;
            th_decode_ycbcr_out(context, buffer);
            benchmark::DoNotOptimize(buffer[0].data);
        }
        th_decode_free(context);
        th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
    }
}

void floorVpx(benchmark::State& state, const Packets& r, vpx_codec_iface_t* iface) {
    const unsigned processors = std::thread::hardware_concurrency();
    for (auto _ : state) {
        vpx_codec_ctx_t context;
        vpx_codec_dec_cfg_t config{processors < 2 ? 1 : processors - 1, r.width, r.height};
        vpx_codec_dec_init(&context, iface, &config, 0);
        for (const auto& p : r.packets) {
            vpx_codec_decode(&context, p.data(), static_cast<unsigned>(p.size()), nullptr, 0);
            vpx_codec_iter_t iterator = nullptr;
            while (const vpx_image_t* image = vpx_codec_get_frame(&context, &iterator)) {
                benchmark::DoNotOptimize(image->planes[0]);
            }
        }
        vpx_codec_destroy(&context);
    }
}

void floorDirac(benchmark::State& state, const Packets& r) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DIRAC);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (auto _ : state) {
        AVCodecContext* context = avcodec_alloc_context3(codec);
        context->thread_count = 1;
        avcodec_open2(context, codec, nullptr);
        for (const auto& p : r.packets) {
            packet->data = const_cast<uint8_t*>(p.data());
            packet->size = static_cast<int>(p.size());
            avcodec_send_packet(context, packet);
            while (avcodec_receive_frame(context, frame) == 0) {
                benchmark::DoNotOptimize(frame->data[0]);
                av_frame_unref(frame);
            }
        }
        avcodec_free_context(&context);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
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
    static const Packets theora = readPackets(recordingsDir + "/theora-720p.ogg");
    static const Packets vp8 = readPackets(recordingsDir + "/vp8-720p.ogg");
    static const Packets vp9 = readPackets(recordingsDir + "/vp9-720p.ogg");
    static const Packets dirac = readPackets(recordingsDir + "/dirac-720p.ogg");
    const struct {
        const char* name;
        const char* file;
        std::function<void(benchmark::State&)> floor;
    } codecs[] = {
        {"theora", "theora-720p.ogg", [](benchmark::State& s) { floorTheora(s, theora); }},
        {"vp8", "vp8-720p.ogg", [](benchmark::State& s) { floorVpx(s, vp8, vpx_codec_vp8_dx()); }},
        {"vp9", "vp9-720p.ogg", [](benchmark::State& s) { floorVpx(s, vp9, vpx_codec_vp9_dx()); }},
        {"dirac", "dirac-720p.ogg", [](benchmark::State& s) { floorDirac(s, dirac); }},
    };
    for (const auto& c : codecs) {
        const char* file = c.file;
        benchmark::RegisterBenchmark((std::string("BM_stream/") + c.name).c_str(),
                                     [file](benchmark::State& s) { streamLoop(s, file); })
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark((std::string("BM_floor/") + c.name).c_str(), c.floor)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
