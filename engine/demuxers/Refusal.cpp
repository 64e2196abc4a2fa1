/*
 * Records the first refusal cause with its codec name and turns it into an English sentence for
 * the log.
 */
#include "demuxers/Refusal.h"

#include <cstdio>
#include <cstring>

namespace Veradin {

void Refusal::note(Reason reason, const char* codec) {
    // A NONE reason is ignored, and once a cause is kept later ones are dropped.
    if (reason_ != NONE || reason == NONE) {
        return;
    }
    reason_ = reason;
    // Names longer than 47 characters are cut to fit; a null codec is stored as empty.
    std::snprintf(codec_, sizeof codec_, "%s", codec != nullptr ? codec : "");
}

void Refusal::describe(char* text, uint32_t capacity) const {
    if (capacity == 0) {
        return;
    }
    switch (reason_) {
    case UNSUPPORTED_CODEC:
        // Without a codec name the sentence leaves out the format.
        if (codec_[0] == '\0') {
            std::snprintf(text, capacity, "it is coded in a format the engine does not play");
        } else {
            std::snprintf(text, capacity, "it is coded in %s, which the engine does not play",
                          codec_);
        }
        break;
    case ENCRYPTED:
        std::snprintf(text, capacity, "its %s stream is encrypted", codec_);
        break;
    case DAMAGED_HEADER:
        std::snprintf(text, capacity, "its %s stream's codec header is missing or damaged", codec_);
        break;
    default:
        text[0] = '\0';
        break;
    }
}

} // namespace Veradin
