/*
 * Runs one file through the engine's demuxing and decoding threads and counts what comes out of
 * them. The constructor builds every part on one malloc heap, gives each decoder stream its cache
 * and gives the reader both streams. start must succeed before drain. drain rewinds the input on
 * each call, so it can run many times on the same open file.
 */
#include "DecodingPath.h"

#include <chrono>
#include <thread>

using namespace Veradin;

namespace VeradinBench {

DecodingPath::DecodingPath()
    : audioCache_(&heap_), frameCache_(&heap_), audio_(&heap_, &audioCache_),
      video_(&heap_, &frameCache_), reader_(&heap_, &audio_, &video_), input_(&heap_) {}

DecodingPath::~DecodingPath() {
    // Only stops what start set running; started_ stays false when the reader's threads did not
    // start.
    if (started_) {
        reader_.stop();
    }
}

bool DecodingPath::start(const std::string& path) {
    started_ = reader_.start();
    return started_ && file_.open(path.c_str(), FileHandle::Read);
}

bool DecodingPath::drain(Taken& taken) {
    input_.attach(&file_);
    input_.rewind();
    if (!reader_.open(&input_)) {
        input_.detach();
        return false;
    }
    bool audioEnded = false;
    bool videoEnded = false;
    while (!audioEnded || !videoEnded) {
        int64_t timestamp;
        bool idle = true;
        // Each buffer and frame goes back to its cache as soon as it is counted, so this thread
        // holds nothing taken from one pass of the loop to the next.
        if (AudioBuffer* buffer = audio_.takeBuffer(timestamp)) {
            taken.samples += buffer->samples();
            audioCache_.release(buffer);
            idle = false;
        }
        if (Frame* frame = video_.takeFrame(timestamp)) {
            ++taken.pictures;
            frameCache_.release(frame);
            idle = false;
        }
        // A stream without a description counts as ended, so a file with only audio or only video
        // still ends the loop.
        audioEnded = audio_.description() == nullptr || audio_.isEndOfStream();
        videoEnded = video_.description() == nullptr || video_.isEndOfStream();
        // Waiting as the playback threads wait, not polling: a poll would
        // take a core from the decoder's threads.
        if (idle && !audioEnded) {
            audio_.waitForBuffer(2);
        } else if (idle) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    reader_.close();
    input_.detach();
    return true;
}

} // namespace VeradinBench
