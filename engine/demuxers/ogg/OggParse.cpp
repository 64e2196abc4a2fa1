/*
 * Turns the header packets of the Ogg codec mappings into a StreamDescription and reads timing out
 * of granule positions. Each parse*Header treats packet number 0 as the identification header and
 * fills in the codec and media type, plus either rate and channels or picture size and frame rate.
 * For Theora and Dirac it also stores granuleShift in the OggStream, and for Theora frameOffset
 * too. Later packets go to parseLaterHeader, which reads packet 1 as a comment header; Dirac
 * accepts them unread. theoraGranule uses the stored fields to split a granule, the *KeyframeTime
 * functions step back to the keyframe a granule names, and the is*Keyframe checks look only at a
 * packet's first byte.
 */
#include "demuxers/ogg/OggParse.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "demuxers/SpeexHeader.h"
#include "demuxers/ogg/VorbisComment.h"
#include "logging/Log.h"
#include "memory/LittleEndian.h"

namespace Veradin {

namespace {

constexpr const char* kModule = "Ogg";

// Big-endian reads for the PCM, VPX and Theora headers; bytes 00 00 BB 80 give 48000.
uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

uint32_t be16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 8 | p[1];
}

uint32_t be24(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

// ogg_packet keeps the size as a long; the parsers work with 32-bit sizes.
uint32_t packetSize(const ogg_packet& packet) {
    return static_cast<uint32_t>(packet.bytes);
}

// Packets after the identification header: the comment header fills the
// tags, later ones are only stored.
bool parseLaterHeader(StreamDescription& description, const ogg_packet& packet, uint32_t prefix,
                      Allocator& allocator) {
    // Only packet 1, the comment header, is parsed; any further header packet is accepted without
    // being read.
    if (packet.packetno != 1) {
        return true;
    }
    // The prefix is the count of bytes before the comment data: callers pass 7 for Vorbis, Theora
    // and VPX, 8 for Opus and 0 for Speex and PCM.
    if (!readVorbisComment(description, packet.packet, packetSize(packet), prefix, allocator)) {
        return false;
    }
    // A cover picture travels as a comment; the recording shows none.
    for (uint32_t i = 0; description.tags != nullptr && i < description.tags->count; ++i) {
        const char* name = description.tags->entries[i].name;
        if (strcasecmp(name, "METADATA_BLOCK_PICTURE") == 0 || strcasecmp(name, "COVERART") == 0) {
            VDN_LOG_INFO(kModule, "Stream #%u carries a cover picture, which is not shown.",
                         description.id);
            break;
        }
    }
    return true;
}

void setAudio(StreamDescription& description, CodecId codec, uint32_t rate, uint32_t channels) {
    description.codec = codec;
    description.mediaType = MEDIA_AUDIO;
    description.rate = rate;
    description.channels = channels;
}

// Video reuses the audio fields: rate holds the frame-rate numerator and channels the denominator,
// so 30000/1001 fps gives rate 30000 and channels 1001. Width and height are cut to 16 bits.
void setVideo(StreamDescription& description, CodecId codec, uint32_t width, uint32_t height,
              uint32_t fpsNum, uint32_t fpsDen) {
    description.codec = codec;
    description.mediaType = MEDIA_VIDEO;
    description.width = static_cast<uint16_t>(width);
    description.height = static_cast<uint16_t>(height);
    description.rate = fpsNum;
    description.channels = fpsDen;
}

// The Ogg VP8 and VP9 mapping header: "OVP80"/"OVP90", header type 1,
// version 1.0, picture size and frame rate.
bool parseVpxHeader(StreamDescription& description, const ogg_packet& packet, CodecId codec,
                    const char* fourcc, const char* name, Allocator& allocator) {
    if (packet.packetno != 0) {
        return parseLaterHeader(description, packet, 7, allocator);
    }
    const uint8_t* p = packet.packet;
    const uint32_t size = packetSize(packet);
    // The size check comes first so that the four-byte compare at bytes 1 to 4 stays inside the
    // packet.
    if (size < 5 || std::memcmp(p + 1, fourcc, 4) != 0) {
        VDN_LOG_WARNING(kModule, "Header for stream #%u does not identify as %s!", description.id,
                        name);
        return false;
    }
    // An exact size of 26 also keeps every fixed offset read below in bounds, the last being the
    // four bytes at 22.
    if (size != 26) {
        VDN_LOG_WARNING(kModule, "VPX header for stream #%u has wrong size!", description.id);
        return false;
    }
    if (p[0] != 0x4F) {
        VDN_LOG_WARNING(kModule, "VPX header for stream #%u has wrong hdrid value!",
                        description.id);
        return false;
    }
    if (p[5] != 1) {
        VDN_LOG_WARNING(kModule, "VPX header for stream #%u has wrong hdrtyp value!",
                        description.id);
        return false;
    }
    if (p[6] != 1 || p[7] != 0) {
        VDN_LOG_WARNING(kModule,
                        "VPX header for stream #%u has wrong version number! Supported version: "
                        "1.0",
                        description.id);
        return false;
    }
    // Width at byte 8, height at 10, frame-rate numerator at 18 and denominator at 22; bytes 12 to
    // 17 are not read.
    setVideo(description, codec, be16(p + 8), be16(p + 10), be32(p + 18), be32(p + 22));
    return true;
}

// Dirac's variable-length numbers and flags, read most significant bit first.
class DiracReader {
public:
    // libogg's reader takes a non-const pointer; the bytes are only read here.
    DiracReader(const uint8_t* data, uint32_t size) {
        oggpackB_readinit(&buffer_, const_cast<uint8_t*>(data), static_cast<long>(size));
    }

    bool flag(bool& value) {
        // oggpackB_read returns -1 past the end of the buffer, which turns into a false result
        // while value is left false.
        const long bit = oggpackB_read(&buffer_, 1);
        value = bit == 1;
        return bit >= 0;
    }
    // An interleaved exp-Golomb number; false past the end or above 32 bits.
    bool number(uint32_t& value) {
        // Each round reads a stop flag and, when it is 0, one data bit that is appended below a
        // leading 1. Bits 1 give 0; bits 0,1,1 build v = 3 and give 2; bits 0,0,1 give 1.
        uint64_t v = 1;
        for (;;) {
            bool stop;
            if (!flag(stop)) {
                return false;
            }
            if (stop) {
                break;
            }
            bool bit;
            if (!flag(bit) || v > UINT32_MAX) {
                return false;
            }
            v = v << 1 | (bit ? 1 : 0);
        }
        value = static_cast<uint32_t>(v - 1);
        return true;
    }

private:
    oggpack_buffer buffer_;
};

// One entry per base video format 0 to 16; frameRate indexes kDiracFrameRates.
struct DiracFormat {
    uint16_t width;
    uint16_t height;
    uint8_t frameRate;
};

constexpr DiracFormat kDiracFormats[] = {
    {640, 480, 1},   {176, 120, 9},   {176, 144, 10},  {352, 240, 9},   {352, 288, 10},
    {704, 480, 9},   {704, 576, 10},  {720, 480, 4},   {720, 576, 3},   {1280, 720, 7},
    {1280, 720, 6},  {1920, 1080, 4}, {1920, 1080, 3}, {1920, 1080, 7}, {1920, 1080, 6},
    {2048, 1080, 2}, {4096, 2160, 2}};

struct FrameRate {
    uint32_t num;
    uint32_t den;
};

// Index 0 means a custom rate.
constexpr FrameRate kDiracFrameRates[] = {{0, 0},        {24000, 1001}, {24, 1}, {25, 1},
                                          {30000, 1001}, {30, 1},       {50, 1}, {60000, 1001},
                                          {60, 1},       {15000, 1001}, {25, 2}};

} // namespace

bool parseSpeexHeader(OggStream&, StreamDescription& description, const ogg_packet& packet,
                      Allocator& allocator) {
    if (packet.packetno != 0) {
        return parseLaterHeader(description, packet, 0, allocator);
    }
    SpeexHeader header;
    if (!header.read(packet.packet, packetSize(packet))) {
        VDN_LOG_WARNING(kModule, "Speex header for stream #%u is too small!", description.id);
        return false;
    }
    uint32_t channels = header.channels;
    // The recorder's multichannel framing: one Speex frame per microphone in
    // every packet, announced by one extra header on serial number 1.
    if (description.id == 1 && header.extraHeaders == 1 && channels == 1) {
        // Set only for this exact combination; every other Speex stream keeps the header's channel
        // count.
        channels = 13;
    }
    setAudio(description, CODEC_SPEEX, header.rate, channels);
    return true;
}

bool parseVorbisHeader(OggStream&, StreamDescription& description, const ogg_packet& packet,
                       Allocator& allocator) {
    if (packet.packetno != 0) {
        return parseLaterHeader(description, packet, 7, allocator);
    }
    // The rate is read as little-endian at byte 12 and the channel count from byte 11, so 30 bytes
    // covers both and the rest of the header.
    if (packetSize(packet) < 30) {
        VDN_LOG_WARNING(kModule, "Vorbis header for stream #%u is too small!", description.id);
        return false;
    }
    setAudio(description, CODEC_VORBIS, readLe32(packet.packet + 12), packet.packet[11]);
    return true;
}

bool parseOpusHeader(OggStream&, StreamDescription& description, const ogg_packet& packet,
                     Allocator& allocator) {
    if (packet.packetno != 0) {
        return parseLaterHeader(description, packet, 8, allocator);
    }
    // The channel count is at byte 9; the rate is always taken as 48000, whatever the header
    // states.
    if (packetSize(packet) < 19) {
        VDN_LOG_WARNING(kModule, "Opus header for stream #%u is too small!", description.id);
        return false;
    }
    setAudio(description, CODEC_OPUS, 48000, packet.packet[9]);
    return true;
}

bool parsePcmHeader(OggStream& stream, StreamDescription& description, const ogg_packet& packet,
                    Allocator& allocator) {
    if (packet.packetno != 0) {
        return parseLaterHeader(description, packet, 0, allocator);
    }
    // The size must be exactly 28; the rate is at byte 16 and the channel count at byte 21.
    if (packetSize(packet) != 28) {
        VDN_LOG_WARNING(kModule, "OggPCM header for stream #%u has wrong size!", description.id);
        return false;
    }
    const uint8_t* p = packet.packet;
    // Any other value in this big-endian field at byte 12 marks the stream unsupported and fails
    // the open of its header.
    if (be32(p + 12) != 0x20) {
        VDN_LOG_ERROR(kModule, "Unsupported format!");
        stream.unsupported = "PCM (int)";
        return false;
    }
    if (p[20] != 32) {
        VDN_LOG_ERROR(kModule, "Unsupported number of significant bits");
        stream.unsupported = "PCM (<32 bit)";
        return false;
    }
    setAudio(description, CODEC_PCM, be32(p + 16), p[21]);
    return true;
}

bool parseTheoraHeader(OggStream& stream, StreamDescription& description, const ogg_packet& packet,
                       Allocator& allocator) {
    if (packet.packetno != 0) {
        return parseLaterHeader(description, packet, 7, allocator);
    }
    if (packetSize(packet) < 42) {
        VDN_LOG_WARNING(kModule, "Theora header for stream #%u is too small!", description.id);
        return false;
    }
    const uint8_t* p = packet.packet;
    // The picture region, not the coded frame of whole macroblocks around
    // it, is what the stream shows.
    setVideo(description, CODEC_THEORA, be24(p + 14), be24(p + 17), be32(p + 22), be32(p + 26));
    // The five-bit shift spans two bytes: the low 2 bits of byte 40, then the top 3 bits of byte
    // 41. With 0x01 and 0x40 it is 1<<3 | 2 = 10.
    stream.granuleShift = (p[40] & 3u) << 3 | p[41] >> 5;
    // For version 3.2.1 this is 3002001, so frameOffset becomes 1 and theoraGranule subtracts one
    // frame; 3.2.0 and older give 0.
    const uint32_t version = p[7] * 1000000u + p[8] * 1000u + p[9];
    stream.frameOffset = version > 3002000 ? 1 : 0;
    return true;
}

bool parseDiracHeader(OggStream& stream, StreamDescription& description, const ogg_packet& packet,
                      Allocator&) {
    // Dirac has no comment header to read, so every later packet is accepted as it is.
    if (packet.packetno != 0) {
        return true;
    }
    // The sequence header starts after the 13-byte parse-info block, which must be followed by at
    // least one byte.
    constexpr uint32_t kParseInfoSize = 13;
    if (packetSize(packet) <= kParseInfoSize) {
        VDN_LOG_WARNING(kModule, "Dirac header for stream #%u is too small!", description.id);
        return false;
    }
    DiracReader reader(packet.packet + kParseInfoSize, packetSize(packet) - kParseInfoSize);
    uint32_t ignored;
    // Four leading numbers are read only to reach the base video format.
    for (int i = 0; i < 4; ++i) {
        if (!reader.number(ignored)) {
            VDN_LOG_WARNING(kModule, "Dirac header for stream #%u is too small!", description.id);
            return false;
        }
    }
    uint32_t format;
    // The format indexes the 17-entry kDiracFormats, so values above 16 are rejected before the
    // lookup.
    if (!reader.number(format) || format > 16) {
        VDN_LOG_WARNING(kModule, "Invalid video format in Dirac header!");
        return false;
    }
    uint32_t width = kDiracFormats[format].width;
    uint32_t height = kDiracFormats[format].height;
    uint32_t rateIndex = kDiracFormats[format].frameRate;
    FrameRate rate = kDiracFrameRates[rateIndex];
    bool custom;
    // Each optional override is a flag, followed by its values only when the flag is set; a read
    // past the end clears complete.
    bool complete = reader.flag(custom);
    if (complete && custom) {
        complete = reader.number(width) && reader.number(height);
    }
    // Two more optional fields are skipped: a flag, then one number when the flag is set.
    for (int i = 0; complete && i < 2; ++i) {
        complete = reader.flag(custom) && (!custom || reader.number(ignored));
    }
    if (complete) {
        complete = reader.flag(custom);
    }
    if (complete && custom) {
        complete = reader.number(rateIndex);
        // Index 0 means an explicit numerator and denominator; 1 to 10 take the table; anything
        // larger is rejected.
        if (complete && rateIndex == 0) {
            complete = reader.number(rate.num) && reader.number(rate.den);
        } else if (complete && rateIndex < sizeof kDiracFrameRates / sizeof kDiracFrameRates[0]) {
            rate = kDiracFrameRates[rateIndex];
        } else if (complete) {
            VDN_LOG_WARNING(kModule, "Invalid frame rate in Dirac header!");
            return false;
        }
    }
    if (!complete) {
        VDN_LOG_WARNING(kModule, "Dirac header for stream #%u is too small!", description.id);
        return false;
    }
    setVideo(description, CODEC_DIRAC, width, height, rate.num, rate.den);
    // Dirac uses a fixed shift rather than one read from the header.
    stream.granuleShift = 22;
    return true;
}

bool parseVp8Header(OggStream&, StreamDescription& description, const ogg_packet& packet,
                    Allocator& allocator) {
    return parseVpxHeader(description, packet, CODEC_VP8, "VP80", "VP8", allocator);
}

bool parseVp9Header(OggStream&, StreamDescription& description, const ogg_packet& packet,
                    Allocator& allocator) {
    return parseVpxHeader(description, packet, CODEC_VP9, "VP90", "VP9", allocator);
}

// Audio granules count samples, so presentation and decoding index are both the granule itself;
// the keyframe output is not written.
int64_t sampleCountGranule(const OggStream&, int64_t granule, int64_t* dts, bool*) {
    if (dts != nullptr) {
        *dts = granule;
    }
    return granule;
}

int64_t theoraGranule(const OggStream& stream, int64_t granule, int64_t* dts, bool* keyframe) {
    const uint64_t g = static_cast<uint64_t>(granule);
    const uint32_t shift = stream.granuleShift;
    // The shift < 64 guards keep the shifts defined; the header gives at most 31.
    const uint64_t mask = shift < 64 ? (uint64_t{1} << shift) - 1 : ~uint64_t{0};
    const uint64_t keyframeIndex = shift < 64 ? g >> shift : 0;
    // Keyframe number plus frames since it, less frameOffset. With shift 6, granule (10<<6)|3 =
    // 643 gives 10 + 3 = 13, or 12 with frameOffset 1.
    const auto frame = static_cast<int64_t>(keyframeIndex + (g & mask) - stream.frameOffset);
    if (dts != nullptr) {
        *dts = frame;
    }
    // A frame is a keyframe when the count since the keyframe, the low bits, is 0.
    if (keyframe != nullptr) {
        *keyframe = (g & mask) == 0;
    }
    return frame;
}

int64_t diracGranule(const OggStream&, int64_t granule, int64_t* dts, bool* keyframe) {
    const uint64_t g = static_cast<uint64_t>(granule);
    // The Ogg Dirac mapping counts time in fields, two per frame.
    const auto decoding = static_cast<int64_t>(g >> 31);
    if (dts != nullptr) {
        *dts = decoding / 2;
    }
    if (keyframe != nullptr) {
        *keyframe = (g & 0x3FC00000) == 0 && (g & 0xFF) == 0;
    }
    // The delay in bits 9 to 21 is added in fields before halving. Decoding 200 with delay 4 gives
    // dts 100 and time (200 + 4) / 2 = 102.
    return (decoding + static_cast<int64_t>((g >> 9) & 0x1FFF)) / 2;
}

int64_t vpxGranule(const OggStream&, int64_t granule, int64_t* dts, bool* keyframe) {
    const uint64_t g = static_cast<uint64_t>(granule);
    // The upper half counts the frames up to the end of this one, as the
    // Ogg VP8 mapping and its muxers write it: the frame's own index is one
    // less.
    const uint64_t end = g >> 32;
    const auto time = static_cast<int64_t>(end > 0 ? end - 1 : 0);
    if (dts != nullptr) {
        *dts = time;
    }
    if (keyframe != nullptr) {
        *keyframe = (g & 0x3FFFFFF8) == 0;
    }
    return time;
}

int64_t diracKeyframeTime(const OggStream& stream, int64_t granule) {
    const uint64_t g = static_cast<uint64_t>(granule);
    // The distance in fields is split around the presentation delay.
    const auto distance = static_cast<int64_t>(((g >> 14) & 0xFF00) | (g & 0xFF));
    const int64_t time = diracGranule(stream, granule, nullptr, nullptr);
    // Clamped so that a distance larger than the time cannot give a negative time.
    return std::max<int64_t>(time - distance / 2, 0);
}

int64_t vpxKeyframeTime(const OggStream& stream, int64_t granule) {
    // Upper half 25 (frame 24) with distance 4 gives keyframe time 20; the result never drops
    // below 0.
    const auto distance = static_cast<int64_t>((static_cast<uint64_t>(granule) >> 3) & 0x7FFFFFF);
    return std::max<int64_t>(vpxGranule(stream, granule, nullptr, nullptr) - distance, 0);
}

bool isTheoraKeyframe(const uint8_t* data, uint32_t size) {
    // A clear top bit means a data packet rather than a header, and a clear next bit means an
    // intra frame; an empty packet is never a keyframe.
    return size != 0 && (data[0] & 0x80) == 0 && (data[0] & 0x40) == 0;
}

bool isVp8Keyframe(const uint8_t* data, uint32_t size) {
    // In the VP8 frame tag, bit 0 of the first byte is 0 for a key frame; an empty packet is never
    // a keyframe.
    return size != 0 && (data[0] & 1) == 0;
}

bool isVp9Keyframe(const uint8_t* data, uint32_t size) {
    // Uncompressed header, most significant bit first: frame marker 0b10,
    // two profile bits, a reserved bit in profile 3, show_existing_frame,
    // frame_type (0: key frame).
    if (size == 0 || (data[0] >> 6) != 2) {
        return false;
    }
    // The profile's low bit is bit 5 and its high bit is bit 4, so byte 0x80 is profile 0 and byte
    // 0xB0 is profile 3.
    const uint32_t profile = (data[0] >> 5 & 1) | (data[0] >> 4 & 1) << 1;
    // Profiles 0 to 2 put show_existing_frame at bit 3 and frame_type at bit 2; profile 3's
    // reserved bit moves both down by one. 0x80 is a keyframe, while 0x84 has frame_type set and
    // is not.
    const uint32_t bit = profile == 3 ? 2 : 3;
    return (data[0] >> bit & 1) == 0 && (data[0] >> (bit - 1) & 1) == 0;
}

} // namespace Veradin
