// Writes the seed corpora of the Ogg fuzz targets from recordings:
//   ogg-fuzz-seeds DEMUXER_DIR HEADERS_DIR FILE...
// Each file up to 256 KiB becomes a demuxer seed (with checksum fixing on);
// each header packet of each file's streams becomes a header seed.
#include <cstdio>
#include <string>
#include <vector>

#include "OggFuzzInput.h"
#include "SeedFiles.h"
#include "demuxers/ogg/OggDemuxer.h"
#include "input/FileInputStream.h"
#include "memory/MallocAllocator.h"
#include "platform/FileHandle.h"

using namespace Veradin;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ogg-fuzz-seeds DEMUXER_DIR HEADERS_DIR FILE...\n");
        return 2;
    }
    constexpr int64_t kMaxSeed = 256 * 1024;
    MallocAllocator heap;
    int written = 0;
    for (int i = 3; i < argc; ++i) {
        FileHandle file;
        if (!file.open(argv[i], FileHandle::Read)) {
            continue;
        }
        FileInputStream input(&heap, &file);
        const std::string name = baseName(argv[i]);
        const int64_t size = input.size();
        if (size > 0 && size <= kMaxSeed) {
            std::vector<uint8_t> seed(static_cast<size_t>(size) + 1);
            seed[0] = OggFuzz::kFixChecksums;
            if (input.read(seed.data() + 1, static_cast<uint64_t>(size)) == size &&
                writeSeed(std::string(argv[1]) + "/" + name, seed)) {
                ++written;
            }
            input.rewind();
        }
        OggDemuxer demuxer(&heap);
        StreamDescriptions streams(&heap);
        if (demuxer.open(&input, streams)) {
            for (uint32_t s = 0; s < streams.count(); ++s) {
                const StreamDescription& d = streams[s];
                for (uint32_t h = 0; h < StreamDescription::kMaxHeaders; ++h) {
                    if (d.headers[h] == nullptr) {
                        continue;
                    }
                    // The codec table lists the codecs in the order of their ids.
                    std::vector<uint8_t> seed = {static_cast<uint8_t>(d.codec - 1),
                                                 static_cast<uint8_t>(h + (d.id == 1 ? 3 : 6))};
                    seed.insert(seed.end(), d.headers[h], d.headers[h] + d.headerSizes[h]);
                    if (writeSeed(std::string(argv[2]) + "/" + name + "." + std::to_string(s) +
                                      "." + std::to_string(h),
                                  seed)) {
                        ++written;
                    }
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
