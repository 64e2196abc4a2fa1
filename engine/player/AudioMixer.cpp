/*
 * Mixes the channels of a multichannel AudioBuffer into one output track, using per-channel
 * volume, mute bits and a master volume. configure sizes the channel table from a stream
 * description and names each channel from CODE<n> and NAME<n> tags. The setters and mix take
 * lock_, so a volume or mute change never lands in the middle of a mix. mix scales each unmuted
 * channel in place by an exponential gain curve, copies the first into the output and folds the
 * rest in with combine, which keeps same-sign sums within range.
 */
#include "player/AudioMixer.h"

#include <cmath>
#include <cstring>

#include "platform/LockGuard.h"

namespace Veradin {

namespace {

constexpr const char* kDefaultCode = "microphone";
constexpr const char* kDefaultName = "Microphone";
// e - 1 in single precision.
constexpr float kEMinusOne = 1.7182817f;

// NaN fails v >= 0 and maps to 0; the result lies in [0, 1].
float clampUnit(float v) {
    if (!(v >= 0.0f)) {
        return 0.0f;
    }
    return v > 1.0f ? 1.0f : v;
}

} // namespace

AudioMixer::AudioMixer(Allocator* allocator) : channels_(allocator) {}

// Each channel gets the default code, name and volume 1, and its mute bit is cleared.
bool AudioMixer::setChannels(uint32_t channels) {
    if (channels > kMaxChannels || !channels_.resize(channels)) {
        return false;
    }
    for (uint32_t i = 0; i < channels; ++i) {
        channels_[i] = Channel{kDefaultCode, kDefaultName, 1.0f};
        muted_[i / 32] &= ~(1u << (i % 32));
    }
    return true;
}

bool AudioMixer::configure(const StreamDescription& audio) {
    if (!setChannels(audio.channels)) {
        return false;
    }
    for (uint32_t i = 0; i < audio.channels; ++i) {
        // Stored as pointers into the tag list, not copied.
        channels_[i].code = lookUpTag(audio.tags, "CODE", i, kDefaultCode);
        channels_[i].name = lookUpTag(audio.tags, "NAME", i, kDefaultName);
    }
    return true;
}

// Matches tag names made of the key and a decimal channel number, e.g. "NAME2" for channel 2 or
// "CODE007" for 7. A name no longer than the key, such as "CODE" alone, is skipped, and so is a
// number with other characters or one reaching kMaxChannels. The first match wins.
const char* AudioMixer::lookUpTag(const TagList* tags, const char* key, uint32_t channel,
                                  const char* fallback) {
    if (tags == nullptr) {
        return fallback;
    }
    const size_t keyLength = std::strlen(key);
    for (uint32_t t = 0; t < tags->count; ++t) {
        const Tag& tag = tags->entries[t];
        if (tag.nameLength <= keyLength || std::strncmp(tag.name, key, keyLength) != 0) {
            continue;
        }
        const char* digits = tag.name + keyLength;
        // Leading zeros are skipped but the last digit is kept, so "CODE00" reads as channel 0.
        while (digits[0] == '0' && digits[1] != '\0') {
            ++digits;
        }
        uint32_t number = 0;
        bool valid = true;
        for (const char* p = digits; *p != '\0'; ++p) {
            // Stops before adding a digit once the number reaches kMaxChannels, so the parse
            // cannot overflow.
            if (*p < '0' || *p > '9' || number >= kMaxChannels) {
                valid = false;
                break;
            }
            number = number * 10 + static_cast<uint32_t>(*p - '0');
        }
        if (valid && number < kMaxChannels && number == channel) {
            return tag.value;
        }
    }
    return fallback;
}

void AudioMixer::reset() {
    channels_.clear();
}

bool AudioMixer::isMuted(uint32_t i) const {
    // Bit i % 32 of word i / 32: channel 37 is bit 5 of word 1.
    return (muted_[i / 32] >> (i % 32)) & 1u;
}

void AudioMixer::setVolume(uint32_t i, float volume) {
    LockGuard guard(lock_);
    channels_[i].volume = clampUnit(volume);
}

void AudioMixer::setMuted(uint32_t i, bool muted) {
    LockGuard guard(lock_);
    if (muted) {
        muted_[i / 32] |= 1u << (i % 32);
    } else {
        muted_[i / 32] &= ~(1u << (i % 32));
    }
}

void AudioMixer::setMasterVolume(float volume) {
    LockGuard guard(lock_);
    master_ = clampUnit(volume);
}

// For a = 0.8 and b = 0.6 the result is 1.4 − 0.48 = 0.92; for −0.8 and −0.6 it is −1.4 + 0.48 =
// −0.92; for mixed signs, such as 0.8 and −0.6, the plain sum 0.2.
void AudioMixer::combine(float* __restrict output, const float* __restrict samples, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) {
        const float a = output[k];
        const float b = samples[k];
        // Same sign keeps two loud voices in range: a + b - a*b for two
        // samples >= 0 and, mirrored, a + b + a*b for two below 0 (the
        // unmirrored form grows past -1 and distorts every loud trough).
        // Written as selects of one product, without a branch, so that the
        // loop vectorises.
        const float product = a * b;
        const float whenAPositive = b >= 0.0f ? product : 0.0f;
        const float whenANegative = b >= 0.0f ? 0.0f : -product;
        output[k] = a + b - (a >= 0.0f ? whenAPositive : whenANegative);
    }
}

float AudioMixer::gain(float volume, float master) {
    // (e^(v·m) − 1) / (e − 1): 0 gives 0, 1 × 1 gives 1 (the clamp catches rounding past it), and
    // 0.5 gives about 0.378.
    return clampUnit((std::exp(volume * master) - 1.0f) / kEMinusOne);
}

void AudioMixer::mix(AudioBuffer& buffer, float* output) {
    LockGuard guard(lock_);
    const uint32_t n = buffer.length();
    const uint32_t count = channels_.count();
    // A channel count that does not match the configured one, or a master of 0, gives silence.
    if (master_ == 0.0f || count != buffer.channels()) {
        std::memset(output, 0, n * sizeof(float));
        return;
    }
    // count marks that no unmuted channel has been found yet.
    uint32_t first = count;
    for (uint32_t i = 0; i < count; ++i) {
        if (isMuted(i)) {
            continue;
        }
        const float g = gain(channels_[i].volume, master_);
        // Scaling happens in place, so the caller's buffer holds the scaled samples afterwards;
        // unity gain skips the loop.
        if (g != 1.0f) {
            float* samples = buffer.channel(i);
            for (uint32_t k = 0; k < n; ++k) {
                samples[k] *= g;
            }
        }
        if (first == count) {
            first = i;
        }
    }
    if (first == count) {
        std::memset(output, 0, n * sizeof(float));
        return;
    }
    // The output starts as the first unmuted channel; the later ones fold in pairwise, in channel
    // order.
    std::memcpy(output, buffer.channel(first), n * sizeof(float));
    for (uint32_t i = first + 1; i < count; ++i) {
        if (isMuted(i)) {
            continue;
        }
        combine(output, buffer.channel(i), n);
    }
}

} // namespace Veradin
