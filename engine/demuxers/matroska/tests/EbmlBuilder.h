#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "demuxers/matroska/MatroskaIds.h"

// Writes EBML bytes for hand-made test files. Bytes are kept in std::string.
namespace EbmlBuilder {

using Bytes = std::string;
// The identifiers are the engine's: the fixture tests check them against
// files from other muxers.
using namespace Veradin::MatroskaId;

// The identifier's bytes as written (they carry their length marker).
inline Bytes id(uint32_t value) {
    Bytes out;
    bool started = false;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<char>(value >> shift & 0xFF);
        if (started || byte != 0 || shift == 0) {
            out += byte;
            started = true;
        }
    }
    return out;
}

// A size in exactly `length` bytes (1 to 8).
inline Bytes size(uint64_t value, int length) {
    Bytes out(static_cast<size_t>(length), '\0');
    for (int i = length - 1; i >= 0; --i) {
        out[static_cast<size_t>(i)] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
    out[0] = static_cast<char>(static_cast<uint8_t>(out[0]) | (0x80 >> (length - 1)));
    return out;
}

// The shortest size encoding that is not all ones.
inline Bytes size(uint64_t value) {
    int length = 1;
    while (length < 8 && value >= (uint64_t{1} << (7 * length)) - 1) {
        ++length;
    }
    return size(value, length);
}

inline Bytes unknownSize(int length = 8) {
    return size((uint64_t{1} << (7 * length)) - 1, length);
}

inline Bytes element(uint32_t identifier, const Bytes& payload) {
    return id(identifier) + size(payload.size()) + payload;
}

inline Bytes master(uint32_t identifier, std::initializer_list<Bytes> children) {
    Bytes payload;
    for (const Bytes& child : children) {
        payload += child;
    }
    return element(identifier, payload);
}

inline Bytes uintBytes(uint64_t value, int length) {
    Bytes out(static_cast<size_t>(length), '\0');
    for (int i = length - 1; i >= 0; --i) {
        out[static_cast<size_t>(i)] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
    return out;
}

inline Bytes uint(uint32_t identifier, uint64_t value) {
    int length = 1;
    while (length < 8 && value >> (8 * length) != 0) {
        ++length;
    }
    return element(identifier, uintBytes(value, length));
}

inline Bytes floating(uint32_t identifier, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return element(identifier, uintBytes(bits, 8));
}

inline Bytes text(uint32_t identifier, const std::string& value) {
    return element(identifier, value);
}

inline Bytes ebmlHeader(const std::string& docType = "matroska", uint64_t readVersion = 2) {
    return master(kEbml, {text(kDocType, docType), uint(kDocTypeReadVersion, readVersion)});
}

// A SimpleBlock payload: track number, relative timecode, flags, frame.
inline Bytes simpleBlock(uint32_t track, int16_t relative, uint8_t flags, const Bytes& frame) {
    Bytes payload = size(track, 1);
    payload += static_cast<char>(static_cast<uint16_t>(relative) >> 8);
    payload += static_cast<char>(static_cast<uint16_t>(relative) & 0xFF);
    payload += static_cast<char>(flags);
    return element(kSimpleBlock, payload + frame);
}

// An Opus track (CodecPrivate = a mono OpusHead) with this number and UID.
inline Bytes opusTrack(uint32_t number, uint64_t uid) {
    const Bytes head("OpusHead\x01\x01\x38\x01\x80\xBB\0\0\0\0\0", 19);
    return master(kTrackEntry,
                  {uint(kTrackNumber, number), uint(kTrackUid, uid), uint(kTrackType, 2),
                   text(kCodecId, "A_OPUS"), element(kCodecPrivate, head),
                   master(kAudio, {floating(kSamplingFrequency, 48000), uint(kChannels, 1)})});
}

// An Opus frame of 20 ms (TOC configuration 1, code 0: 960 samples).
inline Bytes opusFrame(char filler = 'x') {
    return Bytes(1, '\x08') + Bytes(10, filler);
}

// A whole file: EBML header, then a Segment holding `children` (known size).
inline Bytes file(std::initializer_list<Bytes> children, const std::string& docType = "matroska") {
    Bytes segment;
    for (const Bytes& child : children) {
        segment += child;
    }
    return ebmlHeader(docType) + element(kSegment, segment);
}

} // namespace EbmlBuilder
