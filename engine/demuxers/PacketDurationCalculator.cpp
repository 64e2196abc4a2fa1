/*
 * Computes how long each compressed packet lasts, in its stream's time base, by rules per codec.
 * setUpDurationCalculator zeroes the state, chooses the function for the codec and, for Vorbis and
 * Speex, reads the values it needs from the codec headers; packetDuration then calls that
 * function. The Vorbis function carries the previous packet's block size from call to call, so the
 * result depends on packet order, and resetDurationCalculator restores its starting value.
 */
#include "demuxers/PacketDurationCalculator.h"

#include <cstring>

#include "demuxers/SpeexHeader.h"

namespace Veradin {

namespace {

uint32_t oneFrame(PacketDurationCalculator&, const uint8_t*, uint32_t) {
    return 1;
}

uint32_t speexDuration(PacketDurationCalculator& state, const uint8_t*, uint32_t) {
    return state.samplesPerPacket;
}

uint32_t pcmDuration(PacketDurationCalculator& state, const uint8_t*, uint32_t size) {
    // For example, 2 channels and 8192 bytes give 8192 / 8 = 1024.
    return size / (4 * state.channels);
}

uint32_t opusDuration(PacketDurationCalculator&, const uint8_t* data, uint32_t size) {
    if (size == 0) {
        return 0;
    }
    // In the Opus TOC byte the upper five bits choose the configuration: 0–11 SILK frames of 10–60
    // ms, 12–15 hybrid of 10 or 20 ms, 16–31 CELT of 2.5–20 ms, counted here in 48 kHz samples.
    const uint32_t config = data[0] >> 3;
    uint32_t frameSize;
    if (config < 12) {
        static constexpr uint32_t kSilk[] = {480, 960, 1920, 2880};
        frameSize = kSilk[config & 3];
    } else if (config < 16) {
        frameSize = (config & 1) != 0 ? 960 : 480;
    } else {
        static constexpr uint32_t kCelt[] = {120, 240, 480, 960};
        frameSize = kCelt[config & 3];
    }
    uint32_t frames;
    // Frame count code: 0 is one frame, 1 and 2 are two frames, 3 takes a count from the next
    // byte's low six bits.
    switch (data[0] & 3) {
    case 0:
        frames = 1;
        break;
    case 1:
    case 2:
        frames = 2;
        break;
    default:
        frames = size > 1 ? data[1] & 0x3F : 0;
        break;
    }
    const uint32_t duration = frameSize * frames;
    // Above 5760 samples (120 ms) the packet is invalid. Example: configuration 19 with code 3 and
    // a count of 6 gives 960 × 6 = 5760; a count of 7 gives 0.
    return duration > 5760 ? 0 : duration;
}

uint32_t vorbisDuration(PacketDurationCalculator& state, const uint8_t* data, uint32_t size) {
    // A set low bit marks a Vorbis header packet, which carries no audio.
    if (size == 0 || (data[0] & 1) != 0) {
        return 0;
    }
    const uint32_t mode = (data[0] >> 1) & ((1u << state.modeBits) - 1);
    if (mode >= state.modeCount) {
        return 0;
    }
    const uint32_t current =
        (state.longModes >> mode & 1) != 0 ? state.longBlock : state.shortBlock;
    // Each packet yields a quarter of the previous and the current block sizes; with blocks of 256
    // and 2048, a long block after a short one gives 576.
    const uint32_t duration = (state.previousBlock + current) / 4;
    state.previousBlock = current;
    return duration;
}

// `count` bits starting at bit `position`, least significant bit first as
// Vorbis packs them; the caller keeps the range inside the packet.
uint64_t bitsAt(const uint8_t* data, uint64_t position, uint32_t count) {
    uint64_t value = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t bit = position + i;
        value |= static_cast<uint64_t>(data[bit >> 3] >> (bit & 7) & 1) << i;
    }
    return value;
}

// Bits needed to hold v: ilog(0) = 0 and ilog(3) = 2, so four modes take two bits.
uint32_t ilog(uint32_t v) {
    uint32_t bits = 0;
    while (v != 0) {
        ++bits;
        v >>= 1;
    }
    return bits;
}

// Finds the mode table at the end of the setup header: modes of 41 bits
// (block flag, window type, transform type, mapping) after a 6-bit count,
// followed by the framing bit. Both types are always zero, which marks the
// modes when scanning backwards from the framing bit.
bool setUpVorbis(PacketDurationCalculator& calculator, const StreamDescription& description) {
    const uint8_t* identification = description.headers[0];
    const uint8_t* setup = description.headers[2];
    if (identification == nullptr || description.headerSizes[0] <= 28 || setup == nullptr ||
        description.headerSizes[2] <= 7 || setup[0] != 5 ||
        std::memcmp(setup + 1, "vorbis", 6) != 0) {
        return false;
    }
    // Byte 28 of the identification header holds the two block-size exponents, the short one in
    // the low nibble.
    calculator.longBlock = 1u << (identification[28] >> 4);
    calculator.shortBlock = 1u << (identification[28] & 0x0F);

    // Trailing zero bytes are skipped; the highest set bit of the last nonzero byte is the framing
    // bit.
    int64_t last = description.headerSizes[2] - 1;
    while (last >= 7 && setup[last] == 0) {
        --last;
    }
    if (last < 7) {
        return false;
    }
    uint32_t highest = 7;
    while ((setup[last] >> highest & 1) == 0) {
        --highest;
    }
    const int64_t framingBit = last * 8 + highest;
    // The modes cannot reach into the packet type and "vorbis".
    const int64_t lowest = 7 * 8;

    uint32_t found = 0;
    int64_t start = framingBit;
    // Counts, backwards from the framing bit, every 41-bit slot whose two 16-bit type fields are
    // zero.
    while (start - 41 >= lowest && bitsAt(setup, start - 41 + 1, 32) == 0) {
        start -= 41;
        ++found;
    }
    uint32_t count = 0;
    int64_t first = 0;
    // The scan can count up to two zero-looking slots before the real modes, so up to three
    // candidates are tried, each checked against the 6-bit field before it, which stores the count
    // minus one; for example, 3 found with a field of 1 accepts 2 modes starting one slot later.
    for (uint32_t skipped = 0; skipped < 3 && skipped < found; ++skipped) {
        const uint32_t candidate = found - skipped;
        const int64_t candidateStart = start + 41 * static_cast<int64_t>(skipped);
        if (candidateStart - 6 >= lowest && bitsAt(setup, candidateStart - 6, 6) + 1 == candidate) {
            count = candidate;
            first = candidateStart;
            break;
        }
    }
    if (count < 1 || count > 63) {
        return false;
    }
    calculator.longModes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Bit i of longModes is mode i's block flag, the first bit of its slot.
        calculator.longModes |= bitsAt(setup, first + 41 * static_cast<int64_t>(i), 1) << i;
    }
    calculator.modeCount = count;
    calculator.modeBits = ilog(count - 1);
    // The first packet is counted as following a short block.
    calculator.previousBlock = calculator.shortBlock;
    calculator.function = vorbisDuration;
    return true;
}

