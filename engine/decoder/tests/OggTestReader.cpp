/*
 * Reads the first recognisable audio stream of an Ogg file with libogg alone, as a reference that
 * does not go through the engine's demuxer. The file is fed to the sync layer in 64 KiB chunks,
 * pages are routed to per-serial stream states created on beginning-of-stream pages, and each
 * stream's first packet is matched against four codec header layouts. Once a stream is chosen,
 * pages of the others are ignored; its first packets become headers and the rest data packets
 * carrying their granule positions.
 */
#include "OggTestReader.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <ogg/ogg.h>

namespace VeradinTest {

namespace {

uint32_t le32(const std::vector<uint8_t>& p, size_t at) {
    // Little-endian; the top byte is cast first so shifting it by 24 stays unsigned.
    return p[at] | p[at + 1] << 8 | p[at + 2] << 16 | static_cast<uint32_t>(p[at + 3]) << 24;
}
uint32_t be32(const std::vector<uint8_t>& p, size_t at) {
    // Big-endian, with the same cast on the byte shifted by 24.
    return static_cast<uint32_t>(p[at]) << 24 | p[at + 1] << 16 | p[at + 2] << 8 | p[at + 3];
}

bool startsWith(const std::vector<uint8_t>& p, const char* magic, size_t length) {
    return p.size() >= length && std::memcmp(p.data(), magic, length) == 0;
}

// Identifies the codec from the first packet; false for other streams.
bool identify(const std::vector<uint8_t>& first, uint32_t serial, OggTestStream& stream,
              size_t& headerCount) {
    stream.serial = serial;
    // Rate at byte 36 and channels at byte 48, both little-endian; the 80-byte minimum covers
    // every offset read.
    if (startsWith(first, "Speex   ", 8) && first.size() >= 80) {
        stream.codec = Veradin::CODEC_SPEEX;
        stream.rate = le32(first, 36);
        stream.channels = le32(first, 48);
        if (serial == 1 && le32(first, 68) == 1 && stream.channels == 1) {
            stream.channels = 13;
        }
        headerCount = 2;
    } else if (startsWith(first, "\x01vorbis", 7) && first.size() >= 30) {
        stream.codec = Veradin::CODEC_VORBIS;
        stream.channels = first[11];
        stream.rate = le32(first, 12);
        headerCount = 3;
    } else if (startsWith(first, "OpusHead", 8) && first.size() >= 19) {
        stream.codec = Veradin::CODEC_OPUS;
        // Opus always decodes at 48000 Hz, whatever input rate its header carries.
        stream.channels = first[9];
        stream.rate = 48000;
        headerCount = 2;
    } else if (startsWith(first, "PCM     ", 8) && first.size() == 28) {
        stream.codec = Veradin::CODEC_PCM;
        stream.rate = be32(first, 16);
        stream.channels = first[21];
        headerCount = 2;
    } else {
        return false;
    }
    return true;
}

} // namespace

Veradin::StreamDescription OggTestStream::description() const {
    Veradin::StreamDescription d{};
    d.codec = codec;
    d.mediaType = Veradin::MEDIA_AUDIO;
    d.id = serial;
    // At most three headers fit, and they point into this object's vectors, so it must outlive the
    // description and stay unchanged while it is used.
    for (size_t i = 0; i < headers.size() && i < 3; ++i) {
        d.headers[i] = const_cast<uint8_t*>(headers[i].data());
        d.headerSizes[i] = static_cast<uint32_t>(headers[i].size());
    }
    d.rate = rate;
    d.channels = channels;
    return d;
}

OggTestStream readOggAudio(const std::string& path) {
    OggTestStream stream;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path;
        return stream;
    }
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::map<int, ogg_stream_state> logical;
    int chosen = 0;
    bool found = false;
    size_t headerCount = 0;
    bool done = false;
    // The final pass reads nothing yet still drains pages left in the sync buffer before the loop
    // ends.
    while (!done) {
        char* buffer = ogg_sync_buffer(&sync, 65536);
        file.read(buffer, 65536);
        const std::streamsize got = file.gcount();
        ogg_sync_wrote(&sync, static_cast<long>(got));
        ogg_page page;
        while (ogg_sync_pageout(&sync, &page) == 1) {
            const int serial = ogg_page_serialno(&page);
            // A stream state is created only on a beginning page, so pages of a serial never seen
            // starting are skipped.
            if (ogg_page_bos(&page) && logical.count(serial) == 0) {
                ogg_stream_init(&logical[serial], serial);
            }
            if (logical.count(serial) == 0 || (found && serial != chosen)) {
                continue;
            }
            ogg_stream_pagein(&logical[serial], &page);
            ogg_packet packet;
            while (ogg_stream_packetout(&logical[serial], &packet) == 1) {
                std::vector<uint8_t> bytes(packet.packet, packet.packet + packet.bytes);
                if (!found) {
                    // Until a stream is chosen, only a stream's very first packet can identify it;
                    // other packets of unknown streams are dropped.
                    if (packet.packetno != 0 ||
                        !identify(bytes, static_cast<uint32_t>(serial), stream, headerCount)) {
                        continue;
                    }
                    chosen = serial;
                    found = true;
                }
                if (serial != chosen) {
                    continue;
                }
                // The codec's header count sets the split, e.g. three for Vorbis, so packets 0 to
                // 2 are headers and packet 3 is the first data packet.
                if (stream.headers.size() < headerCount) {
                    stream.headers.push_back(std::move(bytes));
                } else {
                    // Only an end-of-stream packet with a real granule (not -1) marks a trimmed
                    // end, and only for Vorbis and Opus.
                    const bool trimmed = packet.e_o_s != 0 && packet.granulepos >= 0 &&
                                         (stream.codec == Veradin::CODEC_VORBIS ||
                                          stream.codec == Veradin::CODEC_OPUS);
                    stream.packets.push_back(
                        {std::move(bytes), packet.granulepos, trimmed ? packet.granulepos : -1});
                }
            }
        }
        done = got == 0;
    }
    // The map holds every stream state created, chosen or not, so all are cleared.
    for (auto& entry : logical) {
        ogg_stream_clear(&entry.second);
    }
    ogg_sync_clear(&sync);
    if (!found) {
        ADD_FAILURE() << "no audio stream in " << path;
    }
    return stream;
}

} // namespace VeradinTest
