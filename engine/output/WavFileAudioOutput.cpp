/*
 * Writes mono 32-bit float samples into a WAV file that stands in for an audio device. open
 * creates the file and writes a 58-byte header for zero samples; write appends the raw floats and
 * counts frames in framesWritten_; close seeks back to the start and rewrites the header with the
 * final counts. A failed write or header completion sets failed_, after which write refuses every
 * block until the next open. open_ and space_ are atomics read by writeSpace, which reports the
 * whole buffer as free while the output is open.
 */
#include "output/WavFileAudioOutput.h"

#include <cstring>

#include "logging/Log.h"

namespace Veradin {

namespace {

constexpr const char* kModule = "WAV file output";
// Format tag for IEEE float samples in the fmt chunk.
constexpr uint16_t kFormatIeeeFloat = 3;

// Copies exactly four characters, no terminator; each helper returns the position after what it
// wrote so that calls chain.
uint8_t* putTag(uint8_t* at, const char* tag) {
    std::memcpy(at, tag, 4);
    return at + 4;
}

// Little-endian, low byte first, as RIFF requires: 0x1234 is written as 34 12.
uint8_t* put16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    return at + 2;
}

uint8_t* put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
    return at + 4;
}

} // namespace

WavFileAudioOutput::~WavFileAudioOutput() {
    close();
}

bool WavFileAudioOutput::open(uint32_t sampleRate, uint32_t framesPerBuffer) {
    if (file_.isOpen()) {
        VDN_LOG_ERROR(kModule, "Audio output is already opened");
        return false;
    }
    // Reset even if creating the file fails below, so framesWritten() reads 0 and failed() false
    // after any open attempt.
    framesWritten_.store(0);
    failed_.store(false);
    if (!file_.open(path_, FileHandle::Write | FileHandle::Create)) {
        VDN_LOG_ERROR(kModule, "Failed to create file '%s'!", path_);
        return false;
    }
    // A placeholder for zero frames; it puts the samples at offset kHeaderSize, and close
    // overwrites it with the real sizes.
    if (!writeHeader(sampleRate, 0)) {
        VDN_LOG_ERROR(kModule, "Failed to write to file '%s'!", path_);
        file_.close();
        return false;
    }
    sampleRate_ = sampleRate;
    space_.store(framesPerBuffer);
    // Set last, so writeSpace reports space only once the file and space_ are ready.
    open_.store(true);
    return true;
}

void WavFileAudioOutput::close() {
    if (!file_.isOpen()) {
        return;
    }
    open_.store(false);
    // Overwrites the same 58 bytes in place, leaving the samples after them untouched; if the seek
    // fails, writeHeader is skipped.
    if (!file_.seekTo(0) || !writeHeader(sampleRate_, framesWritten_.load())) {
        VDN_LOG_ERROR(kModule, "Failed to complete the header of file '%s'!", path_);
        failed_.store(true);
    }
    file_.close();
}

bool WavFileAudioOutput::write(const float* samples, uint32_t frames) {
    if (!file_.isOpen() || failed_.load()) {
        return false;
    }
    // Summed in 64 bits so it cannot wrap; a block that would pass kMaxFrames is refused whole and
    // nothing of it is written.
    const uint64_t total = framesWritten_.load() + frames;
    if (total > kMaxFrames) {
        VDN_LOG_ERROR(kModule, "File '%s' reached the 4 GiB a WAV file can hold!", path_);
        failed_.store(true);
        return false;
    }
    const uint64_t bytes = static_cast<uint64_t>(frames) * sizeof(float);
    // framesWritten_ is not advanced on a short write, so the header written at close covers only
    // the blocks that went in whole.
    if (file_.write(samples, bytes) != static_cast<int64_t>(bytes)) {
        VDN_LOG_ERROR(kModule, "Failed to write to file '%s'! Disk full?", path_);
        failed_.store(true);
        return false;
    }
    framesWritten_.store(total);
    return true;
}

bool WavFileAudioOutput::writeSpace(uint32_t* frames) {
    const bool open = open_.load();
    *frames = open ? space_.load() : 0;
    return open;
}

bool WavFileAudioOutput::writeHeader(uint32_t sampleRate, uint64_t frames) {
    // The kMaxFrames check in write keeps frames × 4 plus the header within 32 bits.
    const auto dataBytes = static_cast<uint32_t>(frames * sizeof(float));
    uint8_t header[kHeaderSize];
    uint8_t* at = putTag(header, "RIFF");
    // RIFF size counts everything after this field: 50 header bytes plus the data, e.g. 50 + 5096
    // × 4 = 20434.
    at = put32(at, kHeaderSize - 8 + dataBytes);
    at = putTag(at, "WAVE");
    // WAVEFORMATEX: float formats carry the extension size, here 0.
    at = putTag(at, "fmt ");
    // 16 standard bytes plus the 2-byte extension size written last.
    at = put32(at, 18);
    at = put16(at, kFormatIeeeFloat);
    at = put16(at, 1);
    at = put32(at, sampleRate);
    // Byte rate for one channel of 4-byte samples: 22050 Hz gives 88200.
    at = put32(at, sampleRate * static_cast<uint32_t>(sizeof(float)));
    at = put16(at, sizeof(float));
    at = put16(at, 32);
    at = put16(at, 0);
    // Formats other than PCM name their length in frames.
    at = putTag(at, "fact");
    at = put32(at, 4);
    at = put32(at, static_cast<uint32_t>(frames));
    at = putTag(at, "data");
    put32(at, dataBytes);
    // A short write of the header counts as failure.
    return file_.write(header, kHeaderSize) == kHeaderSize;
}

} // namespace Veradin
