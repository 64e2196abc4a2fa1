// Audio demuxed from Matroska files that other muxers wrote from the
// generator's Ogg recordings decodes to exactly the samples of the Ogg file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MatroskaTestSupport.h"
#include "decoder/DecoderRegistry.h"
#include "memory/AudioBuffer.h"

using namespace MatroskaTest;

namespace {

// The first audio stream of a file decoded into whole buffers of 4096
// samples, channel after channel.
std::vector<float> decodeAudio(const std::string& path) {
    std::vector<float> samples;
    Opened file(path);
    EXPECT_TRUE(file.opened) << path;
    const StreamDescription* audio = nullptr;
    for (uint32_t i = 0; file.opened && i < file.streams.count(); ++i) {
        if (audio == nullptr && file.streams[i].mediaType == MEDIA_AUDIO) {
            audio = &file.streams[i];
        }
        file.demuxer->setStreamEnabled(file.streams[i].id, false);
    }
    if (audio == nullptr) {
        return samples;
    }
    file.demuxer->setStreamEnabled(audio->id, true);
    AudioDecoder* decoder = createDecoder<AudioDecoder>(audio->codec, file.heap);
    AudioBuffer buffer(&file.heap);
    if (decoder == nullptr || !decoder->open(*audio) || !buffer.allocate(audio->channels, 4096)) {
        ADD_FAILURE() << path;
    } else {
        uint32_t id;
        Packet packet;
        while (file.demuxer->readPacket(id, packet)) {
            bool consumed = false;
            while (!consumed) {
                bool full = false;
                consumed = decoder->decode(packet, buffer, full);
                if (full) {
                    samples.insert(samples.end(), buffer.data(),
                                   buffer.data() + buffer.channels() * buffer.samples());
                }
            }
        }
    }
    buffer.release();
    if (decoder != nullptr) {
        decoder->close();
        destroyDecoder(decoder, file.heap);
    }
    return samples;
}

} // namespace

TEST(MatroskaDecodeTest, DecodedAudioEqualsTheOggRecording) {
    const struct {
        const char* matroska;
        const char* ogg;
    } cases[] = {
        {"mkvmerge-vorbis-theora.mkv", "theora-160x120.ogg"},
        {"ffmpeg-vorbis-13ch.mka", "vorbis-13ch.ogg"},
        {"mkvmerge-opus.webm", "opus-mono.ogg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.matroska);
        const auto matroska = decodeAudio(ownFixture(c.matroska));
        const auto ogg = decodeAudio(fixture(c.ogg));
        // The Matroska file loses its last frame (in a final BlockGroup), so
        // it may hold one buffer less.
        ASSERT_GT(matroska.size(), 0u);
        ASSERT_LE(matroska.size(), ogg.size());
        ASSERT_GE(matroska.size() + 13 * 4096, ogg.size());
        size_t differing = 0;
        for (size_t i = 0; i < matroska.size(); ++i) {
            differing += matroska[i] != ogg[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u);
    }
}
