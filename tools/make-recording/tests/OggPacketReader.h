#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads every packet of one logical stream of an Ogg file with libogg: the first stream whose
// first packet starts with `magic`.
class OggPacketReader {
public:
    struct Packet {
        std::vector<uint8_t> data;
        int64_t granule;
    };

    // Throws std::runtime_error when the file cannot be read or has no such stream.
    static std::vector<Packet> read(const std::string& path, const std::string& magic);
};
