#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

// Writes EBML bytes for hand-made test files. Bytes are kept in std::string.
namespace EbmlBuilder {

using Bytes = std::string;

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

// Element identifiers of the hand-made files.
enum : uint32_t {
    EBML = 0x1A45DFA3,
    DocType = 0x4282,
    DocTypeReadVersion = 0x4285,
    EBMLReadVersion = 0x42F7,
    Segment = 0x18538067,
    SeekHead = 0x114D9B74,
    Seek = 0x4DBB,
    SeekID = 0x53AB,
    SeekPosition = 0x53AC,
    Info = 0x1549A966,
    TimecodeScale = 0x2AD7B1,
    Duration = 0x4489,
    Tracks = 0x1654AE6B,
    TrackEntry = 0xAE,
    TrackNumber = 0xD7,
    TrackUID = 0x73C5,
    TrackType = 0x83,
    CodecID = 0x86,
    CodecPrivate = 0x63A2,
    DefaultDuration = 0x23E383,
    FrameRate = 0x2383E3,
    Video = 0xE0,
    PixelWidth = 0xB0,
    PixelHeight = 0xBA,
    Audio = 0xE1,
    SamplingFrequency = 0xB5,
    Channels = 0x9F,
    BitDepth = 0x6264,
    Tags = 0x1254C367,
    Tag = 0x7373,
    Targets = 0x63C0,
    TagTrackUID = 0x63C5,
    SimpleTag = 0x67C8,
    TagName = 0x45A3,
    TagString = 0x4487,
    Cues = 0x1C53BB6B,
    CuePoint = 0xBB,
    CueTime = 0xB3,
    CueTrackPositions = 0xB7,
    CueTrack = 0xF7,
    CueClusterPosition = 0xF1,
    CueBlockNumber = 0x5378,
    Cluster = 0x1F43B675,
    Timecode = 0xE7,
    SimpleBlock = 0xA3,
    BlockGroup = 0xA0,
    Block = 0xA1,
    Void = 0xEC,
};

inline Bytes ebmlHeader(const std::string& docType = "matroska", uint64_t readVersion = 2) {
    return master(EBML, {text(DocType, docType), uint(DocTypeReadVersion, readVersion)});
}

// A SimpleBlock payload: track number, relative timecode, flags, frame.
inline Bytes simpleBlock(uint32_t track, int16_t relative, uint8_t flags, const Bytes& frame) {
    Bytes payload = size(track, 1);
    payload += static_cast<char>(static_cast<uint16_t>(relative) >> 8);
    payload += static_cast<char>(static_cast<uint16_t>(relative) & 0xFF);
    payload += static_cast<char>(flags);
    return element(SimpleBlock, payload + frame);
}

// An Opus track (CodecPrivate = a mono OpusHead) with this number and UID.
inline Bytes opusTrack(uint32_t number, uint64_t uid) {
    const Bytes head("OpusHead\x01\x01\x38\x01\x80\xBB\0\0\0\0\0", 19);
    return master(TrackEntry,
                  {uint(TrackNumber, number), uint(TrackUID, uid), uint(TrackType, 2),
                   text(CodecID, "A_OPUS"), element(CodecPrivate, head),
                   master(Audio, {floating(SamplingFrequency, 48000), uint(Channels, 1)})});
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
    return ebmlHeader(docType) + element(Segment, segment);
}

} // namespace EbmlBuilder
