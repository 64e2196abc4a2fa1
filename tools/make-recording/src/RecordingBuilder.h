#pragma once

#include "Options.h"
#include "OutputStream.h"

#include <memory>
#include <vector>

namespace MakeRecording {

// Turns the options into coded streams ready for a container writer.
class RecordingBuilder {
public:
    explicit RecordingBuilder(const Options& options) : options_(options) {}

    // All streams, audio first; `idOffset` is added to every id (for a chained Ogg link).
    std::vector<std::unique_ptr<OutputStream>> build(uint64_t idOffset) const;

    // CODE<n> and NAME<n> for each channel.
    static TagList channelTags(uint32_t channels);

private:
    std::unique_ptr<OutputStream> makeAudio(Codec codec, uint64_t id, uint32_t channels,
                                            bool main) const;
    std::unique_ptr<OutputStream> makeVideo(Codec codec, uint64_t id) const;
    void code(OutputStream& stream) const;

    const Options& options_;
};

} // namespace MakeRecording
