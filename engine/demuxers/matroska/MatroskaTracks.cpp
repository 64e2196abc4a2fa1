/*
 * Reads a Matroska Tracks element into two matched records: a table of MatroskaTrack that routes
 * blocks by track number, and the stream descriptions handed to the rest of the engine. Callbacks
 * gather each TrackEntry's children into an Entry, reading the codec private data once the CodecID
 * is known. The entry is then judged: unplayable tracks stay in the table as unknown so their
 * blocks are skipped, and playable ones also gain a description. After the whole element, tracks
 * with 64-bit UIDs get stream ids, and on failure everything this call added is rolled back. The
 * remaining methods search the table by track number or stream id.
 */
#include "demuxers/matroska/MatroskaTracks.h"

#include <cstdio>
#include <cstring>
#include <numeric>

#include "demuxers/XiphLacing.h"
#include "demuxers/matroska/MatroskaIds.h"
#include "logging/Log.h"

namespace Veradin {

namespace {

using namespace MatroskaId;

constexpr const char* kModule = "Matroska demuxer";

// Capacity of the CodecID text, NUL included, as given to readText.
constexpr uint32_t kTextCapacity = 128;

struct CodecName {
    const char* id;
    CodecId codec;
};

// CodecIDs the engine plays, each matched whole and case-sensitively with strcmp.
constexpr CodecName kCodecs[] = {
    {"A_SPEEX", CODEC_SPEEX},   {"A_VORBIS", CODEC_VORBIS},
    {"A_OPUS", CODEC_OPUS},     {"A_PCM/FLOAT/IEEE", CODEC_PCM},
    {"V_THEORA", CODEC_THEORA}, {"V_DIRAC", CODEC_DIRAC},
    {"V_VP8", CODEC_VP8},       {"V_VP9", CODEC_VP9},
};

// Codecs the engine does not play, by the start of their CodecID, named
// for the user; the first match wins.
struct ForeignCodec {
    const char* prefix;
    const char* name;
};

// Because entries match by prefix, a specific entry must come before any shorter one that also
// matches it, as V_MPEG4/ISO/AVC does before V_MPEG4/.
constexpr ForeignCodec kForeignCodecs[] = {
    {"A_FLAC", "FLAC"},
    {"A_MPEG/L3", "MP3"},
    {"A_MPEG/L2", "MP2"},
    {"A_MPEG/L1", "MP1"},
    {"A_AAC", "AAC"},
    {"A_AC3", "AC-3"},
    {"A_EAC3", "E-AC-3"},
    {"A_DTS", "DTS"},
    {"A_TRUEHD", "TrueHD"},
    {"A_ALAC", "ALAC"},
    {"A_WAVPACK4", "WavPack"},
    {"A_TTA1", "TTA"},
    {"A_PCM/INT/LIT", "PCM (int)"},
    {"A_PCM/INT/BIG", "PCM (int, BE)"},
    {"A_MS/ACM", "ACM"},
    {"A_REAL/", "RealAudio"},
    {"V_MPEG4/ISO/AVC", "H.264"},
    {"V_MPEGH/ISO/HEVC", "HEVC"},
    {"V_MPEGI/ISO/VVC", "H.266"},
    {"V_AV1", "AV1"},
    {"V_MPEG4/", "MPEG-4"},
    {"V_MPEG1", "MPEG-1"},
    {"V_MPEG2", "MPEG-2"},
    {"V_MS/VFW/FOURCC", "VfW"},
    {"V_MJPEG", "MJPEG"},
    {"V_PRORES", "ProRes"},
    {"V_FFV1", "FFV1"},
    {"V_UNCOMPRESSED", "RAW"},
    {"V_REAL/", "RealVideo"},
    {"V_QUICKTIME", "QuickTime"},
};

// Frame rates known by their value x 1000, rounded; the first match wins.
struct KnownRate {
    uint64_t key;
    uint32_t num;
    uint32_t den;
};

constexpr KnownRate kKnownRates[] = {
    {25000, 25, 1},       {24000, 24, 1},       {50000, 50, 1},     {23976, 24000, 1001},
    {29970, 30000, 1001}, {59940, 60000, 1001}, {119880, 2997, 25},
};

// A sampling rate must be a whole positive number of Hz that stays positive
// as the denominator of a Rational time base.
constexpr double kMinSamplingFrequency = 1.0;
// 2^31 itself is excluded because the rate is cast to int32_t in the audio time base {1, rate}.
constexpr double kMaxSamplingFrequency = 2147483648.0;
// Frame rates x 1000 beyond this do not convert to an integer.
constexpr double kMaxFrameRateKey = 9.0e18;

const KnownRate* knownRate(uint64_t key) {
    for (const KnownRate& rate : kKnownRates) {
        if (rate.key == key) {
            return &rate;
        }
    }
    return nullptr;
}

// Frame rate of a video track: numerator into `rate`, denominator into
// `channels`.
void deriveFrameRate(StreamDescription& description, uint64_t defaultDuration, double frameRate) {
    // Stays 1 / 1 when neither source gives a usable rate.
    uint64_t num = 1;
    uint64_t den = 1;
    if (defaultDuration > 0) {
        // DefaultDuration is nanoseconds per frame, so 1e12 / duration is the rate x 1000.
        // Example: 41708333 ns gives 23976.0, so the key is 23976 and the rate 24000 / 1001;
        // 40000000 ns gives the key 25000 and the rate 25 / 1.
        const auto key = static_cast<uint64_t>(1e12 / static_cast<double>(defaultDuration) + 0.5);
        if (const KnownRate* known = knownRate(key)) {
            num = known->num;
            den = known->den;
        } else {
            // Otherwise the rate is 1e9 / duration in lowest terms. Example: 10000000 ns has g =
            // 10000000, giving 100 / 1. A denominator too large for 32 bits leaves 1 / 1.
            const uint64_t g = std::gcd(1000000000, defaultDuration);
            if (defaultDuration / g < 4294967295u) {
                num = 1000000000 / g;
                den = defaultDuration / g;
            }
        }
    } else if (frameRate > 0 && frameRate * 1000 < kMaxFrameRateKey) {
        const auto key = static_cast<uint64_t>(frameRate * 1000 + 0.5);
        if (const KnownRate* known = knownRate(key)) {
            num = known->num;
            den = known->den;
        } else {
            // A rate below one frame per thousand seconds has no numerator,
            // and one beyond 32 bits no place in the description: 1 / 1.
            const auto a = static_cast<uint64_t>(frameRate * 1000);
            // a is truncated, not rounded as the key is. Example: FrameRate 12.5 is not in the
            // table, and it gives a = 12500 and g = 500, so 25 / 2.
            const uint64_t g = a == 0 ? 1 : std::gcd(a, 1000);
            if (a != 0 && a / g <= UINT32_MAX) {
                num = a / g;
                den = 1000 / g;
            }
        }
    }
    // Video descriptions reuse rate and channels to hold the frame rate's numerator and
    // denominator, and the logging and framePeriod read them that way.
    description.rate = static_cast<uint32_t>(num);
    description.channels = static_cast<uint32_t>(den);
}

} // namespace

// Length of one frame (channels / rate seconds) in timeBase units, clamped to 1..UINT32_MAX so it
// can serve as durationUnits. Example: 25 / 1 fps in a {1, 1000} time base gives 40.
uint32_t framePeriod(const StreamDescription& description, Rational timeBase) {
    const int64_t period = rescale(1,
                                   Rational{static_cast<int32_t>(description.channels),
                                            static_cast<int32_t>(description.rate)},
                                   timeBase);
    return period < 1 ? 1 : period > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(period);
}

namespace {

// Everything one TrackEntry says, gathered before it is judged.
struct Entry {
    EbmlReader* reader;
    Allocator* allocator;
    Refusal* refusal;
    StreamDescription description;
    char codecText[kTextCapacity];
    uint32_t bitDepth;
    bool encrypted;
    bool compressed;
    uint32_t number;
    uint64_t uid;
    uint64_t type;
    bool codecSeen;
    // Where the codec private data starts in the stream when it came before CodecID;
    // readTrackEntry sets -1 for none.
    int64_t privatePosition;
    uint64_t privateSize;
    uint64_t defaultDuration;
    double frameRate;
    bool audioSeen;
    // Set only when the Video element gave both a nonzero width and a nonzero height.
    bool videoValid;
};

// Frees whatever headers the entry's description holds. readTrackEntry calls it on every path that
// does not push the description.
void releaseHeaders(Entry& entry) {
    entry.description.release(*entry.allocator, false);
}

uint8_t* copyPacket(Allocator& allocator, const uint8_t* data, uint64_t size) {
    // A zero-size packet still gets a one-byte allocation, so a null result always means failure.
    auto* copy = static_cast<uint8_t*>(allocator.allocate(size == 0 ? 1 : size, 16));
    if (copy != nullptr && size != 0) {
        std::memcpy(copy, data, size);
    }
    return copy;
}

// Splits Xiph-laced codec private data (2 or 3 packets, the last not
// empty) into the headers.
bool splitXiph(Entry& entry, const uint8_t* data, uint64_t size) {
    const uint8_t* packets[kMaxLacedPackets];
    uint64_t sizes[kMaxLacedPackets];
    uint32_t count = 0;
    // A failure partway leaves the packets copied so far in the headers; releaseHeaders frees them
    // when the entry is dropped.
    if (!xiphUnlace(data, size, packets, sizes, count) || count < 2 || sizes[count - 1] == 0) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* copy = copyPacket(*entry.allocator, packets[i], sizes[i]);
        if (copy == nullptr) {
            return false;
        }
        entry.description.headers[i] = copy;
        entry.description.headerSizes[i] = static_cast<uint32_t>(sizes[i]);
    }
    return true;
}

// Reads `size` bytes of codec private data at the reader's position into
// the headers of the entry's (known) codec.
bool readPrivate(Entry& entry, uint64_t size) {
    InputStream* input = entry.reader->input();
    const int64_t position = input->tell();
    // Header sizes are 32-bit.
    if (position < 0 || size > UINT32_MAX) {
        return false;
    }
    // Drops headers from an earlier CodecPrivate, so a repeated element replaces them instead of
    // leaking them.
    releaseHeaders(entry);
    auto* data = static_cast<uint8_t*>(entry.allocator->allocate(size == 0 ? 1 : size, 16));
    if (data == nullptr) {
        return false;
    }
    if (input->read(data, size) != static_cast<int64_t>(size)) {
        entry.allocator->deallocate(data);
        return false;
    }
    const CodecId codec = entry.description.codec;
    // Vorbis and Theora keep their headers as separate packets, and the laced buffer is freed
    // whether or not the split succeeds. Every other known codec keeps the whole data as one
    // header.
    if (codec == CODEC_VORBIS || codec == CODEC_THEORA) {
        const bool split = splitXiph(entry, data, size);
        entry.allocator->deallocate(data);
        if (!split) {
            entry.refusal->note(Refusal::DAMAGED_HEADER, codecDisplayName(codec));
        }
        return split;
    }
    entry.description.headers[0] = data;
    entry.description.headerSizes[0] = static_cast<uint32_t>(size);
    return true;
}

bool readNumber(EbmlReader& reader, uint64_t size, void* context) {
    auto& entry = *static_cast<Entry*>(context);
    return reader.readUnsigned32(size, entry.number);
}

bool readUid(EbmlReader& reader, uint64_t size, void* context) {
    auto& entry = *static_cast<Entry*>(context);
    return reader.readUnsigned(size, entry.uid);
}

bool readType(EbmlReader& reader, uint64_t size, void* context) {
    auto& entry = *static_cast<Entry*>(context);
    return reader.readUnsigned(size, entry.type);
}

bool readCodecId(EbmlReader& reader, uint64_t size, void* context) {
    auto& entry = *static_cast<Entry*>(context);
    char* text = entry.codecText;
    if (!reader.readText(size, text, kTextCapacity)) {
        return false;
    }
    entry.codecSeen = true;
    // Reset before matching, so a later CodecID replaces the codec set by an earlier one.
    entry.description.codec = CODEC_UNKNOWN;
    for (const CodecName& name : kCodecs) {
        if (std::strcmp(text, name.id) == 0) {
            entry.description.codec = name.codec;
        }
    }
    return true;
}

bool readCodecPrivate(EbmlReader& reader, uint64_t size, void* context) {
    auto& entry = *static_cast<Entry*>(context);
    // Once CodecID has been seen, the codec decides at once what to do with the data. Before that,
    // the position is remembered and readEntryChildren reads the data after all children are
    // parsed; a second early CodecPrivate overwrites the first position.
    if (entry.codecSeen) {
        // Data of an unknown codec is never used.
        return entry.description.codec == CODEC_UNKNOWN ? reader.input()->skip(size)
                                                        : readPrivate(entry, size);
    }
    entry.privatePosition = reader.input()->tell();
    entry.privateSize = size;
    return entry.privatePosition >= 0 && reader.input()->skip(size);
}

bool readDefaultDuration(EbmlReader& reader, uint64_t size, void* context) {
    auto& entry = *static_cast<Entry*>(context);
    return reader.readUnsigned(size, entry.defaultDuration);
}

bool readFrameRate(EbmlReader& reader, uint64_t size, void* context) {
    auto& entry = *static_cast<Entry*>(context);
    return reader.readFloat(size, entry.frameRate);
}

bool readWidth(EbmlReader& reader, uint64_t size, void* context) {
    auto& entry = *static_cast<Entry*>(context);
    return reader.readUnsigned16(size, entry.description.width);
}

bool readHeight(EbmlReader& reader, uint64_t size, void* context) {
    auto& entry = *static_cast<Entry*>(context);
    return reader.readUnsigned16(size, entry.description.height);
}

bool readVideo(EbmlReader& reader, uint64_t size, void* context) {
    auto& entry = *static_cast<Entry*>(context);
    const EbmlReader::Child children[] = {
        {kPixelWidth, readWidth, &entry},
        {kPixelHeight, readHeight, &entry},
        {0, nullptr, nullptr},
    };
    if (!reader.parseChildren(children, size)) {
        return false;
    }
    // When width or height is zero, videoValid stays false, and readTrackEntry then fails the
    // whole Tracks read for a video track.
    entry.videoValid = entry.description.width != 0 && entry.description.height != 0;
    return true;
}

bool readSamplingFrequency(EbmlReader& reader, uint64_t size, void* context) {
    auto& entry = *static_cast<Entry*>(context);
    double frequency;
    // !(frequency > 0) also rejects NaN, which fails every comparison. Any rejected value makes
    // this callback fail.
    if (!reader.readFloat(size, frequency) || !(frequency > 0) ||
        frequency < kMinSamplingFrequency || frequency >= kMaxSamplingFrequency) {
        return false;
    }
    // The cast drops fractional hertz: 44100.7 becomes 44100.
    entry.description.rate = static_cast<uint32_t>(frequency);
    return true;
}

bool readChannels(EbmlReader& reader, uint64_t size, void* context) {
    auto& entry = *static_cast<Entry*>(context);
    return reader.readUnsigned32(size, entry.description.channels);
}

bool readBitDepth(EbmlReader& reader, uint64_t size, void* context) {
    auto& entry = *static_cast<Entry*>(context);
    // BitDepth is checked only for float PCM, and only when CodecID came before the Audio element;
    // in every other case it is skipped unread.
    if (entry.description.codec != CODEC_PCM) {
        return reader.input()->skip(size);
    }
    if (!reader.readUnsigned32(size, entry.bitDepth)) {
        return false;
    }
    // 32 is the only depth accepted. Any other depth is noted as an unsupported codec, and the
    // callback returns false instead of leaving the track to be kept as unknown.
    if (entry.bitDepth != 32) {
        VDN_LOG_ERROR(kModule, "Unsupported bit depth for PCM codec.");
        char name[32];
        std::snprintf(name, sizeof name, "PCM (%u bit)", entry.bitDepth);
        entry.refusal->note(Refusal::UNSUPPORTED_CODEC, name);
        return false;
    }
    return true;
}

// context points straight at the Entry flag to set. Only the element's presence counts; its
// content is never examined.
bool readEncodingKind(EbmlReader& reader, uint64_t size, void* context) {
    *static_cast<bool*>(context) = true;
    return reader.input()->skip(size);
}

bool readContentEncoding(EbmlReader& reader, uint64_t size, void* context) {
    auto& entry = *static_cast<Entry*>(context);
    const EbmlReader::Child children[] = {
        {kContentEncryption, readEncodingKind, &entry.encrypted},
        {kContentCompression, readEncodingKind, &entry.compressed},
        {0, nullptr, nullptr},
    };
    return reader.parseChildren(children, size);
}

bool readContentEncodings(EbmlReader& reader, uint64_t size, void* context) {
    const EbmlReader::Child children[] = {
        {kContentEncoding, readContentEncoding, context},
        {0, nullptr, nullptr},
    };
    return reader.parseChildren(children, size);
}

bool readAudio(EbmlReader& reader, uint64_t size, void* context) {
    auto& entry = *static_cast<Entry*>(context);
    // Defaults used when the Audio element omits SamplingFrequency or Channels.
    entry.description.rate = 8000;
    entry.description.channels = 1;
    const EbmlReader::Child children[] = {
        {kSamplingFrequency, readSamplingFrequency, &entry},
        {kChannels, readChannels, &entry},
        {kBitDepth, readBitDepth, &entry},
        {0, nullptr, nullptr},
    };
    // audioSeen records whether the Audio element parsed, which readTrackEntry requires of an
    // audio track.
    entry.audioSeen = reader.parseChildren(children, size);
    return entry.audioSeen;
}

// Reads the children of one TrackEntry and the codec private data that
// came before the CodecID.
bool readEntryChildren(Entry& entry, uint64_t size) {
    const EbmlReader::Child children[] = {
        {kTrackNumber, readNumber, &entry},
        {kTrackUid, readUid, &entry},
        {kTrackType, readType, &entry},
        {kCodecId, readCodecId, &entry},
        {kCodecPrivate, readCodecPrivate, &entry},
        {kDefaultDuration, readDefaultDuration, &entry},
        {kFrameRate, readFrameRate, &entry},
        {kVideo, readVideo, &entry},
        {kAudio, readAudio, &entry},
        {kContentEncodings, readContentEncodings, &entry},
        {0, nullptr, nullptr},
    };
    if (!entry.reader->parseChildren(children, size)) {
        return false;
    }
    // When no data was deferred, or the codec is unknown, nothing more is read.
    if (entry.privatePosition < 0 || entry.description.codec == CODEC_UNKNOWN) {
        return true;
    }
    InputStream* input = entry.reader->input();
    // The position after the TrackEntry is restored once the deferred data has been read, so
    // parsing continues at the next sibling.
    const int64_t end = input->tell();
    return end >= 0 && input->seek(static_cast<uint64_t>(entry.privatePosition)) &&
           readPrivate(entry, entry.privateSize) && input->seek(static_cast<uint64_t>(end));
}

// Why a track of a known media type cannot be played, noted and logged;
// false when it can.
bool refuseTrack(Entry& entry) {
    const StreamDescription& description = entry.description;
    // Only audio and video tracks reach this function, so anything that is not audio is video
    // here.
    const char* kind = description.mediaType == MEDIA_AUDIO ? "audio" : "video";
    char name[64];
    if (description.codec == CODEC_UNKNOWN) {
        // The raw CodecID is the fallback name, replaced by the first foreign prefix that matches;
        // name holds at most 63 characters.
        std::snprintf(name, sizeof name, "%s", entry.codecText);
        for (const ForeignCodec& foreign : kForeignCodecs) {
            if (std::strncmp(entry.codecText, foreign.prefix, std::strlen(foreign.prefix)) == 0) {
                std::snprintf(name, sizeof name, "%s", foreign.name);
                break;
            }
        }
        VDN_LOG_WARNING(kModule, "Track %u (%s) is coded in %s, which the engine does not play.",
                        entry.number, kind, name);
        entry.refusal->note(Refusal::UNSUPPORTED_CODEC, name);
        return true;
    }
    const char* codec = codecDisplayName(description.codec);
    // The checks run in order, so a track that is both encrypted and compressed is reported as
    // encrypted.
    if (entry.encrypted) {
        VDN_LOG_WARNING(kModule, "Track %u (%s %s) is encrypted; the engine cannot play it.",
                        entry.number, codec, kind);
        entry.refusal->note(Refusal::ENCRYPTED, codec);
        return true;
    }
    if (entry.compressed) {
        std::snprintf(name, sizeof name, "%s (compressed)", codec);
        VDN_LOG_WARNING(kModule, "Track %u (%s) is stored as %s, which the engine does not read.",
                        entry.number, kind, name);
        entry.refusal->note(Refusal::UNSUPPORTED_CODEC, name);
        return true;
    }
    // An Opus track is decoded from its OpusHead; without one it cannot be.
    if (description.codec == CODEC_OPUS &&
        (description.headers[0] == nullptr || description.headerSizes[0] < 19 ||
         std::memcmp(description.headers[0], "OpusHead", 8) != 0)) {
        VDN_LOG_WARNING(kModule, "Track %u (Opus audio) has no valid Opus header.", entry.number);
        entry.refusal->note(Refusal::DAMAGED_HEADER, codec);
        return true;
    }
    return false;
}

struct TracksContext {
    // The timecode unit as a time base; {0, 0} where it does not fit one.
    Rational blockTimeBase;
    Allocator* allocator;
    Refusal* refusal;
    GrowableArray<MatroskaTrack>* table;
    StreamDescriptions* descriptions;
};

bool readTrackEntry(EbmlReader& reader, uint64_t size, void* context) {
    auto& tracks = *static_cast<TracksContext*>(context);
    Entry entry;
    // Zeroing makes every flag false, every count 0 and leaves the description without headers, so
    // absent elements read as zero.
    std::memset(&entry, 0, sizeof entry);
    entry.reader = &reader;
    entry.allocator = tracks.allocator;
    entry.refusal = tracks.refusal;
    entry.privatePosition = -1;
    StreamDescription& description = entry.description;
    // A missing or zero TrackNumber fails the whole Tracks read.
    if (!readEntryChildren(entry, size) || entry.number == 0) {
        releaseHeaders(entry);
        return false;
    }
    MatroskaTrack track;
    // A zeroed track has known and enabled both false; pushed as is, it makes blocks of its number
    // be skipped.
    std::memset(&track, 0, sizeof track);
    track.number = entry.number;
    // TrackType 1 is video and 2 is audio; any other value makes the media type unknown.
    description.mediaType = entry.type == 1   ? MEDIA_VIDEO
                            : entry.type == 2 ? MEDIA_AUDIO
                                              : MEDIA_UNKNOWN;
    // A codec of the other media type would reach a decoder of the wrong
    // kind; such a track is skipped like an unknown one, as are subtitles
    // and tracks the engine cannot play.
    if (description.mediaType == MEDIA_UNKNOWN ||
        (description.codec != CODEC_UNKNOWN &&
         codecMediaType(description.codec) != description.mediaType) ||
        refuseTrack(entry)) {
        releaseHeaders(entry);
        return tracks.table->push(track);
    }
    // Once past the refusal checks, an audio track without a readable Audio element, or a video
    // track without both dimensions, fails the whole read instead of being skipped.
    if (description.mediaType == MEDIA_AUDIO ? !entry.audioSeen : !entry.videoValid) {
        releaseHeaders(entry);
        return false;
    }
    if (description.codec == CODEC_OPUS) {
        // Opus always decodes at 48 kHz; the track's rate (a browser writes
        // its device's) tells only what the encoder was given.
        description.rate = 48000;
    }
    if (description.mediaType == MEDIA_VIDEO) {
        deriveFrameRate(description, entry.defaultDuration, entry.frameRate);
        // Such a track keeps the 1 / 1 rate from deriveFrameRate until the rate is estimated from
        // its block times.
        track.rateFromBlocks = entry.defaultDuration == 0 && !(entry.frameRate > 0);
    }
    if (!setUpDurationCalculator(track.duration, description)) {
        releaseHeaders(entry);
        return false;
    }
    // A UID beyond 32 bits gets its stream id once every track is known.
    description.id = entry.uid <= UINT32_MAX ? static_cast<uint32_t>(entry.uid) : 0;
    track.uid = entry.uid;
    track.streamId = description.id;
    track.lastPts = MatroskaTrack::kNoPts;
    track.durationUnits = 1;
    track.known = true;
    track.audio = description.mediaType == MEDIA_AUDIO;
    // Audio ticks in samples. Other video ticks in frames, as {den, num} of the derived rate:
    // 24000 / 1001 fps gives {1001, 24000}.
    if (track.audio) {
        track.timeBase = Rational{1, static_cast<int32_t>(description.rate)};
    } else if (entry.defaultDuration == 0 && tracks.blockTimeBase.den != 0 &&
               (description.codec == CODEC_VP8 || description.codec == CODEC_VP9)) {
        // Without a frame duration the pictures keep their blocks' times;
        // only the VPX adapters stamp pictures with their packets' times.
        track.timeBase = tracks.blockTimeBase;
        // Each frame then lasts durationUnits block ticks, for example 40 for 25 fps with a {1,
        // 1000} block time base.
        track.durationUnits = framePeriod(description, track.timeBase);
        description.timeBase = TimeBase{static_cast<uint32_t>(tracks.blockTimeBase.num),
                                        static_cast<uint32_t>(tracks.blockTimeBase.den)};
    } else {
        track.timeBase = Rational{static_cast<int32_t>(description.channels),
                                  static_cast<int32_t>(description.rate)};
    }
    // The track is pushed first. If pushing the description fails, the track is popped so that
    // known tracks and descriptions stay matched one to one, which assignStreamIds relies on.
    if (!tracks.table->push(track)) {
        releaseHeaders(entry);
        return false;
    }
    if (!tracks.descriptions->push(description)) {
        tracks.table->pop();
        releaseHeaders(entry);
        return false;
    }
    return true;
}

} // namespace

