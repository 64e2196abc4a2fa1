/*
 * Maps a codec identifier to the class that drives that codec's library alone, and returns the
 * object constructed but not yet opened. Any codec not listed gives null. VP8 and VP9 share one
 * libvpx class and differ only in the decoder interface passed to its constructor.
 */
#include "BareDecoder.h"

#include <vpx/vp8dx.h>

#include "BareDiracDecoder.h"
#include "BareOpusDecoder.h"
#include "BarePcmDecoder.h"
#include "BareSpeexDecoder.h"
#include "BareTheoraDecoder.h"
#include "BareVorbisDecoder.h"
#include "BareVpxDecoder.h"

namespace VeradinBench {

std::unique_ptr<BareDecoder> createBareDecoder(Veradin::CodecId codec) {
    switch (codec) {
    case Veradin::CODEC_SPEEX:
        return std::make_unique<BareSpeexDecoder>();
    case Veradin::CODEC_VORBIS:
        return std::make_unique<BareVorbisDecoder>();
    case Veradin::CODEC_OPUS:
        return std::make_unique<BareOpusDecoder>();
    case Veradin::CODEC_PCM:
        return std::make_unique<BarePcmDecoder>();
    case Veradin::CODEC_THEORA:
        return std::make_unique<BareTheoraDecoder>();
    case Veradin::CODEC_DIRAC:
        return std::make_unique<BareDiracDecoder>();
    case Veradin::CODEC_VP8:
        return std::make_unique<BareVpxDecoder>(vpx_codec_vp8_dx());
    case Veradin::CODEC_VP9:
        return std::make_unique<BareVpxDecoder>(vpx_codec_vp9_dx());
    // Every codec without a case above ends here.
    default:
        return nullptr;
    }
}

} // namespace VeradinBench
