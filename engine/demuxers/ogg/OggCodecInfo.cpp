#include "demuxers/ogg/OggCodecInfo.h"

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

const OggCodecInfo kTable[] = {
    {"Speex", kSpeexMagic, 8, true, 2, parseSpeexHeader, sampleCountGranule, nullptr, nullptr},
    {"Vorbis", kVorbisMagic, 7, true, 3, parseVorbisHeader, sampleCountGranule, nullptr, nullptr},
    {"Opus", kOpusMagic, 8, true, 2, parseOpusHeader, sampleCountGranule, nullptr, nullptr},
    {"PCM", kPcmMagic, 8, true, 2, parsePcmHeader, sampleCountGranule, nullptr, nullptr},
    {"Theora", kTheoraMagic, 7, false, 3, parseTheoraHeader, theoraGranule, isTheoraKeyframe,
     nullptr},
    {"Dirac", kDiracMagic, 5, false, 1, parseDiracHeader, diracGranule, nullptr, diracKeyframeTime},
    {"VP8", kVp8Magic, 5, false, 2, parseVp8Header, vpxGranule, isVp8Keyframe, vpxKeyframeTime},
    {"VP9", kVp9Magic, 5, false, 2, parseVp9Header, vpxGranule, isVp9Keyframe, vpxKeyframeTime},
};

} // namespace

const OggCodecInfo* oggCodecTable() {
    return kTable;
}

uint32_t oggCodecCount() {
    return sizeof kTable / sizeof kTable[0];
}

} // namespace Veradin
