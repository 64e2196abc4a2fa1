#pragma once

#include "Bytes.h"

#include <vector>

namespace MakeRecording {

// Xiph lacing as Matroska uses it: for codec private data (packet count minus one, then every
// size but the last as runs of 255) and for laced blocks.
class XiphLacing {
public:
    static Bytes codecPrivate(const std::vector<Bytes>& packets);
    // The lace header of a block: frame count minus one, then all sizes but the last.
    static Bytes laceHeader(const std::vector<size_t>& sizes);
};

} // namespace MakeRecording
