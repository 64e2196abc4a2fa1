/*
 * Extracts the packets of one logical stream from an Ogg file. Data is fed to libogg in 64 KiB
 * reads, and each page is treated as the start of a candidate stream, a page of the chosen stream
 * or a page to skip. Every completed packet of the chosen stream is copied out with its granule
 * position. The chosen stream is the first whose beginning-of-stream page carries a packet
 * starting with `magic`; all other streams are ignored.
 */
#include "OggPacketReader.h"

#include <ogg/ogg.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

std::vector<OggPacketReader::Packet> OggPacketReader::read(const std::string& path,
                                                           const std::string& magic) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_stream_state stream;
    bool found = false;
    std::vector<Packet> packets;
    for (;;) {
        ogg_page page;
        while (ogg_sync_pageout(&sync, &page) == 1) {
            // Only a BOS page can select the stream, and the peek leaves the first packet in place
            // for the packetout loop below; a non-matching stream is cleared at once, so `stream`
            // holds state only while `found` is set.
            if (!found && ogg_page_bos(&page)) {
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                ogg_stream_pagein(&stream, &page);
                ogg_packet op;
                if (ogg_stream_packetpeek(&stream, &op) == 1 &&
                    op.bytes >= static_cast<long>(magic.size()) &&
                    std::memcmp(op.packet, magic.data(), magic.size()) == 0) {
                    found = true;
                } else {
                    ogg_stream_clear(&stream);
                    continue;
                }
            } else if (found && ogg_page_serialno(&page) == stream.serialno) {
                ogg_stream_pagein(&stream, &page);
            } else {
                continue;
            }
            ogg_packet op;
            int r;
            // A negative result means libogg saw a gap in page sequence; libogg sets granulepos
            // only on a packet that ends on a page, and -1 on the others.
            while ((r = ogg_stream_packetout(&stream, &op)) != 0) {
                if (r < 0)
                    throw std::runtime_error("gap in the stream");
                packets.push_back(
                    {std::vector<uint8_t>(op.packet, op.packet + op.bytes), op.granulepos});
            }
        }
        // Reached once the buffered pages are used up; at end of file the loop ends, so a trailing
        // partial page is never returned.
        char* buffer = ogg_sync_buffer(&sync, 65536);
        const size_t n = std::fread(buffer, 1, 65536, file.get());
        if (n == 0)
            break;
        ogg_sync_wrote(&sync, static_cast<long>(n));
    }
    if (found)
        ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    if (!found)
        throw std::runtime_error("no stream starting with '" + magic + "' in " + path);
    return packets;
}
