/*
 * Holds the two fixed tables that identify an Ogg logical stream by the first bytes of its first
 * packet. One lists the playable codecs, each with its header-packet count and its parsing, timing
 * and keyframe functions. The other lists streams that are recognised but not played. Both tables
 * are searched in order, so an earlier entry wins when two magics share a prefix. Every lookup
 * returns a pointer into static storage, which stays valid for the life of the program.
 */
#include "demuxers/ogg/OggCodecInfo.h"

#include <cstring>

#include "demuxers/ogg/OggParse.h"

namespace Veradin {

namespace {

constexpr uint8_t kSpeexMagic[] = {'S', 'p', 'e', 'e', 'x', ' ', ' ', ' '};
constexpr uint8_t kVorbisMagic[] = {0x01, 'v', 'o', 'r', 'b', 'i', 's'};
constexpr uint8_t kOpusMagic[] = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd'};
constexpr uint8_t kPcmMagic[] = {'P', 'C', 'M', ' ', ' ', ' ', ' ', ' '};
constexpr uint8_t kTheoraMagic[] = {0x80, 't', 'h', 'e', 'o', 'r', 'a'};
constexpr uint8_t kDiracMagic[] = {'B', 'B', 'C', 'D', 0x00};
constexpr uint8_t kVp8Magic[] = {'O', 'V', 'P', '8', '0'};
constexpr uint8_t kVp9Magic[] = {'O', 'V', 'P', '9', '0'};

// Each entry follows OggCodecInfo's field order: name, magic, magic length,
// granule-is-sample-count, end-trimmed, header packet count, header parser, granule function,
// keyframe test and keyframe time function. Entries that lack a test or a function hold null.
const OggCodecInfo kTable[] = {
    {"Speex", kSpeexMagic, 8, true, false, 2, parseSpeexHeader, sampleCountGranule, nullptr,
     nullptr},
    {"Vorbis", kVorbisMagic, 7, true, true, 3, parseVorbisHeader, sampleCountGranule, nullptr,
     nullptr},
    {"Opus", kOpusMagic, 8, true, true, 2, parseOpusHeader, sampleCountGranule, nullptr, nullptr},
    {"PCM", kPcmMagic, 8, true, false, 2, parsePcmHeader, sampleCountGranule, nullptr, nullptr},
    {"Theora", kTheoraMagic, 7, false, false, 3, parseTheoraHeader, theoraGranule, isTheoraKeyframe,
     nullptr},
    {"Dirac", kDiracMagic, 5, false, false, 1, parseDiracHeader, diracGranule, nullptr,
     diracKeyframeTime},
    {"VP8", kVp8Magic, 5, false, false, 2, parseVp8Header, vpxGranule, isVp8Keyframe,
     vpxKeyframeTime},
    {"VP9", kVp9Magic, 5, false, false, 2, parseVp9Header, vpxGranule, isVp9Keyframe,
     vpxKeyframeTime},
};

struct ForeignMagic {
    const char* magic;
    uint32_t length;
    OggForeignStream stream;
};

// Each literal is split after a hex escape so that the following letters that are hex digits are
// not swallowed into the escape. Lengths are given explicitly because several magics contain
// embedded zero bytes.
const ForeignMagic kForeign[] = {
    {"\x7F"
     "FLAC",
     5,
     {"FLAC", true}},
    {"fLaC", 4, {"FLAC", true}},
    {"CELT    ", 8, {"CELT", true}},
    {"\x80kate\0\0\0", 8, {"Kate subtitles", false}},
    {"\x80"
     "daala",
     6,
     {"Daala", true}},
    {"OggMIDI", 7, {"MIDI", true}},
    {"\x01video\0\0\0", 9, {"OGM", true}},
    {"\x01"
     "audio\0\0\0",
     9,
     {"OGM", true}},
    {"\x01text\0\0\0\0", 9, {"OGM subtitles", false}},
    {"fishead\0", 8, {"Skeleton index", false}},
    {"Annodex\0", 8, {"Annodex index", false}},
};

} // namespace

const OggForeignStream* identifyForeignStream(const uint8_t* packet, uint32_t size) {
    for (const ForeignMagic& foreign : kForeign) {
        // The length is checked first so that memcmp never reads past the end of a short packet.
        if (size >= foreign.length && std::memcmp(packet, foreign.magic, foreign.length) == 0) {
            return &foreign.stream;
        }
    }
    return nullptr;
}

const OggCodecInfo* oggCodecTable() {
    return kTable;
}

uint32_t oggCodecCount() {
    // The count is derived from the array itself, so adding an entry to kTable needs no other
    // change.
    return sizeof kTable / sizeof kTable[0];
}

} // namespace Veradin
