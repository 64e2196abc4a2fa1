#pragma once

#include <cstdint>
#include <string>

#include "decoder/streams/AudioDecoderStream.h"
#include "decoder/streams/VideoDecoderStream.h"
#include "demuxers/DataReader.h"
#include "input/FileInputStream.h"
#include "memory/MallocAllocator.h"
#include "platform/FileHandle.h"

namespace VeradinBench {

// The engine's whole decoding path on one file: the data reader's demuxing
// thread, the packet queues and the decoder streams' threads, with the
// caller's thread taking buffers and pictures as the playback threads do.
class DecodingPath {
public:
    struct Taken {
        int64_t samples = 0;
        int64_t pictures = 0;
    };

    DecodingPath();
    ~DecodingPath();
    DecodingPath(const DecodingPath&) = delete;
    DecodingPath& operator=(const DecodingPath&) = delete;

    // Starts the threads and opens the file; false when either fails.
    bool start(const std::string& path);
    // Opens the file from its start and takes every buffer and picture to
    // the end of both streams; false when the data reader refuses the file.
    bool drain(Taken& taken);

private:
    Veradin::MallocAllocator heap_;
    Veradin::AudioBufferCache audioCache_;
    Veradin::FrameCache frameCache_;
    Veradin::AudioDecoderStream audio_;
    Veradin::VideoDecoderStream video_;
    Veradin::DataReader reader_;
    Veradin::FileInputStream input_;
    Veradin::FileHandle file_;
    bool started_ = false;
};

} // namespace VeradinBench
