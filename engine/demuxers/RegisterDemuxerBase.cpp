/*
 * Builds the demuxer registry as a singly linked list in construction order, with gLast as the
 * tail so each append takes constant time.
 */
#include "demuxers/RegisterDemuxerBase.h"

namespace Veradin {

namespace {

// Zero-initialised before any constructor runs.
RegisterDemuxerBase* gFirst;
RegisterDemuxerBase* gLast;

} // namespace

RegisterDemuxerBase::RegisterDemuxerBase(const char* name) : name_(name) {
    if (gLast == nullptr) {
        gFirst = this;
    } else {
        gLast->next_ = this;
    }
    gLast = this;
}

RegisterDemuxerBase* RegisterDemuxerBase::first() {
    return gFirst;
}

} // namespace Veradin
