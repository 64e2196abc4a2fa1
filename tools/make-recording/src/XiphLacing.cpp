/*
 * Builds Xiph lace headers and packs header packets into Matroska codec private data: the lace
 * header, then the packets back to back.
 */
#include "XiphLacing.h"

namespace MakeRecording {

Bytes XiphLacing::laceHeader(const std::vector<size_t>& sizes) {
    Bytes out;
    // Expects at least one size. The last size is left implicit. Example: sizes 30, 300 and 5000
    // give 02 1E FF 2D, since 300 = 255 + 45.
    out.push_back(static_cast<uint8_t>(sizes.size() - 1));
    for (size_t i = 0; i + 1 < sizes.size(); ++i) {
        size_t n = sizes[i];
        while (n >= 255) {
            out.push_back(255);
            n -= 255;
        }
        out.push_back(static_cast<uint8_t>(n));
    }
    return out;
}

Bytes XiphLacing::codecPrivate(const std::vector<Bytes>& packets) {
    std::vector<size_t> sizes;
    for (const Bytes& p : packets)
        sizes.push_back(p.size());
    Bytes out = laceHeader(sizes);
    for (const Bytes& p : packets)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace MakeRecording
