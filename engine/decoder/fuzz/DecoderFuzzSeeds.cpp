// Writes the seed corpora of the decoder fuzz targets from Ogg recordings:
//   decoder-fuzz-seeds AUDIO_DIR VIDEO_DIR FILE...
// Each stream becomes one seed in its target's input layout: the codec and
// description fields, the three header slots and the first packets, so that
// the fuzzers start from streams that decode.
#include <cstdio>
#include <string>
#include <vector>

#include "demuxers/ogg/OggDemuxer.h"
#include "demuxers/ogg/fuzz/SeedFiles.h"
#include "input/FileInputStream.h"
#include "memory/MallocAllocator.h"
#include "platform/FileHandle.h"

using namespace Veradin;

namespace {

constexpr int kPackets = 24;

void appendChunk(std::vector<uint8_t>& seed, const uint8_t* data, size_t size) {
    if (size > 0xFFFF) {
        size = 0xFFFF;
    }
    seed.push_back(static_cast<uint8_t>(size));
    seed.push_back(static_cast<uint8_t>(size >> 8));
    seed.insert(seed.end(), data, data + size);
}

// The fields in front of the headers, as each fuzz target reads them; empty
// for codecs no decoder fuzz target takes.
std::vector<uint8_t> descriptionFields(const StreamDescription& d) {
    // In the order in which the targets pick the codec by the first byte.
    const CodecId audio[] = {CODEC_OPUS, CODEC_SPEEX, CODEC_VORBIS};
    const CodecId video[] = {CODEC_THEORA, CODEC_DIRAC, CODEC_VP8, CODEC_VP9};
    for (uint8_t i = 0; i < 3; ++i) {
        if (audio[i] == d.codec) {
            return {i,
                    static_cast<uint8_t>(d.channels),
                    static_cast<uint8_t>(d.rate),
                    static_cast<uint8_t>(d.rate >> 8),
                    static_cast<uint8_t>(d.rate >> 16),
                    static_cast<uint8_t>(d.rate >> 24)};
        }
    }
    for (uint8_t i = 0; i < 4; ++i) {
        if (video[i] == d.codec) {
            return {i,
                    static_cast<uint8_t>(d.width),
                    static_cast<uint8_t>(d.width >> 8),
                    static_cast<uint8_t>(d.height),
                    static_cast<uint8_t>(d.height >> 8),
                    static_cast<uint8_t>(d.rate),
                    static_cast<uint8_t>(d.channels)};
        }
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: decoder-fuzz-seeds AUDIO_DIR VIDEO_DIR FILE...\n");
        return 2;
    }
    MallocAllocator heap;
    int written = 0;
    for (int i = 3; i < argc; ++i) {
        FileHandle file;
        if (!file.open(argv[i], FileHandle::Read)) {
            continue;
        }
        FileInputStream input(&heap, &file);
        OggDemuxer demuxer(&heap);
        StreamDescriptions streams(&heap);
        if (demuxer.open(&input, streams)) {
            for (uint32_t s = 0; s < streams.count(); ++s) {
                const StreamDescription& d = streams[s];
                std::vector<uint8_t> seed = descriptionFields(d);
                if (seed.empty()) {
                    continue;
                }
                for (uint32_t h = 0; h < StreamDescription::kMaxHeaders; ++h) {
                    appendChunk(seed, d.headers[h], d.headerSizes[h]);
                }
                // Only this stream's packets, from the beginning.
                int64_t start = 0;
                demuxer.seek(start);
                demuxer.setStreamEnabled(d.id, true);
                uint32_t id = 0;
                Packet packet{};
                for (int n = 0; n < kPackets && demuxer.readPacket(id, packet); ++n) {
                    appendChunk(seed, packet.data, packet.size);
                }
                demuxer.setStreamEnabled(d.id, false);
                const char* dir = d.mediaType == MEDIA_VIDEO ? argv[2] : argv[1];
                if (writeSeed(std::string(dir) + "/" + baseName(argv[i]) + "." + std::to_string(s),
                              seed)) {
                    ++written;
                }
            }
        }
        demuxer.close();
        if (streams.count() != 0) {
            releaseDescriptions(&streams[0], streams.count(), heap, true);
        }
    }
    std::printf("%d seeds written\n", written);
    return written > 0 ? 0 : 1;
}
