/*
 * Shared helpers for the Ogg demuxer tests: building fixture paths, opening a file with the
 * demuxer and tearing it down again, draining its packets, and running ffprobe for reference
 * timings. OpenedOgg owns the file handle, the input stream over it, the demuxer and the stream
 * descriptions, so one constructor call gives a test a ready demuxer with its streams enabled.
 */
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "demuxers/ogg/OggDemuxer.h"
#include "input/FileInputStream.h"
#include "memory/MallocAllocator.h"
#include "platform/FileHandle.h"

namespace OggTest {

using namespace Veradin;

// A function-local static in an inline function is constructed on first use and shared by every
// caller.
inline MallocAllocator& heap() {
    static MallocAllocator allocator;
    return allocator;
}

// Recordings of the generator's fixture set, of this directory's own
// fixtures, and the real-world files written by other programs.
inline std::string fixture(const std::string& name) {
    // The directory macros come from the build; names are joined to them with '/'.
    return std::string(VERADIN_FIXTURE_DIR) + "/" + name;
}
inline std::string ownFixture(const std::string& name) {
    return std::string(VERADIN_DEMUXER_FIXTURE_DIR) + "/" + name;
}
inline std::string external(const std::string& name) {
    return std::string(VERADIN_EXTERNAL_DIR) + "/" + name;
}

// One Ogg file opened with the demuxer; every stream enabled when asked.
struct OpenedOgg {
    // Members are built in declaration order, so file exists before input is attached to it. If
    // the file cannot be opened, opened stays false and the demuxer is never opened.
    explicit OpenedOgg(const std::string& path, bool enableAll = true)
        : input(&heap()), demuxer(&heap()), streams(&heap()) {
        if (!file.open(path.c_str(), FileHandle::Read)) {
            return;
        }
        input.attach(&file);
        opened = demuxer.open(&input, streams);
        for (uint32_t i = 0; opened && enableAll && i < streams.count(); ++i) {
            demuxer.setStreamEnabled(streams[i].id, true);
        }
    }
    // The destructor body runs before any member is destroyed, so the demuxer closes and the
    // descriptions are released while input and file still exist; it also runs after a failed
    // open.
    ~OpenedOgg() {
        demuxer.close();
        if (streams.count() != 0) {
            releaseDescriptions(&streams[0], streams.count(), heap(), true);
        }
    }

    FileHandle file;
    FileInputStream input;
    OggDemuxer demuxer;
    StreamDescriptions streams;
    bool opened = false;
};

struct DemuxedPacket {
    uint32_t id;
    int64_t pts;
    int64_t dts;
    uint32_t duration;
    uint32_t flags;
    uint32_t size;
};

// Keeps only the timing, flag and size fields of each packet, not its data. Stops after limit
// packets or when readPacket returns false.
inline std::vector<DemuxedPacket> readAll(OggDemuxer& demuxer, size_t limit = SIZE_MAX) {
    std::vector<DemuxedPacket> packets;
    uint32_t id;
    Packet p;
    while (packets.size() < limit && demuxer.readPacket(id, p)) {
        packets.push_back({id, p.pts, p.dts, p.duration, p.flags, p.size});
    }
    return packets;
}

using Testing::commandOutput;
using Testing::split;

struct ProbedFormat {
    bool valid = false;
    double start = 0;
    double duration = 0;
};

inline ProbedFormat probeFormat(const std::string& path) {
    ProbedFormat f;
    const auto fields = split(
        commandOutput("ffprobe -v error -show_entries format=start_time,duration -of csv=p=0 '" +
                      path + "' 2>/dev/null"),
        ',');
    // Fewer than two fields, as when ffprobe is missing or fails with its stderr discarded, leaves
    // valid false.
    if (fields.size() >= 2) {
        f.start = std::stod(fields[0]);
        f.duration = std::stod(fields[1]);
        f.valid = true;
    }
    return f;
}

struct ProbedPacket {
    int64_t pts;
    int64_t dts;
    int64_t duration;
    bool keyframe;
};

// ffprobe's packets by stream index.
inline std::map<int, std::vector<ProbedPacket>> probePackets(const std::string& path) {
    std::map<int, std::vector<ProbedPacket>> packets;
    std::stringstream out(
        commandOutput("ffprobe -v error -show_entries packet=stream_index,pts,dts,"
                      "duration,flags -of csv=p=0 '" +
                      path + "'"));
    std::string line;
    while (std::getline(out, line)) {
        const auto f = split(line, ',');
        // Lines with a pts of N/A are skipped. A flags field beginning with K marks a keyframe,
        // and packets are grouped under the stream index from the first field.
        if (f.size() < 5 || f[1] == "N/A") {
            continue;
        }
        packets[std::stoi(f[0])].push_back(
            {std::stoll(f[1]), std::stoll(f[2]), std::stoll(f[3]), f[4][0] == 'K'});
    }
    return packets;
}

} // namespace OggTest
