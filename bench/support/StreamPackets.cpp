/*
 * Copies one stream's description, headers and packets out of a temporary recording, so they can
 * be used after the recording is gone. read keeps its own copies of the header bytes, and
 * description() points the header pointers at those copies again on each call.
 */
#include "StreamPackets.h"

#include "OpenedRecording.h"

using namespace Veradin;

namespace VeradinBench {

bool StreamPackets::read(const std::string& path, MediaType type) {
    OpenedRecording recording;
    if (!recording.open(path)) {
        return false;
    }
    const StreamDescription* stream = type == MEDIA_AUDIO ? recording.audio() : recording.video();
    if (stream == nullptr) {
        return false;
    }
    // The copied description still points into the recording, which is destroyed when read
    // returns. The tags are cleared here, and description() replaces the headers.
    description_ = *stream;
    description_.tags = nullptr;
    // Every header slot gets an entry, empty for a missing header, so each index matches its slot
    // in description().
    for (int i = 0; i < StreamDescription::kMaxHeaders; ++i) {
        const uint8_t* header = stream->headers[i];
        headers_.emplace_back(header, header + (header != nullptr ? stream->headerSizes[i] : 0));
    }
    recording.demuxer().setStreamEnabled(stream->id, true);
    uint32_t id;
    Packet packet;
    while (recording.demuxer().readPacket(id, packet)) {
        packets_.emplace_back(packet.data, packet.data + packet.size);
    }
    return !packets_.empty();
}

StreamDescription StreamPackets::description() const {
    StreamDescription d = description_;
    for (size_t i = 0; i < headers_.size(); ++i) {
        d.headers[i] = headers_[i].empty() ? nullptr : const_cast<uint8_t*>(headers_[i].data());
    }
    return d;
}

} // namespace VeradinBench
