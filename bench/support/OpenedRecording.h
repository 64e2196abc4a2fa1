#pragma once

#include <string>

#include "demuxers/Demuxer.h"
#include "input/FileInputStream.h"
#include "memory/MallocAllocator.h"
#include "platform/FileHandle.h"

namespace VeradinBench {

// A recording opened with the engine's demuxer as the data reader opens it:
// probed through the registry, with the audio and the video stream that the
// reader picks. Streams start disabled.
class OpenedRecording {
public:
    OpenedRecording();
    ~OpenedRecording();
    OpenedRecording(const OpenedRecording&) = delete;
    OpenedRecording& operator=(const OpenedRecording&) = delete;

    // False when the file cannot be read or no demuxer opens it.
    bool open(const std::string& path);
    Veradin::Demuxer& demuxer() { return *demuxer_; }
    Veradin::StreamDescriptions& streams() { return streams_; }
    // The stream the data reader would pick; null when there is none.
    Veradin::StreamDescription* audio();
    Veradin::StreamDescription* video();
    // Enables every stream.
    void enableAll();

private:
    Veradin::MallocAllocator heap_;
    Veradin::FileHandle file_;
    Veradin::FileInputStream input_;
    Veradin::StreamDescriptions streams_;
    Veradin::Demuxer* demuxer_ = nullptr;
};

} // namespace VeradinBench