MatroskaTracks::MatroskaTracks(Allocator* allocator) : allocator_(allocator), tracks_(allocator) {}

bool MatroskaTracks::read(EbmlReader& reader, StreamDescriptions& descriptions, uint64_t segmentEnd,
                          uint64_t timecodeScale, Refusal& refusal) {
    // Counts taken before the call, so a failure can cut both arrays back to them.
    const uint32_t trackBase = tracks_.count();
    const uint32_t descriptionBase = descriptions.count();
    uint32_t id;
    uint64_t size;
    // TimecodeScale is nanoseconds per timecode unit, so the block time base is scale / 1e9 in
    // lowest terms. Example: 1000000 gives g = 1000000 and {1, 1000}.
    const uint64_t g = std::gcd(timecodeScale, 1000000000);
    const Rational blockTimeBase = timecodeScale / g <= INT32_MAX
                                       ? Rational{static_cast<int32_t>(timecodeScale / g),
                                                  static_cast<int32_t>(1000000000 / g)}
                                       : Rational{0, 0};
    TracksContext context{blockTimeBase, allocator_, &refusal, &tracks_, &descriptions};
    const EbmlReader::Child children[] = {
        {kTrackEntry, readTrackEntry, &context},
        {0, nullptr, nullptr},
    };
    if (reader.readElementHeader(segmentEnd, id, size) && id == kTracks &&
        reader.parseChildren(children, size)) {
        // Ids for 64-bit UIDs are chosen only after every 32-bit id is in the table, so the choice
        // can avoid all of them.
        assignStreamIds(trackBase, descriptions, descriptionBase);
        return true;
    }
    // The failing entry has already freed its own headers; the descriptions pushed earlier in this
    // call are released here.
    if (descriptions.count() > descriptionBase) {
        releaseDescriptions(&descriptions[descriptionBase], descriptions.count() - descriptionBase,
                            *allocator_, true);
        descriptions.resize(descriptionBase);
    }
    tracks_.resize(trackBase);
    return false;
}

