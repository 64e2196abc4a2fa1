/*
 * Reads a recording's headers the way the engine does when it opens a file. After a stat and
 * access check, the file is opened and attached to an input stream, and the registry probes its
 * container. A demuxer of that name is then created and fills the stream descriptions, and the
 * audio and video streams that playback selects are picked. Everything stays open for queries
 * until the next open or destruction, when close releases it. Times are nanoseconds, and origin,
 * length and at derive positions from the demuxer's start and end times.
 */
#include "Recording.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "TimeText.h"
#include "demuxers/DemuxerRegistry.h"
#include "demuxers/StreamSelection.h"
#include "memory/EngineAllocators.h"
#include "memory/Rational.h"

using namespace Veradin;

namespace {

// Why `path` cannot be read, or empty when it can.
std::string unreadableReason(const char* path) {
    struct stat info {};
    // Checking stat, then the file type, then access lets the message name a missing file, a
    // directory or missing permission separately.
    if (stat(path, &info) != 0) {
        return std::strerror(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return "it is a directory";
    }
    if (access(path, R_OK) != 0) {
        return std::strerror(errno);
    }
    return "";
}

} // namespace

std::string refusalText(const Refusal& refusal) {
    char text[160];
    refusal.describe(text, sizeof text);
    return text;
}

Recording::Recording() : input_(defaultAllocator()), streams_(defaultAllocator()) {}

Recording::~Recording() {
    close();
}

bool Recording::open(const char* command, const char* path) {
    // Closing first lets a second open release the previous file's demuxer and descriptions.
    close();
    const std::string reason = read(path);
    if (reason.empty()) {
        return true;
    }
    std::fprintf(stderr, "veradin-cli %s: cannot open '%s': %s\n", command, path, reason.c_str());
    return false;
}

std::string Recording::read(const char* path) {
    const std::string unreadable = unreadableReason(path);
    if (!unreadable.empty()) {
        return unreadable;
    }
    if (!file_.open(path, FileHandle::Read | FileHandle::Share)) {
        return std::strerror(errno);
    }
    input_.attach(&file_);
    const char* name = probeInput(&input_);
    // A null name means no registered container recognised the file.
    if (name == nullptr) {
        return "it is not an Ogg, Matroska or WebM recording";
    }
    demuxer_ = createDemuxer(name, defaultAllocator());
    if (demuxer_ == nullptr) {
        return "out of memory";
    }
    if (!demuxer_->open(&input_, streams_)) {
        const std::string refused = refusalText(demuxer_->refusal());
        // The demuxer's own refusal is preferred; the generic text is used only when it gives
        // none.
        return !refused.empty() ? refused
                                : std::string("the ") + name + " demuxer cannot read its headers";
    }
    container_ = name;
    selectedAudio_ = selectAudioStream(streams_);
    selectedVideo_ = selectVideoStream(streams_);
    // Only a recording with neither a selectable audio nor a selectable video stream is refused.
    if (selectedAudio_ < 0 && selectedVideo_ < 0) {
        const std::string refused = refusalText(demuxer_->refusal());
        return !refused.empty() ? refused : "it has no audio or video stream the engine plays";
    }
    return "";
}

void Recording::close() {
    if (streams_.count() != 0) {
        // The first element is passed by address, so the call is made only when there is one.
        releaseDescriptions(&streams_[0], streams_.count(), *defaultAllocator(), true);
    }
    streams_.clear();
    if (demuxer_ != nullptr) {
        demuxer_->close();
        destroyDemuxer(demuxer_, defaultAllocator());
        demuxer_ = nullptr;
    }
    input_.detach();
    file_.close();
    container_ = "";
    selectedAudio_ = selectedVideo_ = -1;
}

int64_t Recording::beginning() const {
    return demuxer_ != nullptr ? demuxer_->startTime() : -1;
}

int64_t Recording::end() const {
    return demuxer_ != nullptr ? demuxer_->endTime() : -1;
}

int64_t Recording::origin() const {
    const int64_t start = beginning();
    return start > 0 ? start : 0;
}

int64_t Recording::length() const {
    // Example: a beginning of 2 s and an end of 10 s give 8 s. An end of -1, or one not after the
    // origin, gives -1.
    const int64_t last = end();
    // A recording of headers alone begins and ends at 0.
    return last > origin() || (last == 0 && beginning() == 0) ? last - origin() : -1;
}

bool Recording::startsBeforeTheEnd(const char* command, int64_t fromMs) const {
    const int64_t length = this->length();
    // From the beginning even a recording without sound starts.
    if (length < 0 || fromMs == 0 || at(fromMs) < end()) {
        return true;
    }
    std::fprintf(stderr,
                 "veradin-cli %s: --from %lld lies at or beyond the end of the recording, which "
                 "lasts %s\n",
                 command, static_cast<long long>(fromMs),
                 formatTime(rescale(length, kNanoseconds, kMilliseconds), true).c_str());
    return false;
}
