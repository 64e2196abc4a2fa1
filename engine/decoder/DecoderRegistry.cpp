/*
 * Holds the static registration records of every audio and video codec adapter, together with the
 * lookup that walks them. Each record's constructor links it into the list of its base type, so
 * createDecoder() scans that list from its head and builds the first match through the record's
 * create(), which places the adapter in allocator memory. The template's body is defined only
 * here, so the two explicit instantiations at the end are what make the AudioDecoder and
 * VideoDecoder versions available to other files.
 */
#include "decoder/DecoderRegistry.h"

#include "decoder/RegisterDecoder.h"
#include "decoder/codecs/audio/OpusDecoder.h"
#include "decoder/codecs/audio/PCMDecoder.h"
#include "decoder/codecs/audio/SpeexDecoder.h"
#include "decoder/codecs/audio/VorbisDecoder.h"
#include "decoder/codecs/video/DiracDecoder.h"
#include "decoder/codecs/video/TheoraDecoder.h"
#include "decoder/codecs/video/VP8Decoder.h"
#include "decoder/codecs/video/VP9Decoder.h"

namespace Veradin {

namespace {

// The records live here, beside the lookup, so that linking the lookup from
// the static library always links every record too. Definition order is the
// list order.
const RegisterDecoder<AudioDecoder, OpusDecoder> registerOpus("Opus", CODEC_OPUS);
const RegisterDecoder<AudioDecoder, PCMDecoder> registerPcm("PCM", CODEC_PCM);
const RegisterDecoder<AudioDecoder, SpeexDecoder> registerSpeex("Speex", CODEC_SPEEX);
const RegisterDecoder<AudioDecoder, VorbisDecoder> registerVorbis("Vorbis", CODEC_VORBIS);
const RegisterDecoder<VideoDecoder, DiracDecoder> registerDirac("Dirac", CODEC_DIRAC);
const RegisterDecoder<VideoDecoder, TheoraDecoder> registerTheora("Theora", CODEC_THEORA);
const RegisterDecoder<VideoDecoder, VP8Decoder> registerVp8("VP8", CODEC_VP8);
const RegisterDecoder<VideoDecoder, VP9Decoder> registerVp9("VP9", CODEC_VP9);

} // namespace

template <class Base> Base* createDecoder(uint32_t codec, Allocator& allocator) {
    // The walk follows definition order, so when two records name the same codec the one defined
    // earlier always wins.
    for (auto* record = RegisterDecoderBase<Base>::head(); record != nullptr;
         record = record->next) {
        if (record->codec == codec) {
            return record->create(allocator);
        }
    }
    // A codec with no record in this list, such as a video codec asked of the audio list, ends
    // here.
    return nullptr;
}

template AudioDecoder* createDecoder<AudioDecoder>(uint32_t codec, Allocator& allocator);
template VideoDecoder* createDecoder<VideoDecoder>(uint32_t codec, Allocator& allocator);

} // namespace Veradin