// Searches the whole table, including tracks from earlier reads, and ignores unknown tracks, whose
// streamId is 0.
bool MatroskaTracks::streamIdUsed(uint32_t streamId) const {
    for (uint32_t i = 0; i < tracks_.count(); ++i) {
        if (tracks_[i].known && tracks_[i].streamId == streamId) {
            return true;
        }
    }
    return false;
}

void MatroskaTracks::assignStreamIds(uint32_t trackBase, StreamDescriptions& descriptions,
                                     uint32_t descriptionBase) {
    // The known tracks from trackBase on match the descriptions from
    // descriptionBase on, in order.
    uint32_t next = descriptionBase;
    for (uint32_t i = trackBase; i < tracks_.count(); ++i) {
        MatroskaTrack& track = tracks_[i];
        if (!track.known) {
            continue;
        }
        StreamDescription& description = descriptions[next++];
        // Example: track number 3 with a 64-bit UID gets id 3, or 4 if another known track already
        // uses 3, and so on. 0 is never chosen.
        if (track.uid > UINT32_MAX) {
            // The track number where no other track uses it as its id.
            uint32_t id = track.number;
            while (id == 0 || streamIdUsed(id)) {
                ++id;
            }
            track.streamId = description.id = id;
        }
        // description.id is final at this point, so the logs show the id the engine will use.
        if (description.mediaType == MEDIA_AUDIO) {
            VDN_LOG_DEBUG(
                kModule,
                "Track #%u contains audio data (codec: %s, sampling rate: %u, channels: %u)",
                description.id, codecDisplayName(description.codec), description.rate,
                description.channels);
        } else {
            VDN_LOG_DEBUG(kModule, "Track #%u contains video data (codec: %s, FPS: %g, size %ux%u)",
                          description.id, codecDisplayName(description.codec),
                          static_cast<double>(description.rate) / description.channels,
                          description.width, description.height);
        }
    }
}

