#include "player/PlayerSession.h"

#include "logging/Log.h"

namespace Veradin {

namespace {

constexpr const char* kModule = "Player session";

const char* stateName(int32_t state) {
    static const char* const names[] = {"closed", "stopped", "playing", "paused"};
    return state >= 0 && state <= 3 ? names[state] : "unknown";
}

const char* speedName(int32_t speed) {
    static const char* const names[] = {"halfed", "normal", "doubled"};
    return speed >= 0 && speed <= 2 ? names[speed] : "unknown";
}

} // namespace

PlayerSession::PlayerSession(Allocator* allocator) : allocator_(allocator), mixer_(allocator) {}

PlayerSession::~PlayerSession() {
    shutdown();
}

bool PlayerSession::start() {
    intermediary_ =
        static_cast<float*>(allocator_->allocate(kIntermediarySamples * sizeof(float), 16));
    if (intermediary_ == nullptr) {
        VDN_LOG_ERROR(kModule, "Failed to allocate intermediary audio buffer! Out of memory?");
        return false;
    }
    if (!audioThread_.start(&PlayerSession::audioPlaybackLoop, this, "Audio playback",
                            PlaybackThread::Normal)) {
        VDN_LOG_ERROR(kModule, "Failed to start audio playback thread!");
        shutdown();
        return false;
    }
    if (!videoThread_.start(&PlayerSession::videoPlaybackLoop, this, "Video playback",
                            PlaybackThread::Normal)) {
        VDN_LOG_ERROR(kModule, "Failed to start video playback thread!");
        shutdown();
        return false;
    }
    VDN_LOG_INFO(kModule, "Initialized player session.");
    return true;
}

void PlayerSession::shutdown() {
    if (state() != Closed) {
        close();
    }
    audioThread_.stop();
    videoThread_.stop();
    allocator_->deallocate(intermediary_);
    intermediary_ = nullptr;
}

void PlayerSession::audioPlaybackLoop(void*, PlaybackThread* thread) {
    while (thread->checkpoint()) {
    }
}

void PlayerSession::videoPlaybackLoop(void*, PlaybackThread* thread) {
    while (thread->checkpoint()) {
    }
}

void PlayerSession::parkThreads() {
    audioThread_.park();
    videoThread_.park();
}

int32_t PlayerSession::open(const char* path) {
    if (state() != Closed) {
        close();
    }
    VDN_LOG_INFO(kModule, "Trying to open file '%s'...", path);
    if (!file_.open(path, FileHandle::Read | FileHandle::Share)) {
        VDN_LOG_WARNING(kModule, "Failed to open file '%s'!", path);
        return -10;
    }
    // No demuxer reads recordings yet.
    file_.close();
    return -10;
}

void PlayerSession::close() {
    parkThreads();
    changeSpeed(Normal);
    mixer_.reset();
    file_.close();
    changeState(Closed);
}

void PlayerSession::play() {}

void PlayerSession::pause() {}

void PlayerSession::stop() {}

void PlayerSession::seek(int64_t) {}

void PlayerSession::setSpeed(int32_t speed) {
    if (speed == this->speed()) {
        return;
    }
    parkThreads();
    changeSpeed(speed);
}

int64_t PlayerSession::position() const {
    return state() == Closed ? -1 : 0;
}

int64_t PlayerSession::beginning() const {
    return -1;
}

int64_t PlayerSession::duration() const {
    return -1;
}

void PlayerSession::changeState(int32_t state) {
    if (state == this->state()) {
        return;
    }
    state_.store(state, std::memory_order_release);
    VDN_LOG_INFO(kModule, "Changing state to %s", stateName(state));
    if (stateCallback_.function != nullptr) {
        stateCallback_.function(stateCallback_.context, state);
    }
}

void PlayerSession::changeSpeed(int32_t speed) {
    speed_.store(speed, std::memory_order_release);
    VDN_LOG_INFO(kModule, "Changed speed to %s", speedName(speed));
    if (speedCallback_.function != nullptr) {
        speedCallback_.function(speedCallback_.context, speed);
    }
}

} // namespace Veradin
