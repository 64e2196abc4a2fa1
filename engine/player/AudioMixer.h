#pragma once

#include <cstdint>

#include "demuxers/StreamDescription.h"
#include "memory/Allocator.h"
#include "memory/AudioBuffer.h"
#include "memory/GrowableArray.h"
#include "platform/Lock.h"

namespace Veradin {

// Per-channel volume and mute plus a master volume, and the mix of a decoded
// multi-channel buffer into one mono block.
//
// The setters and mix() hold the mixer's lock (a leaf lock); single values
// are read without it. The channel table changes only while the playback
// threads are parked (open and close).
class AudioMixer {
public:
    static constexpr uint32_t kMaxChannels = 256;

    explicit AudioMixer(Allocator* allocator);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Sets `channels` channels at full volume, unmuted, with the default
    // code "microphone" and name "Microphone". False above 256 channels.
    bool setChannels(uint32_t channels);
    // One channel per channel of the audio stream, labelled by its CODE<n>
    // and NAME<n> tags; the strings stay the description's. False above 256
    // channels. Runs while the playback threads are parked.
    bool configure(const StreamDescription& audio);
    // The value of the first tag named `key` followed by the decimal number
    // `channel` (leading zeros allowed), or `fallback`.
    static const char* lookUpTag(const TagList* tags, const char* key, uint32_t channel,
                                 const char* fallback);
    // No channels; mutes and the master volume stay.
    void reset();

    uint32_t channelCount() const { return channels_.count(); }
    const char* code(uint32_t i) const { return channels_[i].code; }
    const char* name(uint32_t i) const { return channels_[i].name; }
    float volume(uint32_t i) const { return channels_[i].volume; }
    bool isMuted(uint32_t i) const;

    void setVolume(uint32_t i, float volume);
    void setMuted(uint32_t i, bool muted);
    float masterVolume() const { return master_; }
    void setMasterVolume(float volume);

    // The gain of a channel at `volume` under `master`: (e^(v*m) - 1) / (e - 1).
    static float gain(float volume, float master);

    // Writes buffer.length() mono samples to output; scales the buffer's
    // planes in place. Silence when the channel counts differ, the master
    // volume is 0 or every channel is muted. Allocates nothing.
    void mix(AudioBuffer& buffer, float* output);

private:
    // output[k] combined with samples[k] by the same-sign rule.
    static void combine(float* __restrict output, const float* __restrict samples, uint32_t n);

    struct Channel {
        const char* code;
        const char* name;
        float volume;
    };

    Lock lock_;
    GrowableArray<Channel> channels_;
    uint32_t muted_[kMaxChannels / 32] = {};
    float master_ = 1.0f;
};

} // namespace Veradin
