/*
 * Checks the decoder registry: createDecoder finds an adapter by codec and by decoder kind or else
 * returns null, destroyDecoder gives back every allocation, and the audio records keep their
 * registration order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "decoder/DecoderRegistry.h"
#include "decoder/RegisterDecoderBase.h"
#include "memory/MallocAllocator.h"

using namespace Veradin;
using Testing::CountingAllocator;

namespace {

TEST(DecoderRegistryTest, EachAudioCodecFindsItsAdapterAndItsMemoryComesBack) {
    const struct {
        CodecId codec;
        const char* name;
    } cases[] = {
        {CODEC_OPUS, "opus"}, {CODEC_PCM, "pcm"}, {CODEC_SPEEX, "speex"}, {CODEC_VORBIS, "vorbis"}};
    for (const auto& c : cases) {
        CountingAllocator allocator;
        AudioDecoder* decoder = createDecoder<AudioDecoder>(c.codec, allocator);
        ASSERT_NE(decoder, nullptr) << c.name;
        EXPECT_STREQ(decoder->name(), c.name);
        EXPECT_EQ(allocator.lastAlignment(), 8u);
        destroyDecoder(decoder, allocator);
        // live() at 0 shows that destroyDecoder freed every allocation createDecoder made for this
        // codec.
        EXPECT_EQ(allocator.live(), 0) << c.name;
    }
}

TEST(DecoderRegistryTest, UnknownAndForeignCodecsFindNothing) {
    MallocAllocator heap;
    for (uint32_t codec :
         {0u, 9u, 1000u, static_cast<uint32_t>(CODEC_THEORA), static_cast<uint32_t>(CODEC_VP9)}) {
        // Ids 0, 9 and 1000 match no record, and video codecs are not found when an audio decoder
        // is requested.
        EXPECT_EQ(createDecoder<AudioDecoder>(codec, heap), nullptr) << codec;
    }
    for (uint32_t codec : {static_cast<uint32_t>(CODEC_OPUS), static_cast<uint32_t>(CODEC_PCM)}) {
        // The lookup also checks the decoder kind, so audio codecs give null when a VideoDecoder
        // is requested.
        EXPECT_EQ(createDecoder<VideoDecoder>(codec, heap), nullptr) << codec;
    }
}

TEST(DecoderRegistryTest, AnEmptyAllocatorGivesNull) {
    CountingAllocator allocator;
    // When every allocation is refused, creation returns null instead of an adapter.
    allocator.setRefusing(true);
    EXPECT_EQ(createDecoder<AudioDecoder>(CODEC_SPEEX, allocator), nullptr);
}

// Other test files may add records of their own; the engine's keep their
// order among them.
TEST(DecoderRegistryTest, AudioListKeepsRegistrationOrder) {
    std::vector<std::string> names;
    for (auto* r = RegisterDecoderBase<AudioDecoder>::head(); r != nullptr; r = r->next) {
        // Records with ids above CODEC_VP9 are skipped. Record names are capitalised, unlike the
        // lowercase names the adapters themselves report.
        if (r->codec <= CODEC_VP9) {
            names.push_back(r->name);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Opus", "PCM", "Speex", "Vorbis"}));
}

} // namespace
