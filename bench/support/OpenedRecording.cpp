/*
 * Opens a recording with the engine's demuxer registry, apart from the data reader. open attaches
 * the file to the input stream, probes it for a demuxer name and lets that demuxer fill the stream
 * descriptions. The destructor undoes only the steps that took place: it closes the demuxer, then
 * releases the descriptions, then detaches the input.
 */
#include "OpenedRecording.h"

#include "demuxers/DemuxerRegistry.h"
#include "demuxers/StreamSelection.h"

using namespace Veradin;

namespace VeradinBench {

OpenedRecording::OpenedRecording() : input_(&heap_), streams_(&heap_) {}

OpenedRecording::~OpenedRecording() {
    if (demuxer_ != nullptr) {
        demuxer_->close();
        destroyDemuxer(demuxer_, &heap_);
    }
    if (streams_.count() != 0) {
        releaseDescriptions(&streams_[0], streams_.count(), heap_, true);
    }
    input_.detach();
}

bool OpenedRecording::open(const std::string& path) {
    if (!file_.open(path.c_str(), FileHandle::Read)) {
        return false;
    }
    input_.attach(&file_);
    const char* name = probeInput(&input_);
    // A null name from probing means no demuxer recognised the input, and open reports failure.
    demuxer_ = name != nullptr ? createDemuxer(name, &heap_) : nullptr;
    return demuxer_ != nullptr && demuxer_->open(&input_, streams_);
}

StreamDescription* OpenedRecording::audio() {
    const int32_t chosen = selectAudioStream(streams_);
    return chosen < 0 ? nullptr : &streams_[static_cast<uint32_t>(chosen)];
}

StreamDescription* OpenedRecording::video() {
    const int32_t chosen = selectVideoStream(streams_);
    return chosen < 0 ? nullptr : &streams_[static_cast<uint32_t>(chosen)];
}

// Needs a successful open first, because demuxer_ is used without a check.
void OpenedRecording::enableAll() {
    for (uint32_t i = 0; i < streams_.count(); ++i) {
        demuxer_->setStreamEnabled(streams_[i].id, true);
    }
}

} // namespace VeradinBench
