#pragma once

#include <cstdint>
#include <cstdio>

#include "memory/Frame.h"

// A YUV4MPEG2 file of I420 pictures (colour space C420jpeg, progressive,
// square pixels) of one size; chroma planes of (width + 1) / 2 x
// (height + 1) / 2 samples, as the format has them.
class Y4mWriter {
public:
    Y4mWriter() = default;
    ~Y4mWriter();
    Y4mWriter(const Y4mWriter&) = delete;
    Y4mWriter& operator=(const Y4mWriter&) = delete;

    // Creates the file and writes the stream header; the frame rate is
    // rateNumerator / rateDenominator pictures per second.
    bool open(const char* path, uint32_t width, uint32_t height, uint32_t rateNumerator,
              uint32_t rateDenominator);
    // False when the picture has another size or the file cannot take it.
    bool write(const Veradin::Frame& picture);
    // Flushes and closes; false when anything written was lost.
    bool close();
    uint64_t pictures() const { return pictures_; }

private:
    std::FILE* file_ = nullptr;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint64_t pictures_ = 0;
    bool failed_ = false;
};
