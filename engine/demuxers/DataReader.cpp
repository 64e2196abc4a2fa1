/*
 * Coordinates the control thread with the demuxing thread, which moves packets from the demuxer
 * into the audio and video consumers. open builds and opens a demuxer and selects and opens
 * streams without the lock, then publishes the demuxer, the routing and active_ under the lock and
 * wakes the thread. The thread reads and pushes one packet per lock hold and sleeps while inactive
 * or at end of input. close and seek clear active_ and flush the consumers before taking the lock,
 * so that a push blocked on a full queue returns and the thread lets go of the lock.
 */
#include "demuxers/DataReader.h"

#include <algorithm>

#include "demuxers/DemuxerRegistry.h"
#include "demuxers/StreamSelection.h"
#include "logging/Log.h"
#include "platform/LockGuard.h"

namespace Veradin {

namespace {

constexpr const char* kModule = "Decoder";

} // namespace

DataReader::DataReader(Allocator* allocator, StreamConsumer* audio, StreamConsumer* video)
    : allocator_(allocator), streams_(allocator), audio_(audio), video_(video) {}

// Closing first releases the input and the consumers; the thread is stopped only if it was
// started.
DataReader::~DataReader() {
    close();
    if (thread_.started()) {
        stop();
    }
}

template <class Operation> void DataReader::forEachConsumer(Operation operation) {
    if (audio_ != nullptr) {
        operation(*audio_);
    }
    if (video_ != nullptr) {
        operation(*video_);
    }
}

bool DataReader::start() {
    if (audio_ != nullptr && !audio_->startThread()) {
        return false;
    }
    // The audio consumer starts first; if the video consumer or the demuxing thread then fails,
    // both consumers' threads are stopped below.
    bool started = video_ == nullptr || video_->startThread();
    if (started) {
        // Reset so that a reader restarted after stop does not end at once.
        active_ = false;
        stopping_ = false;
        started = thread_.start(demuxingThread, this, "Demuxer", PlaybackThread::Normal);
        if (!started) {
            VDN_LOG_ERROR(kModule, "Failed to start demuxing thread! Out of memory?");
        }
    }
    if (!started) {
        forEachConsumer([](StreamConsumer& consumer) { consumer.stopThread(); });
    }
    return started;
}

void DataReader::stop() {
    stopping_ = true;
    active_ = false;
    // Releases a push waiting on a full queue; the thread then sees
    // stopping_ and ends.
    forEachConsumer([](StreamConsumer& consumer) { consumer.prepareSeek(); });
    {
        LockGuard guard(lock_);
        wake_.wakeAll();
    }
    thread_.stop();
    // Only now: a consumer must not close while a packet is being pushed.
    forEachConsumer([](StreamConsumer& consumer) { consumer.stopThread(); });
}

void DataReader::demuxingThread(void* context, PlaybackThread*) {
    static_cast<DataReader*>(context)->demux();
}

void DataReader::demux() {
    // The guard is released at the end of each iteration, giving the control thread a chance to
    // take the lock between packets.
    while (thread_.running()) {
        LockGuard guard(lock_);
        // endOfInput_ starts true, so the thread idles here until an open succeeds; wait releases
        // the lock while sleeping.
        while (!active_ || endOfInput_) {
            if (stopping_ || !thread_.running()) {
                return;
            }
            wake_.wait(lock_);
        }
        uint32_t id;
        Packet packet;
        // Packets whose ids are not routed are dropped.
        if (demuxer_->readPacket(id, packet)) {
            if (routeAudio_ && id == audioId_) {
                audio_->pushPacket(packet);
            } else if (routeVideo_ && id == videoId_) {
                video_->pushPacket(packet);
            }
        } else {
            // After the end of the input the loop waits until a seek or an open clears the flag.
            endOfInput_ = true;
            forEachConsumer([](StreamConsumer& consumer) { consumer.setEndOfInput(true); });
        }
    }
}

bool DataReader::open(InputStream* input) {
    // A file still open would otherwise be leaked with its descriptions.
    if (demuxer_ != nullptr) {
        close();
    }
    // Cleared first, so that the refusal from an earlier open does not outlive this one.
    refusal_.clear();
    const char* name = probeInput(input);
    if (name == nullptr) {
        VDN_LOG_ERROR(kModule,
                      "Failed to find demuxer that opens given input! Unsupported format?");
        return false;
    }
    Demuxer* demuxer = createDemuxer(name, allocator_);
    if (demuxer == nullptr) {
        VDN_LOG_ERROR(kModule, "Failed to create demuxer '%s'! Out of memory?", name);
        return false;
    }
    if (!demuxer->open(input, streams_)) {
        VDN_LOG_ERROR(kModule, "Demuxer '%s' failed to open provided stream!", name);
        refusal_ = demuxer->refusal();
        logRefusal();
        cleanUp(demuxer);
        return false;
    }
    VDN_LOG_INFO(kModule, "Opened input using demuxer '%s'.", name);

    // -1 means that no stream of that kind is routed.
    const int32_t audio = audio_ != nullptr ? selectAudioStream(streams_) : -1;
    const int32_t video = video_ != nullptr ? selectVideoStream(streams_) : -1;
    if (audio < 0 && video < 0) {
        VDN_LOG_WARNING(kModule, "Did not find any stream that can be used for decoding.");
        refusal_ = demuxer->refusal();
        logRefusal();
        cleanUp(demuxer);
        return false;
    }
    const int64_t start = demuxer->startTime();
    if (audio >= 0) {
        StreamDescription& description = streams_[static_cast<uint32_t>(audio)];
        // A consumer that cannot open the stream is reported as a damaged header of that codec.
        if (!audio_->open(&description, start)) {
            VDN_LOG_ERROR(kModule, "Failed to open audio stream!");
            refusal_.note(Refusal::DAMAGED_HEADER, codecDisplayName(description.codec));
            logRefusal();
            cleanUp(demuxer);
            return false;
        }
        // Only the selected streams are enabled, so the demuxer yields no packets of the others.
        demuxer->setStreamEnabled(description.id, true);
    }
    if (video >= 0) {
        StreamDescription& description = streams_[static_cast<uint32_t>(video)];
        if (!video_->open(&description, start)) {
            VDN_LOG_ERROR(kModule, "Failed to open video stream!");
            refusal_.note(Refusal::DAMAGED_HEADER, codecDisplayName(description.codec));
            logRefusal();
            cleanUp(demuxer);
            return false;
        }
        demuxer->setStreamEnabled(description.id, true);
    }

    // Everything above ran without the lock; only publishing the demuxer and the routing needs it,
    // before the thread is woken.
    LockGuard guard(lock_);
    demuxer_ = demuxer;
    routeAudio_ = audio >= 0;
    routeVideo_ = video >= 0;
    audioId_ = routeAudio_ ? streams_[static_cast<uint32_t>(audio)].id : 0;
    videoId_ = routeVideo_ ? streams_[static_cast<uint32_t>(video)].id : 0;
    // Kept for seek, which starts this far before the asked position.
    audioPreRoll_ = routeAudio_ ? seekPreRoll(streams_[static_cast<uint32_t>(audio)]) : 0;
    endOfInput_ = false;
    active_ = true;
    wake_.wakeAll();
    return true;
}

void DataReader::logRefusal() const {
    char text[160];
    refusal_.describe(text, sizeof text);
    // An empty description means that no cause is known, so nothing is logged.
    if (text[0] != '\0') {
        VDN_LOG_ERROR(kModule, "The recording cannot be played: %s.", text);
    }
}

// Undoes a failed open of a demuxer not yet stored in demuxer_, releasing the descriptions it
// appended.
void DataReader::cleanUp(Demuxer* demuxer) {
    forEachConsumer([](StreamConsumer& consumer) { consumer.close(); });
    if (streams_.count() != 0) {
        releaseDescriptions(&streams_[0], streams_.count(), *allocator_, true);
    }
    streams_.clear();
    demuxer->close();
    destroyDemuxer(demuxer, allocator_);
}

void DataReader::close() {
    active_ = false;
    // Releases a push waiting on a full queue; later pushes are dropped.
    forEachConsumer([](StreamConsumer& consumer) { consumer.prepareSeek(); });
    // With the lock the demuxing thread is out of readPacket and pushPacket,
    // so the consumers may close.
    LockGuard guard(lock_);
    forEachConsumer([](StreamConsumer& consumer) { consumer.close(); });
    if (streams_.count() != 0) {
        releaseDescriptions(&streams_[0], streams_.count(), *allocator_, true);
    }
    streams_.clear();
    routeAudio_ = routeVideo_ = false;
    audioPreRoll_ = 0;
    if (demuxer_ != nullptr) {
        demuxer_->close();
        destroyDemuxer(demuxer_, allocator_);
        demuxer_ = nullptr;
    }
}

bool DataReader::seek(int64_t& position) {
    // Deactivating the thread and flushing the queues first lets the lock be taken even while a
    // push was blocked.
    active_ = false;
    forEachConsumer([](StreamConsumer& consumer) { consumer.prepareSeek(); });
    LockGuard guard(lock_);
    VDN_LOG_DEBUG(kModule, "Trying to seek to %llu", static_cast<unsigned long long>(position));
    if (demuxer_ == nullptr) {
        return false;
    }
    // The sound decoded from the earlier point up to the asked one is
    // dropped by the player; the file's start is as early as it gets. A
    // point past the end stays there, for the demuxer to refuse.
    const int64_t start = std::max<int64_t>(demuxer_->startTime(), 0);
    const int64_t end = demuxer_->endTime();
    const bool pastTheEnd = end >= 0 && position > end;
    // Example with a pre-roll of 80 ms and a start of 0: asking for 1 s seeks to 920 ms; asking
    // for 50 ms gives -30 ms, below the start, so it seeks to 0. An unknown start (-1) counts as
    // 0.
    if (!pastTheEnd && position - audioPreRoll_ >= start) {
        position -= audioPreRoll_;
    } else if (!pastTheEnd && position > start) {
        position = start;
    }
    // On failure active_ stays false, so the demuxing thread remains idle.
    if (!demuxer_->seek(position)) {
        return false;
    }
    VDN_LOG_DEBUG(kModule, "Found seek point at %llu", static_cast<unsigned long long>(position));
    endOfInput_ = false;
    // End of input is cleared before the consumers move to the found position and the thread
    // resumes.
    forEachConsumer([](StreamConsumer& consumer) { consumer.setEndOfInput(false); });
    forEachConsumer([&position](StreamConsumer& consumer) { consumer.seek(position); });
    active_ = true;
    wake_.wakeAll();
    return true;
}

int64_t DataReader::beginning() const {
    return demuxer_ != nullptr ? demuxer_->startTime() : -1;
}

int64_t DataReader::duration() const {
    return demuxer_ != nullptr ? demuxer_->endTime() : -1;
}

} // namespace Veradin
