#pragma once

#include <cstdint>
#include <string>

#include "demuxers/Demuxer.h"
#include "demuxers/Refusal.h"
#include "input/FileInputStream.h"
#include "platform/FileHandle.h"

// Why the engine does not play a recording, as the commands tell it; empty
// when the cause is not known.
std::string refusalText(const Veradin::Refusal& refusal);

// A recording's container and stream descriptions as the engine reads them
// when it opens the file: the demuxer that the registry picks, every stream
// it describes, and the audio and video stream that playback selects.
// Needs an EngineContext.
class Recording {
public:
    Recording();
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // Reads the headers; false, after telling why on standard error in the
    // command's name, when the file cannot be read or is no recording the
    // engine reads.
    bool open(const char* command, const char* path);

    // "Ogg", "Matroska" or "WebM".
    const char* container() const { return container_; }
    // The links of a chained recording; none for a recording of one.
    uint32_t linkCount() const { return demuxer_ != nullptr ? demuxer_->linkCount() : 0; }
    bool link(uint32_t index, Veradin::ChainLink& link) const {
        return demuxer_ != nullptr && demuxer_->link(index, link);
    }
    const Veradin::StreamDescriptions& streams() const { return streams_; }
    // Index in streams(), -1 when there is none.
    int32_t selectedAudio() const { return selectedAudio_; }
    int32_t selectedVideo() const { return selectedVideo_; }
    // Nanoseconds on the file's time line; -1 when unknown.
    int64_t beginning() const;
    int64_t end() const;
    // Where positions start: the beginning, or 0 when it is unknown.
    int64_t origin() const;
    // From the origin to the end; -1 when the end is unknown or before
    // the origin (a Matroska file without a Duration, or one whose Duration
    // counts from its first cluster).
    int64_t length() const;
    // `ms` milliseconds after the origin, in nanoseconds.
    int64_t at(int64_t ms) const { return origin() + ms * 1000000; }
    // False, after a message naming the command, when `fromMs` after the
    // origin lies at or beyond a known end.
    bool startsBeforeTheEnd(const char* command, int64_t fromMs) const;

private:
    void close();
    // Reads the headers; why it cannot, or empty.
    std::string read(const char* path);

    Veradin::FileHandle file_;
    Veradin::FileInputStream input_;
    Veradin::StreamDescriptions streams_;
    Veradin::Demuxer* demuxer_ = nullptr;
    const char* container_ = "";
    int32_t selectedAudio_ = -1;
    int32_t selectedVideo_ = -1;
};
