/*
 * Encodes mono float samples into an Ogg Opus file at path_ with libopusenc. open creates the
 * encoder, sets bitrate_ and only then publishes space_ and open_; write feeds samples to the
 * encoder; writeSpace reports the buffer size only while open. close clears open_, drains the
 * encoder unless a failure occurred, and destroys it; the destructor calls close. fail prints the
 * libopusenc error and sets failed_, after which write refuses and close skips draining.
 */
#include "OggOpusOutput.h"

#include <cstdio>

#include <opusenc.h>

OggOpusOutput::~OggOpusOutput() {
    close();
}

bool OggOpusOutput::open(uint32_t sampleRate, uint32_t framesPerBuffer) {
    // A second open while an encoder exists returns false without touching it.
    if (encoder_ != nullptr) {
        return false;
    }
    // Cleared so a failure from an earlier file does not block this one.
    failed_.store(false);
    OggOpusComments* comments = ope_comments_create();
    if (comments == nullptr) {
        fail("cannot start the Opus encoder", OPE_ALLOC_FAIL);
        return false;
    }
    int error = OPE_OK;
    // Mapping family 0: one mono stream, as every Ogg Opus player reads it.
    encoder_ =
        ope_encoder_create_file(path_, comments, static_cast<opus_int32>(sampleRate), 1, 0, &error);
    ope_comments_destroy(comments);
    if (encoder_ == nullptr) {
        fail("cannot create the Ogg Opus file", error);
        return false;
    }
    error = ope_encoder_ctl(encoder_, OPUS_SET_BITRATE(bitrate_));
    if (error != OPE_OK) {
        fail("cannot set the Opus bit rate", error);
        // On a bit-rate failure the encoder is destroyed and encoder_ reset, so nothing stays half
        // open and a later open can try again.
        ope_encoder_destroy(encoder_);
        encoder_ = nullptr;
        return false;
    }
    space_.store(framesPerBuffer);
    open_.store(true);
    return true;
}

void OggOpusOutput::close() {
    if (encoder_ == nullptr) {
        return;
    }
    // open_ is cleared before the encoder is drained and destroyed, so writeSpace reports 0 frames
    // from this point.
    open_.store(false);
    // After a failure the encoder is destroyed without draining.
    if (!failed_.load()) {
        const int error = ope_encoder_drain(encoder_);
        if (error != OPE_OK) {
            fail("cannot complete the Ogg Opus file", error);
        }
    }
    ope_encoder_destroy(encoder_);
    encoder_ = nullptr;
}

bool OggOpusOutput::write(const float* samples, uint32_t frames) {
    if (encoder_ == nullptr || failed_.load()) {
        return false;
    }
    const int error = ope_encoder_write_float(encoder_, samples, static_cast<int>(frames));
    if (error != OPE_OK) {
        fail("cannot encode to the Ogg Opus file", error);
        return false;
    }
    return true;
}

bool OggOpusOutput::writeSpace(uint32_t* frames) {
    const bool open = open_.load();
    *frames = open ? space_.load() : 0;
    return open;
}

void OggOpusOutput::fail(const char* what, int error) {
    std::fprintf(stderr, "veradin-cli render: %s '%s': %s\n", what, path_, ope_strerror(error));
    failed_.store(true);
}
