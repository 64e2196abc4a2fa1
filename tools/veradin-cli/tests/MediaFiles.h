#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Readers of what the commands write, and of reference decodes.

std::string readFile(const std::string& path);
// Raw 32-bit floats.
std::vector<float> readFloats(const std::string& path);

// The samples of a mono float WAV of veradin-cli render; its rate in `rate`.
// Fails the calling test when the header is not the one render writes.
std::vector<float> readWav(const std::string& path, uint32_t& rate);

// One picture of an I420 sequence: planes one after the other.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> data;
};

// The pictures of a YUV4MPEG2 file of veradin-cli frames.
std::vector<Picture> readY4m(const std::string& path);

// The pictures of a raw yuv420p file of the given size (ffmpeg -f rawvideo).
std::vector<Picture> readI420(const std::string& path, uint32_t width, uint32_t height);

// The files in a directory, without . and ..
std::vector<std::string> directoryEntries(const std::string& directory);
// A fresh empty directory of the running test, named after it (tests run
// in parallel).
std::string freshDirectory();
