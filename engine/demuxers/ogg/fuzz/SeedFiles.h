#pragma once

// Writing seed files for the fuzz targets' corpora.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Veradin {

inline bool writeSeed(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

// The file name of a recording's path, which names its seeds.
inline std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace Veradin
