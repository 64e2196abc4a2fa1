#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace Veradin {
namespace Testing {

// Standard output of a shell command (the reference tools: ffprobe,
// ffmpeg); empty when it cannot be started.
inline std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

inline std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, separator)) {
        fields.push_back(field);
    }
    return fields;
}

} // namespace Testing
} // namespace Veradin
