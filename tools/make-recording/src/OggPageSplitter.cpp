/*
 * Rebuilds one libogg page as several smaller pages by regrouping its lacing segments and copying
 * the matching body bytes, then rewriting each piece's flags, granule position, sequence number
 * and checksum. `sequence` advances once per piece, so a caller that shares it across a stream
 * keeps page numbers continuous.
 */
#include "OggPageSplitter.h"

#include <cstring>

namespace MakeRecording {

std::vector<Bytes> OggPageSplitter::split(const ogg_page& page, size_t maxBody,
                                          uint32_t& sequence) {
    const unsigned char* header = page.header;
    const size_t segments = header[26];
    const unsigned char* lacing = header + 27;
    std::vector<Bytes> out;
    size_t segment = 0, bodyPos = 0;
    bool continued = header[5] & 1;
    do {
        // Take segments while they fit, but always at least one.
        size_t count = 0, bytes = 0;
        // Example with maxBody 300 and lacing 255,255,100: the pieces hold 255, 255 and 100 bytes,
        // since 255+255 exceeds 300. Only the last has a segment below 255, so only it gets the
        // granule and the EOS bit.
        while (segment + count < segments &&
               (count == 0 || bytes + lacing[segment + count] <= maxBody)) {
            bytes += lacing[segment + count];
            ++count;
        }
        const bool last = segment + count == segments;
        bool packetEnds = false;
        for (size_t i = segment; i < segment + count; ++i)
            packetEnds = packetEnds || lacing[i] < 255;
        Bytes p(27 + count + bytes);
        std::memcpy(p.data(), header, 27);
        p[5] = static_cast<uint8_t>((continued ? 1 : 0) | (segment == 0 ? header[5] & 2 : 0) |
                                    (last ? header[5] & 4 : 0));
        // Only a page on which a packet ends carries a granule position.
        const int64_t granule = packetEnds ? ogg_page_granulepos(&page) : -1;
        for (int i = 0; i < 8; ++i)
            p[6 + i] = static_cast<uint8_t>(static_cast<uint64_t>(granule) >> (8 * i));
        for (int i = 0; i < 4; ++i)
            p[18 + i] = static_cast<uint8_t>(sequence >> (8 * i));
        ++sequence;
        p[26] = static_cast<uint8_t>(count);
        std::memcpy(p.data() + 27, lacing + segment, count);
        std::memcpy(p.data() + 27 + count, page.body + bodyPos, bytes);
        ogg_page out_page;
        out_page.header = p.data();
        out_page.header_len = static_cast<long>(27 + count);
        out_page.body = p.data() + 27 + count;
        out_page.body_len = static_cast<long>(bytes);
        ogg_page_checksum_set(&out_page);
        // A piece ending in a 255 segment leaves its packet open, so the next piece is flagged as
        // continued.
        continued = lacing[segment + count - 1] == 255;
        segment += count;
        bodyPos += bytes;
        out.push_back(std::move(p));
    } while (segment < segments);
    return out;
}

} // namespace MakeRecording