uint64_t MatroskaTracks::uid(uint32_t streamId) const {
    for (uint32_t i = 0; i < tracks_.count(); ++i) {
        if (tracks_[i].known && tracks_[i].streamId == streamId) {
            return tracks_[i].uid;
        }
    }
    // A stream id with no known track is returned as its own UID, so tags aimed at that value
    // still reach it.
    return streamId;
}

MatroskaTrack* MatroskaTracks::known(uint32_t number) {
    for (uint32_t i = 0; i < tracks_.count(); ++i) {
        MatroskaTrack& track = tracks_[i];
        // Only the first track with this number counts. If that track is unknown, null is returned
        // even when a later track shares the number.
        if (track.number == number) {
            return track.known ? &track : nullptr;
        }
    }
    return nullptr;
}

MatroskaTrack* MatroskaTracks::find(uint32_t number) {
    for (uint32_t i = 0; i < tracks_.count(); ++i) {
        MatroskaTrack& track = tracks_[i];
        if (track.number == number) {
            // find also requires the stream to be enabled; tracks start disabled until
            // setStreamEnabled turns them on.
            return track.known && track.enabled ? &track : nullptr;
        }
    }
    return nullptr;
}

void MatroskaTracks::setStreamEnabled(uint32_t streamId, bool enabled) {
    for (uint32_t i = 0; i < tracks_.count(); ++i) {
        // Only the first known track with this id is changed.
        if (tracks_[i].known && tracks_[i].streamId == streamId) {
            tracks_[i].enabled = enabled;
            return;
        }
    }
}

void MatroskaTracks::resetDurations() {
    for (uint32_t i = 0; i < tracks_.count(); ++i) {
        if (tracks_[i].known) {
            // lastPts goes back to kNoPts so that the next packet is not timed from a lace
            // delivered before the reset.
            resetDurationCalculator(tracks_[i].duration);
            tracks_[i].lastPts = MatroskaTrack::kNoPts;
        }
    }
}

} // namespace Veradin
