/*
 * Builds the coded streams of a recording from the options. For each requested audio or video
 * stream it picks and configures an encoder and adds tags. code then encodes one repetition of
 * content and wraps it in a PacketSequence that repeats it to the full duration. Only the main
 * audio stream takes the rate, turns, Opus mapping, PCM bit depth and extra tags from the options;
 * extra audio streams use codec defaults. build puts audio before video and refuses duplicate ids.
 */
#include "RecordingBuilder.h"

#include "DiracStreamEncoder.h"
#include "OpusStreamEncoder.h"
#include "PcmStreamEncoder.h"
#include "SpeexStreamEncoder.h"
#include "TheoraStreamEncoder.h"
#include "VorbisStreamEncoder.h"
#include "VpxStreamEncoder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MakeRecording {

namespace {

const char* const kCodes[] = {"SED", "LAW1", "LAW2", "PROT", "PROK", "OBR", "OSK",
                              "SWI", "BIEG", "PELN", "POW",  "POZ",  "SALA"};
const char* const kNames[] = {"Sędzia",  "Ławnik 1",  "Ławnik 2", "Protokolant", "Prokurator",
                              "Obrońca", "Oskarżony", "Świadek",  "Biegły",      "Pełnomocnik",
                              "Powód",   "Pozwany",   "Sala"};

} // namespace

// Channels beyond the fixed role list get numbered names counted from 1: channel 13 gets
// CODE13=MIC14 and NAME13=Mikrofon 14.
TagList RecordingBuilder::channelTags(uint32_t channels) {
    TagList tags;
    for (uint32_t k = 0; k < channels; ++k) {
        const bool known = k < std::size(kCodes);
        tags.emplace_back("CODE" + std::to_string(k),
                          known ? kCodes[k] : "MIC" + std::to_string(k + 1));
        tags.emplace_back("NAME" + std::to_string(k),
                          known ? kNames[k] : "Mikrofon " + std::to_string(k + 1));
    }
    return tags;
}

void RecordingBuilder::code(OutputStream& s) const {
    const double ups = s.encoder->format().unitsPerSecond();
    // A loop shorter than the duration is coded once and repeated. A loop that is zero, negative
    // or not shorter than the duration makes the whole duration coded.
    const double loop =
        options_.loop > 0 && options_.loop < options_.duration ? options_.loop : options_.duration;
    // Seconds become stream units. A duration of 7200 s with a 10 s loop at 48000 Hz gives total
    // 345,600,000 and base 480,000, so only 480,000 samples are encoded.
    const int64_t total = std::llround(options_.duration * ups);
    const int64_t base = std::llround(loop * ups);
    const int64_t start = std::llround(options_.start * ups);
    // Encoding starts at the stream's start position because the content depends on position. The
    // encoder's delay becomes the sequence's tail so the decoder still yields the whole length.
    std::vector<Packet> packets = s.encoder->encode(start, base);
    s.packets = std::make_unique<PacketSequence>(std::move(packets), base, total, start,
                                                 s.encoder->delay());
}

std::unique_ptr<OutputStream> RecordingBuilder::makeAudio(Codec codec, uint64_t id,
                                                          uint32_t channels, bool main) const {
    auto s = std::make_unique<OutputStream>();
    s->id = id;
    // A rate of 0 lets each codec below use its own default.
    uint32_t rate = main ? options_.rate : 0;
    switch (codec) {
    case Codec::Speex:
        s->encoder = std::make_shared<SpeexStreamEncoder>(rate ? rate : 16000, channels);
        break;
    case Codec::Vorbis:
        s->encoder = std::make_shared<VorbisStreamEncoder>(rate ? rate : 44100, channels);
        break;
    case Codec::Opus: {
        if (rate && rate != 48000)
            throw std::runtime_error("Opus streams are written at 48000 Hz only");
        int family = main ? options_.opusMapping : -1;
        // Without an explicit mapping, streams of up to two channels use family 0 and streams with
        // more use 255.
        if (family < 0)
            family = channels <= 2 ? 0 : 255;
        s->encoder = std::make_shared<OpusStreamEncoder>(channels, family);
        break;
    }
    case Codec::Pcm:
        s->encoder = std::make_shared<PcmStreamEncoder>(rate ? rate : 44100, channels,
                                                        main ? options_.pcmBitDepth : 32);
        break;
    default:
        throw std::runtime_error("not an audio codec");
    }
    // Turns must be set before code runs, because encode reads them from the format.
    if (main)
        s->encoder->setTurns(options_.turns);
    if (options_.channelTags)
        s->tags = channelTags(channels);
    if (main)
        s->tags.insert(s->tags.end(), options_.extraTags.begin(), options_.extraTags.end());
    code(*s);
    return s;
}

std::unique_ptr<OutputStream> RecordingBuilder::makeVideo(Codec codec, uint64_t id) const {
    auto s = std::make_unique<OutputStream>();
    s->id = id;
    const uint32_t w = options_.width, h = options_.height, n = options_.fpsNum,
                   d = options_.fpsDen;
    // Keyframes come about once a second, rounded and never less than every frame: 25/1 gives an
    // interval of 25, and 30000/1001 gives 30.
    const uint32_t keyframeInterval =
        std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(static_cast<double>(n) / d)));
    switch (codec) {
    case Codec::Theora:
        s->encoder = std::make_shared<TheoraStreamEncoder>(w, h, n, d, keyframeInterval);
        break;
    case Codec::Vp8:
    case Codec::Vp9:
        s->encoder = std::make_shared<VpxStreamEncoder>(codec, w, h, n, d, keyframeInterval);
        break;
    case Codec::Dirac:
        s->encoder = std::make_shared<DiracStreamEncoder>(w, h, n, d, options_.diracFrameGranules);
        break;
    default:
        throw std::runtime_error("not a video codec");
    }
    code(*s);
    return s;
}

std::vector<std::unique_ptr<OutputStream>> RecordingBuilder::build(uint64_t idOffset) const {
    std::vector<std::unique_ptr<OutputStream>> streams;
    if (options_.audio)
        streams.push_back(
            makeAudio(*options_.audio, options_.audioId + idOffset, options_.channels, true));
    for (const StreamSpec& a : options_.extraAudio)
        streams.push_back(makeAudio(a.codec, a.id + idOffset, a.channels, false));
    if (options_.video)
        streams.push_back(makeVideo(*options_.video, options_.videoId + idOffset));
    for (const StreamSpec& v : options_.extraVideo)
        streams.push_back(makeVideo(v.codec, v.id + idOffset));
    // Ids are compared after the offset is added, across all streams, so a clash between any two
    // streams throws.
    for (size_t i = 0; i < streams.size(); ++i)
        for (size_t j = i + 1; j < streams.size(); ++j)
            if (streams[i]->id == streams[j]->id)
                throw std::runtime_error("two streams with id " + std::to_string(streams[i]->id));
    return streams;
}

} // namespace MakeRecording
