#include "player/PlayerSession.h"

#include <cmath>
#include <cstring>

#include "logging/Log.h"

namespace Veradin {

namespace {

constexpr const char* kModule = "Player session";

// A block whose start lies this far behind the clock is dropped; a drift
// average this large is corrected.
constexpr int64_t kLateAudioLimit = 196608000;
// Larger drifts, or distances between a picture and the clock, are ignored.
constexpr int64_t kDriftResetLimit = 10000000000;
constexpr uint32_t kDriftWindow = 20;
constexpr int64_t kPictureToleranceFloor = 10000000;
constexpr uint64_t kFrameDurationCeiling = 1000000000;
// How long a playback thread waits when nothing is decoded yet, instead of
// spinning on a core; the audio thread is woken early by a decoded buffer,
// so that rendering runs at the decoder's pace.
constexpr int64_t kIdleWaitMilliseconds = 2;
// The longest sleep of the video thread between two looks at its handshake.
constexpr int64_t kVideoWaitSliceMilliseconds = 5;
// How long the audio thread waits when the device is full. It never blocks
// in a write, so a control operation parks it within about this long.
constexpr int64_t kDeviceWaitMilliseconds = 2;
// Mixed sound kept for going back to the first sample not heard: what a
// device of up to 2.5 s at 48 kHz holds at double speed, plus the blocks in
// preparation.
constexpr uint32_t kRingSamples = 262144;
// How long the end of a file waits beyond the device's own length for the
// device to play out, in case it reports its queue wrongly.
constexpr int64_t kDrainSlack = 1000000000;
// The silence a device resumes with: 20 ms, up to the frames below.
constexpr int64_t kLeadInMilliseconds = 20;
constexpr uint32_t kLeadInMaxFrames = 4096;

const char* stateName(int32_t state) {
    static const char* const names[] = {"closed", "stopped", "playing", "paused"};
    return state >= 0 && state <= 3 ? names[state] : "unknown";
}

const char* speedName(int32_t speed) {
    static const char* const names[] = {"halfed", "normal", "doubled"};
    return speed >= 0 && speed <= 2 ? names[speed] : "unknown";
}

int64_t absolute(int64_t v) {
    return v < 0 ? -v : v;
}

int64_t toMillisecondsRounded(int64_t nanoseconds) {
    return rescale(nanoseconds, kNanoseconds, kMilliseconds);
}

} // namespace

PlayerSession::PlayerSession(Allocator* allocator, AudioOutput* audioOutput,
                             VideoOutput* videoOutput, Clock& clock)
    : allocator_(allocator), audioOutput_(audioOutput), videoOutput_(videoOutput), clock_(clock),
      mixer_(allocator), input_(allocator), audioCache_(allocator), frameCache_(allocator),
      audioStream_(allocator, &audioCache_), videoStream_(allocator, &frameCache_),
      dataReader_(allocator, &audioStream_, videoOutput != nullptr ? &videoStream_ : nullptr),
      ring_(allocator) {}

PlayerSession::~PlayerSession() {
    shutdown();
}

bool PlayerSession::start() {
    intermediary_ =
        static_cast<float*>(allocator_->allocate(kIntermediarySamples * sizeof(float), 16));
    if (intermediary_ == nullptr || !ring_.allocate(kRingSamples)) {
        VDN_LOG_ERROR(kModule, "Failed to allocate intermediary audio buffer! Out of memory?");
        return false;
    }
    if (!dataReader_.start()) {
        VDN_LOG_ERROR(kModule, "Failed to initialize data reader!");
        shutdown();
        return false;
    }
    if (!audioThread_.start(&PlayerSession::audioThreadBody, this, "Audio playback",
                            PlaybackThread::Normal)) {
        VDN_LOG_ERROR(kModule, "Failed to start audio playback thread!");
        shutdown();
        return false;
    }
    if (!videoThread_.start(&PlayerSession::videoThreadBody, this, "Video playback",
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
    dataReader_.stop();
    audioThread_.stop();
    videoThread_.stop();
    destroyObject(*allocator_, stretcher_);
    stretcher_ = nullptr;
    allocator_->deallocate(intermediary_);
    intermediary_ = nullptr;
    ring_.release();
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
    input_.attach(&file_);
    if (!dataReader_.open(&input_)) {
        close();
        return -10;
    }
    const StreamDescription* audio = audioStream_.description();
    const StreamDescription* video = videoStream_.description();
    hasAudio_ = audio != nullptr;
    hasVideo_ = video != nullptr;
    const int64_t beginning = dataReader_.beginning();
    beginning_.store(beginning);
    duration_.store(dataReader_.duration());
    resetTiming(beginning > 0 ? beginning : 0);
    clockMode_.store(WallClock);

    if (hasAudio_) {
        audioOutputOpen_ = audioOutput_->open(audio->rate, kFramesPerBuffer);
        if (!audioOutputOpen_) {
            VDN_LOG_ERROR(kModule, "Failed to open audio output!");
        }
        if (!mixer_.configure(*audio)) {
            close();
            return -7;
        }
        audioTimeBase_ = Rational{1, static_cast<int32_t>(audio->rate)};
        uint32_t space = 0;
        audioOutput_->writeSpace(&space);
        deviceSpaceAtOpen_.store(space);
        timeline_.configure(space, audioOutput_->latency());
        // The position is the sound heard, with or without a picture: the
        // picture follows it.
        if (audioOutputOpen_) {
            clockMode_.store(AudioClock);
        }
    }
    if (hasVideo_) {
        if (!videoOutput_->open(video->width, video->height)) {
            VDN_LOG_ERROR(kModule, "Failed to open video output!");
            close();
            return -12;
        }
        if (!hasAudio_) {
            clockMode_.store(VideoClock);
        }
    }
    changeState(Paused);
    changeSpeed(Normal);
    VDN_LOG_INFO(kModule, "Successfully opened file '%s' for playback.", path);
    return 0;
}

void PlayerSession::closePipeline() {
    releaseHeldPicture();
    audioOutput_->close();
    if (videoOutput_ != nullptr) {
        videoOutput_->close();
    }
    audioOutputOpen_ = false;
    mixer_.reset();
    dataReader_.close();
    input_.detach();
    file_.close();
    hasAudio_ = hasVideo_ = false;
    beginning_.store(-1);
    duration_.store(-1);
}

void PlayerSession::close() {
    parkThreads();
    changeSpeed(Normal);
    closePipeline();
    changeState(Closed);
}

void PlayerSession::play() {
    if (state() != Stopped && state() != Paused) {
        return;
    }
    // The end of the file announces stopped and paused before its thread
    // parks: wait for it, so that its callbacks never interleave with ours.
    parkThreads();
    if (state() != Stopped && state() != Paused) {
        return;
    }
    const int64_t now = clock_.now();
    playStart_.store(now);
    driftAverage_ = 0;
    driftCount_ = 0;
    lastVideoWallTime_.store(now);
    // Announced before the threads run: a file that ends at once must not
    // have its end announced first and then be reported as playing.
    changeState(Playing);
    resumeThreads();
}

void PlayerSession::pause() {
    if (state() != Playing) {
        return;
    }
    parkThreads();
    // The end of the file may have been handled while the threads parked.
    if (state() != Playing) {
        return;
    }
    const int64_t heard = silenceDevice();
    if (audioOutputOpen_) {
        // The sound describes what was heard: the position is its last
        // sample, and playing again continues with the next one.
        accumulated_.store(samplesToNanoseconds(heard));
    } else {
        accumulated_.store(accumulated_.load() + speedScaled(clock_.now() - playStart_.load()));
    }
    changeState(Paused);
}

void PlayerSession::stop() {
    if (state() != Playing && state() != Paused) {
        return;
    }
    parkThreads();
    audioOutput_->stop();
    clearPicture();
    int64_t base = beginning() > 0 ? beginning() : 0;
    resetTiming(base);
    accumulated_.store(0);
    if (!dataReader_.seek(base)) {
        close();
        return;
    }
    basePosition_.store(base);
    changeState(Stopped);
    changeState(Paused);
    changeSpeed(Normal);
}

int64_t PlayerSession::seek(int64_t nanoseconds, bool keepPaused) {
    const int32_t current = state();
    if (current != Playing && current != Paused) {
        return -1;
    }
    parkThreads();
    audioOutput_->stop();
    int64_t found = nanoseconds;
    if (!dataReader_.seek(found)) {
        VDN_LOG_ERROR(kModule, "Failed to seek to %llu!",
                      static_cast<unsigned long long>(nanoseconds));
        stop();
        return -1;
    }
    VDN_LOG_INFO(kModule, "Sought to %llu", static_cast<unsigned long long>(found));
    // Playing starts at the asked time: what is decoded from the point found
    // up to it is dropped.
    const int64_t target = nanoseconds > found ? nanoseconds : found;
    resetTiming(target);
    audioBefore_ = target;
    videoBefore_ = target;
    if (state() == Playing) {
        resumeThreads();
    } else if (!keepPaused) {
        play();
    }
    return target;
}

void PlayerSession::setSpeed(int32_t speed) {
    if (speed == this->speed()) {
        return;
    }
    if (speed < Halfed || speed > Doubled) {
        VDN_LOG_WARNING(kModule, "Ignoring unsupported speed %d", speed);
        return;
    }
    parkThreads();
    if (state() != Closed) {
        const int64_t heard = silenceDevice();
        // The new speed starts where the sound was last heard (or, without
        // a device, where the clock stands); the base position stays, so
        // the sound not yet heard is played again at the new speed.
        const int64_t elapsed = audioOutputOpen_     ? samplesToNanoseconds(heard)
                                : state() == Playing ? this->elapsed()
                                                     : accumulated_.load();
        accumulated_.store(elapsed);
        playStart_.store(clock_.now());
        driftAverage_ = 0;
        driftCount_ = 0;
        lastFrameDuration_ = 0;
        firstPictureShown_ = false;
        lastVideoTime_.store(elapsed);
        lastVideoWallTime_.store(clock_.now());
        previousVideoTime_ = elapsed;
    }
    changeSpeed(speed);
    if (state() == Playing) {
        resumeThreads();
    }
}

void PlayerSession::resetTiming(int64_t base) {
    basePosition_.store(base);
    playStart_.store(clock_.now());
    accumulated_.store(0);
    driftAverage_ = 0;
    driftCount_ = 0;
    resetAudio();
    releaseHeldPicture();
    audioBefore_ = -1;
    videoBefore_ = -1;
    lastFrameDuration_ = 0;
    firstPictureShown_ = false;
    // Picture times are kept relative to the base position.
    lastVideoTime_.store(0);
    previousVideoTime_ = 0;
}

void PlayerSession::parkThreads() {
    audioThread_.park();
    videoThread_.park();
}

void PlayerSession::resumeThreads() {
    // Video first: an audio thread that meets the end of the file at once
    // parks the video thread, which must not be resumed after that.
    if (hasVideo_) {
        videoThread_.resume();
    }
    if (hasAudio_) {
        audioThread_.resume();
    }
}

int64_t PlayerSession::speedScaled(int64_t interval) const {
    switch (speed()) {
    case Halfed:
        return interval >> 1;
    case Doubled:
        return interval * 2;
    default:
        return interval;
    }
}

int64_t PlayerSession::mediaToWall(int64_t interval) const {
    switch (speed()) {
    case Halfed:
        return interval * 2;
    case Doubled:
        return interval / 2;
    default:
        return interval;
    }
}

int64_t PlayerSession::samplesToNanoseconds(int64_t samples) const {
    return rescale(samples, audioTimeBase_, kNanoseconds);
}

int64_t PlayerSession::wallElapsed() const {
    return accumulated_.load() + speedScaled(clock_.now() - playStart_.load());
}

int64_t PlayerSession::audioClockElapsed() const {
    std::lock_guard<std::mutex> lock(shownLock_);
    const DeviceTimeline::Heard heard = timeline_.heard();
    int64_t elapsed = samplesToNanoseconds(heard.frame);
    if (heard.step > 0) {
        // The device reports what it plays in steps, each when it has been
        // playing for a while already: between reports the sound goes on at
        // the media rate, for at most one more step.
        const int64_t step = samplesToNanoseconds(heard.step);
        const int64_t since = speedScaled(clock_.now() - heard.time);
        elapsed += since < step ? since : step;
    }
    shownHeard_ = elapsed > shownHeard_ ? elapsed : shownHeard_;
    return shownHeard_;
}

int64_t PlayerSession::elapsed() const {
    switch (clockMode()) {
    case AudioClock:
        return audioClockElapsed();
    case VideoClock:
        return clock_.now() + lastVideoTime_.load() - lastVideoWallTime_.load();
    default:
        return wallElapsed();
    }
}

int64_t PlayerSession::position() const {
    int64_t position = 0;
    switch (state()) {
    case Closed:
        return -1;
    case Stopped:
        return beginning();
    case Paused:
        position = accumulated_.load() + basePosition_.load();
        break;
    default:
        position = elapsed() + basePosition_.load();
        break;
    }
    // The clock runs on while the device plays out the last block, padded
    // to a whole buffer, and a seek may ask for a time past the last
    // sample: the position stops at the end.
    const int64_t end = duration();
    return end >= 0 && position > end ? end : position;
}

void PlayerSession::audioThreadBody(void* context, PlaybackThread* thread) {
    auto* session = static_cast<PlayerSession*>(context);
    while (thread->checkpoint()) {
        session->audioPass(thread);
    }
}

void PlayerSession::videoThreadBody(void* context, PlaybackThread* thread) {
    auto* session = static_cast<PlayerSession*>(context);
    while (thread->checkpoint()) {
        session->videoPass(thread);
    }
}

void PlayerSession::audioPass(PlaybackThread* thread) {
    if (pendingCount_ > 0) {
        writePending();
        return;
    }
    if (draining_) {
        drain(thread);
        return;
    }
    // The stretcher takes whole blocks; at normal speed any part will do.
    const int64_t need = stretcher_ != nullptr ? kFramesPerBuffer : 1;
    if (ring_.end() - nextFrame_ < need) {
        int64_t t = 0;
        AudioBuffer* buffer = audioStream_.takeBuffer(t);
        if (buffer != nullptr) {
            const uint32_t n = buffer->length();
            const uint32_t skip = framesBefore(audioBefore_, t, n);
            if (skip < n) {
                audioBefore_ = -1;
                mixer_.mix(*buffer, intermediary_);
                ring_.append(intermediary_ + skip, n - skip);
            }
            audioCache_.release(buffer);
        } else if (!audioStream_.isEndOfStream()) {
            audioStream_.waitForBuffer(kIdleWaitMilliseconds);
        } else if (ring_.end() > nextFrame_) {
            // The stretcher takes whole blocks: the last one is padded, and
            // only its sound is played.
            if (soundEnd_ < 0) {
                soundEnd_ = ring_.end();
            }
            ring_.appendSilence(static_cast<uint32_t>(need - (ring_.end() - nextFrame_)));
        } else {
            draining_ = true;
            drainStart_ = clock_.now();
        }
        return;
    }
    const int64_t available = ring_.end() - nextFrame_;
    const uint32_t frames =
        available < kFramesPerBuffer ? static_cast<uint32_t>(available) : kFramesPerBuffer;
    ring_.read(nextFrame_, frames, intermediary_);
    const int64_t blockStart = nextFrame_;
    nextFrame_ += frames;
    // The time just after the block's last sample, relative to the base.
    const int64_t t = samplesToNanoseconds(nextFrame_);
    uint32_t n = frames;

    if (speed() != Normal && stretcher_ != nullptr) {
        uint32_t count = 0;
        const float* stretched = stretcher_->process(intermediary_, &count);
        std::memcpy(intermediary_, stretched, count * sizeof(float));
        n = count;
        if (soundEnd_ >= 0 && soundEnd_ < nextFrame_) {
            // The padded block: its share of the stretched sound, no more.
            const int64_t sound = soundEnd_ > blockStart ? soundEnd_ - blockStart : 0;
            n = static_cast<uint32_t>((static_cast<uint64_t>(count) * sound + frames / 2) / frames);
            if (n == 0) {
                timeline_.record(blockStart, frames, 0);
                return;
            }
        }
    }
    const float* block = intermediary_;
    if (clockMode() != AudioClock) {
        const int64_t c = elapsed();
        const int64_t d = samplesToNanoseconds(n);
        if (t - d - c < -kLateAudioLimit) {
            timeline_.record(blockStart, frames, 0);
            return;
        }
        if (!audioOutputOpen_ && t - d - c > 0) {
            // Without a device nothing paces this thread: wait until the
            // block is due so that silent playback follows the clock.
            clock_.sleep(toMillisecondsRounded(mediaToWall(t - d - c)));
        }
        const int64_t drift = audioClockElapsed() - c;
        if (absolute(drift) >= kDriftResetLimit) {
            driftAverage_ = 0;
            driftCount_ = 0;
        } else {
            driftAverage_ = (static_cast<int64_t>(driftCount_) * driftAverage_ + drift) /
                            (static_cast<int64_t>(driftCount_) + 1);
            if (driftCount_ < kDriftWindow) {
                ++driftCount_;
            } else if (absolute(driftAverage_) >= kLateAudioLimit && audioOutputOpen_) {
                const int64_t bound = (static_cast<int64_t>(n) * 10 + 50) / 100;
                int64_t target = n + rescale(driftAverage_, kNanoseconds, audioTimeBase_);
                if (target < n - bound) {
                    target = n - bound;
                } else if (target > n + bound) {
                    target = n + bound;
                }
                const auto resampled = static_cast<uint32_t>(target);
                float* out = intermediary_ + n;
                const float step = 1.0f / (static_cast<float>(resampled) / static_cast<float>(n));
                float p = 0.0f;
                for (uint32_t k = 0; k < resampled; ++k) {
                    auto index = static_cast<uint32_t>(p);
                    out[k] = intermediary_[index < n ? index : n - 1];
                    p += step;
                }
                block = out;
                n = resampled;
            }
        }
    }
    if (!deviceStarted_) {
        // Started with its first block at hand, so that it never runs dry.
        startDevice(blockStart);
    }
    timeline_.record(blockStart, frames, n);
    pending_ = block;
    pendingCount_ = n;
    writePending();
}

void PlayerSession::startDevice(int64_t mediaFrame) {
    audioOutput_->start();
    deviceStarted_ = true;
    timeline_.started(clock_.now());
    if (!resuming_ || !audioOutputOpen_) {
        return;
    }
    // A device that starts again drops the beginning of what it is given
    // (about 9 ms through PulseAudio): after a pause a short silence goes
    // first, so that the sound continues without a gap.
    static const float silence[kLeadInMaxFrames] = {};
    const int64_t frames = rescale(kLeadInMilliseconds, kMilliseconds, audioTimeBase_);
    const auto leadIn =
        static_cast<uint32_t>(frames < kLeadInMaxFrames ? frames : kLeadInMaxFrames);
    audioOutput_->write(silence, leadIn);
    timeline_.record(mediaFrame, 0, leadIn);
    timeline_.taken(leadIn);
    resuming_ = false;
}

void PlayerSession::writePending() {
    uint32_t space = 0;
    if (!audioOutputOpen_ || !audioOutput_->writeSpace(&space)) {
        // No device to wait for (or one that cannot say how full it is):
        // a blocking write paces the thread, a failed one is ignored.
        audioOutput_->write(pending_, pendingCount_);
        timeline_.taken(pendingCount_);
        pendingCount_ = 0;
        timeline_.update(0, clock_.now());
        return;
    }
    if (space == 0) {
        updateTimeline();
        clock_.sleep(kDeviceWaitMilliseconds);
        return;
    }
    const uint32_t frames = space < pendingCount_ ? space : pendingCount_;
    audioOutput_->write(pending_, frames);
    timeline_.taken(frames);
    pending_ += frames;
    pendingCount_ -= frames;
    updateTimeline();
}

void PlayerSession::updateTimeline() {
    uint32_t space = 0;
    if (!audioOutputOpen_ || !audioOutput_->writeSpace(&space)) {
        return;
    }
    const uint32_t whole = deviceSpaceAtOpen_.load();
    timeline_.update(space < whole ? whole - space : 0, clock_.now());
}

void PlayerSession::drain(PlaybackThread* thread) {
    uint32_t space = 0;
    const uint32_t whole = deviceSpaceAtOpen_.load();
    const bool reported = audioOutputOpen_ && audioOutput_->writeSpace(&space);
    const int64_t limit = samplesToNanoseconds(whole) + kDrainSlack;
    if (reported && space < whole && clock_.now() - drainStart_ < limit) {
        timeline_.update(whole - space, clock_.now());
        clock_.sleep(kDeviceWaitMilliseconds);
        return;
    }
    draining_ = false;
    audioOutput_->stop();
    deviceStarted_ = false;
    if (hasVideo_) {
        videoThread_.park();
    }
    endOfFile();
    thread->parkSelf();
}

int64_t PlayerSession::silenceDevice() {
    updateTimeline();
    const int64_t heard = audioClockElapsed();
    audioOutput_->stop();
    resuming_ = resuming_ || deviceStarted_;
    deviceStarted_ = false;
    int64_t frame = rescale(heard, kNanoseconds, audioTimeBase_);
    if (frame < ring_.oldest()) {
        frame = ring_.oldest();
    }
    if (frame > ring_.end()) {
        frame = ring_.end();
    }
    nextFrame_ = frame;
    pendingCount_ = 0;
    draining_ = false;
    {
        std::lock_guard<std::mutex> lock(shownLock_);
        timeline_.reset(frame, static_cast<uint32_t>(audioTimeBase_.den));
        shownHeard_ = samplesToNanoseconds(frame);
    }
    renewStretcher();
    return frame;
}

uint32_t PlayerSession::framesBefore(int64_t before, int64_t end, uint32_t frames) const {
    if (before < 0) {
        return 0;
    }
    if (end <= before) {
        return frames;
    }
    const int64_t start = end - samplesToNanoseconds(frames);
    return start < before
               ? static_cast<uint32_t>(rescale(before - start, kNanoseconds, audioTimeBase_))
               : 0;
}

void PlayerSession::resetAudio() {
    soundEnd_ = -1;
    deviceStarted_ = false;
    resuming_ = false;
    ring_.reset(0);
    nextFrame_ = 0;
    pendingCount_ = 0;
    draining_ = false;
    std::lock_guard<std::mutex> lock(shownLock_);
    timeline_.reset(0, static_cast<uint32_t>(audioTimeBase_.den));
    shownHeard_ = 0;
}

void PlayerSession::videoPass(PlaybackThread* thread) {
    int64_t t = heldTime_;
    Frame* picture = heldPicture_;
    heldPicture_ = nullptr;
    if (picture == nullptr) {
        picture = nextPicture(thread, t);
        if (picture == nullptr) {
            return;
        }
    }
    // A picture is shown at its own time on the clock of the sound heard, so
    // that the one on screen is never more than a frame behind the sound; an
    // early one waits for it. A picture alone keeps to the wall clock (the
    // video clock follows the pictures themselves). The wait is media time,
    // slept as wall time at the current speed, in short slices so that a
    // control operation parks this thread at once.
    const int64_t clock = clockMode() == AudioClock ? elapsed() : wallElapsed();
    const int64_t wait = toMillisecondsRounded(mediaToWall(t - clock));
    if (wait > kVideoWaitSliceMilliseconds) {
        clock_.sleep(kVideoWaitSliceMilliseconds);
        heldPicture_ = picture;
        heldTime_ = t;
        return;
    }
    clock_.sleep(wait);
    videoOutput_->present(picture);
    frameCache_.release(picture);
}

Frame* PlayerSession::nextPicture(PlaybackThread* thread, int64_t& t) {
    Frame* picture = videoStream_.takeFrame(t);
    if (picture == nullptr) {
        if (!hasAudio_ && videoStream_.isEndOfStream()) {
            endOfFile();
            thread->parkSelf();
        } else {
            clock_.sleep(kIdleWaitMilliseconds);
        }
        return nullptr;
    }
    if (videoBefore_ >= 0) {
        if (t < videoBefore_) {
            frameCache_.release(picture);
            return nullptr;
        }
        videoBefore_ = -1;
    }
    t -= basePosition_.load();
    lastVideoTime_.store(t);
    lastVideoWallTime_.store(clock_.now());
    int64_t duration = t - previousVideoTime_;
    if (static_cast<uint64_t>(duration) > kFrameDurationCeiling) {
        duration = lastFrameDuration_;
    }
    lastFrameDuration_ = duration;
    previousVideoTime_ = t;

    if (!firstPictureShown_) {
        videoOutput_->present(picture);
        frameCache_.release(picture);
        firstPictureShown_ = true;
        return nullptr;
    }
    if (clockMode() != VideoClock) {
        const int64_t c = elapsed();
        const int64_t tolerance =
            duration > kPictureToleranceFloor ? duration : kPictureToleranceFloor;
        const int64_t lead = t - c;
        if (absolute(lead) < kDriftResetLimit && lead < -tolerance) {
            frameCache_.release(picture);
            return nullptr;
        }
    }
    return picture;
}

void PlayerSession::releaseHeldPicture() {
    if (heldPicture_ != nullptr) {
        frameCache_.release(heldPicture_);
        heldPicture_ = nullptr;
    }
}

void PlayerSession::endOfFile() {
    VDN_LOG_INFO(kModule, "End of file reached");
    clearPicture();
    int64_t base = beginning() > 0 ? beginning() : 0;
    if (dataReader_.seek(base)) {
        resetTiming(base);
        changeState(Stopped);
        changeState(Paused);
        changeSpeed(Normal);
        return;
    }
    closePipeline();
    changeState(Closed);
}

void PlayerSession::clearPicture() {
    if (videoOutput_ != nullptr) {
        videoOutput_->clear();
    }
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

void PlayerSession::renewStretcher() {
    if (stretcher_ != nullptr && !buildStretcher(speed())) {
        changeSpeed(Normal);
    }
}

bool PlayerSession::buildStretcher(int32_t speed) {
    destroyObject(*allocator_, stretcher_);
    stretcher_ = nullptr;
    if (speed == Normal) {
        return true;
    }
    stretcher_ = createObject<TimeStretcher>(*allocator_, allocator_, 2048u, 4096u,
                                             speed == Halfed ? 0.5f : 2.0f);
    if (stretcher_ == nullptr || !stretcher_->valid()) {
        // Without a stretcher the sound would change pitch: keep normal speed.
        VDN_LOG_ERROR(kModule, "Failed to create time stretcher! Keeping normal speed.");
        destroyObject(*allocator_, stretcher_);
        stretcher_ = nullptr;
        return false;
    }
    return true;
}

void PlayerSession::changeSpeed(int32_t speed) {
    if (!buildStretcher(speed)) {
        speed = Normal;
    }
    speed_.store(speed, std::memory_order_release);
    VDN_LOG_INFO(kModule, "Changed speed to %s", speedName(speed));
    if (speedCallback_.function != nullptr) {
        speedCallback_.function(speedCallback_.context, speed);
    }
}

} // namespace Veradin
