/*
 * Gives the Matroska tests their fixture paths, one shared counting allocator, an owner that
 * probes, creates and opens a demuxer over a file or a memory block, a reader that drains packets,
 * and a parser of ffprobe's CSV output. Opened takes its allocator from testHeap, opens in its
 * constructor and closes, destroys and releases everything in its destructor. A test can therefore
 * compare testHeap().live() around an Opened's scope to see blocks left behind. readAll and
 * probePackets turn both sides into plain vectors that the fixture tests compare packet by packet.
 */
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "CountingAllocator.h"
#include "demuxers/DemuxerRegistry.h"
#include "input/FileInputStream.h"
#include "input/MemoryInputStream.h"
#include "memory/MallocAllocator.h"
#include "platform/FileHandle.h"

namespace MatroskaTest {

using namespace Veradin;
using Testing::CountingAllocator;

// Each path joins a directory macro that the build defines with the name: fixture for the
// generator's files, ownFixture for files from other writers, external for the real-world set.
inline std::string fixture(const std::string& name) {
    return std::string(VERADIN_FIXTURE_DIR) + "/" + name;
}
inline std::string ownFixture(const std::string& name) {
    return std::string(VERADIN_MATROSKA_FIXTURE_DIR) + "/" + name;
}
inline std::string external(const std::string& name) {
    return std::string(VERADIN_EXTERNAL_DIR) + "/" + name;
}

// The allocator of every Opened file: a test that compares its live blocks
// before and after an Opened's lifetime sees leaks.
inline CountingAllocator& testHeap() {
    // A function-local static, so every Opened in the process counts into the same allocator.
    static CountingAllocator heap;
    return heap;
}

// A file or a memory block probed and opened through the registry, every
// stream enabled.
struct Opened {
    // When the path cannot be opened, nothing is probed: probed stays empty, demuxer stays null
    // and opened stays false.
    explicit Opened(const std::string& path) : heap(testHeap()), fileInput(&heap), streams(&heap) {
        if (file.open(path.c_str(), FileHandle::Read)) {
            fileInput.attach(&file);
            openWith(&fileInput);
        }
    }
    explicit Opened(const std::string* bytes) : heap(testHeap()), fileInput(&heap), streams(&heap) {
        memoryInput.attach(bytes->data(), bytes->size());
        openWith(&memoryInput);
    }
    // Order matters: the demuxer is closed before it is destroyed, the descriptions it filled are
    // released after it is gone, and the array's storage is freed last.
    ~Opened() {
        if (demuxer != nullptr) {
            demuxer->close();
            destroyDemuxer(demuxer, &heap);
        }
        if (streams.count() != 0) {
            releaseDescriptions(&streams[0], streams.count(), heap, true);
        }
        streams.clearStorage();
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    // probed is the registry's format name, or empty when no format matched; streams are enabled
    // by id only after a successful open.
    void openWith(InputStream* input) {
        const char* name = probeInput(input);
        probed = name == nullptr ? "" : name;
        demuxer = name == nullptr ? nullptr : createDemuxer(name, &heap);
        opened = demuxer != nullptr && demuxer->open(input, streams);
        for (uint32_t i = 0; opened && i < streams.count(); ++i) {
            demuxer->setStreamEnabled(streams[i].id, true);
        }
    }

    const StreamDescription* stream(uint32_t id) const {
        for (uint32_t i = 0; i < streams.count(); ++i) {
            if (streams[i].id == id) {
                return &streams[i];
            }
        }
        return nullptr;
    }

    CountingAllocator& heap;
    FileHandle file;
    FileInputStream fileInput;
    MemoryInputStream memoryInput;
    StreamDescriptions streams;
    std::string probed;
    Demuxer* demuxer = nullptr;
    bool opened = false;
};

struct DemuxedPacket {
    uint32_t id;
    int64_t pts;
    uint32_t duration;
    uint32_t flags;
    uint32_t size;
    std::string data;
};

// Drains up to limit packets; each packet must have equal pts and dts, and its bytes are copied
// into a std::string so the vector keeps its own copy.
inline std::vector<DemuxedPacket> readAll(Demuxer& demuxer, size_t limit = SIZE_MAX) {
    std::vector<DemuxedPacket> packets;
    uint32_t id;
    Packet p;
    while (packets.size() < limit && demuxer.readPacket(id, p)) {
        EXPECT_EQ(p.pts, p.dts);
        packets.push_back({id, p.pts, p.duration, p.flags, p.size,
                           std::string(reinterpret_cast<const char*>(p.data), p.size)});
    }
    return packets;
}

using Testing::commandOutput;
using Testing::split;

// One packet as ffprobe reports it, in the stream's time base.
struct ProbedPacket {
    int64_t pts;
    int64_t duration; // -1 when ffprobe has none
    bool keyframe;
    int64_t size;
};

struct ProbedStream {
    int index;
    std::string codec;
    std::string timeBase;
    std::vector<ProbedPacket> packets;
};

// ffprobe's packets of each stream, by stream index, with the time base.
inline std::map<int, ProbedStream> probePackets(const std::string& path) {
    std::map<int, ProbedStream> streams;
    std::stringstream bases(commandOutput(
        "ffprobe -v error -show_entries stream=index,codec_name,time_base -of csv=p=0 '" + path +
        "'"));
    std::string line;
    while (std::getline(bases, line)) {
        const auto f = split(line, ',');
        if (f.size() >= 3) {
            // A stream row reads index,codec_name,time_base, for example 0,opus,1/1000.
            streams[std::stoi(f[0])] = {std::stoi(f[0]), f[1], f[2], {}};
        }
    }
    std::stringstream out(
        commandOutput("ffprobe -v error -show_entries packet=stream_index,pts,duration,"
                      "flags,size -of csv=p=0 '" +
                      path + "'"));
    while (std::getline(out, line)) {
        const auto f = split(line, ',');
        // Packets without a pts are dropped, so ProbedStream::packets holds only timed ones.
        if (f.size() < 5 || f[1] == "N/A") {
            continue;
        }
        // The fields are stream_index, pts, duration, size and flags, so 1,40,20,512,K__ gives pts
        // 40, duration 20, size 512 and a keyframe; operator[] adds a stream that the first run
        // did not list.
        streams[std::stoi(f[0])].packets.push_back({std::stoll(f[1]),
                                                    f[2] == "N/A" ? -1 : std::stoll(f[2]),
                                                    f[4][0] == 'K', std::stoll(f[3])});
    }
    return streams;
}

} // namespace MatroskaTest