bool setUpSpeex(PacketDurationCalculator& calculator, const StreamDescription& description) {
    SpeexHeader header;
    if (description.headers[0] == nullptr ||
        !header.read(description.headers[0], description.headerSizes[0])) {
        return false;
    }
    static constexpr uint32_t kLookahead[] = {40, 143, 349};
    const uint32_t mode = header.mode;
    if (mode > 2) {
        return false;
    }
    // Multiplied in 64 bits, so that a product above 32 bits is refused instead of wrapping.
    const uint64_t samples = static_cast<uint64_t>(header.framesPerPacket) * header.frameSize;
    if (samples > UINT32_MAX) {
        return false;
    }
    calculator.lookahead = kLookahead[mode];
    calculator.samplesPerPacket = static_cast<uint32_t>(samples);
    calculator.function = speexDuration;
    return true;
}

} // namespace

bool setUpDurationCalculator(PacketDurationCalculator& calculator,
                             const StreamDescription& description) {
    // Zeroing clears the function too, so after a failed setup packetDuration returns 0.
    std::memset(&calculator, 0, sizeof calculator);
    switch (description.codec) {
    case CODEC_THEORA:
    case CODEC_DIRAC:
    case CODEC_VP8:
    case CODEC_VP9:
        calculator.function = oneFrame;
        return true;
    case CODEC_SPEEX:
        return setUpSpeex(calculator, description);
    case CODEC_VORBIS:
        return setUpVorbis(calculator, description);
    case CODEC_OPUS:
        calculator.function = opusDuration;
        return true;
    case CODEC_PCM:
        // Zero channels would divide by zero in pcmDuration, and more than UINT32_MAX / 4 would
        // overflow 4 * channels there.
        if (description.channels == 0 || description.channels > UINT32_MAX / 4) {
            return false;
        }
        calculator.channels = description.channels;
        calculator.function = pcmDuration;
        return true;
    default:
        return false;
    }
}

void resetDurationCalculator(PacketDurationCalculator& calculator) {
    // Only the Vorbis state changes: the next packet again counts as following a short block.
    calculator.previousBlock = calculator.shortBlock;
}

uint32_t packetDuration(PacketDurationCalculator& calculator, const uint8_t* data, uint32_t size) {
    return calculator.function != nullptr ? calculator.function(calculator, data, size) : 0;
}

} // namespace Veradin
