/*
 * Tests undelimitOpusPacket, which turns a self-delimited Opus packet into the standard form by
 * dropping the added length of its last frame. It reports through written how many output bytes it
 * produced and through consumed how many input bytes it used. frame and join build each input from
 * byte runs. Every good case has bytes of a following stream appended, so consumed must stop at
 * the packet's own end. The second test only expects a false return for input that is malformed or
 * too large for the output.
 */
#include <gtest/gtest.h>
#include <vector>

#include "decoder/codecs/audio/OpusFraming.h"

using namespace Veradin;

namespace {

using Bytes = std::vector<uint8_t>;

// Frame bytes 0xA0, 0xA1, ... so that misplaced bytes show.
Bytes frame(uint32_t length, uint8_t first = 0xA0) {
    // Bytes wrap through the uint8_t cast, so frame(300) runs 0xA0 up to 0xFF and then continues
    // from 0x00.
    Bytes f(length);
    for (uint32_t i = 0; i < length; ++i) {
        f[i] = static_cast<uint8_t>(first + i);
    }
    return f;
}

// Concatenates the parts in the order given; an empty list yields an empty vector.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

} // namespace

// Each framing code, as a self-delimited packet followed by the next
// stream's bytes, and the standard packet it stands for.
TEST(OpusFramingTest, EveryCodeLosesItsAddedLength) {
    // Appended after every delimited packet; consumed equal to the delimited size proves these two
    // bytes were left for the next stream.
    const Bytes next = {0x55, 0x66};
    // Each delimited form carries one more length than its standard form. Two-byte lengths add 4
    // times the second byte to the first, so 252, 12 is 252 + 48 = 300. In code 3 the count byte
    // 0xC2 means 2 frames, variable sizes and padding: padding 255 then 2 gives 254 + 2 = 256
    // bytes, frame lengths 1 and the added 2 sum to the 3 frame bytes, and only the added 2 is
    // dropped.
    const struct {
        const char* what;
        Bytes delimited;
        Bytes standard;
    } cases[] = {
        {"code 0", join({{0x00, 3}, frame(3)}), join({{0x00}, frame(3)})},
        {"code 0, two-byte length 300", join({{0x00, 252, 12}, frame(300)}),
         join({{0x00}, frame(300)})},
        {"code 1, two frames of 2", join({{0x01, 2}, frame(4)}), join({{0x01}, frame(4)})},
        {"code 2, frames of 1 and 3", join({{0x02, 1, 3}, frame(4)}), join({{0x02, 1}, frame(4)})},
        {"code 3 constant, 3 frames of 2", join({{0x03, 0x03, 2}, frame(6)}),
         join({{0x03, 0x03}, frame(6)})},
        {"code 3 variable, 3 frames of 1, 2 and 4", join({{0x03, 0x83, 1, 2, 4}, frame(7)}),
         join({{0x03, 0x83, 1, 2}, frame(7)})},
        {"code 3 variable with 256 bytes of padding",
         join({{0x03, 0xC2, 255, 2, 1, 2}, frame(3), Bytes(256, 0)}),
         join({{0x03, 0xC2, 255, 2, 1}, frame(3), Bytes(256, 0)})},
        {"code 3 constant with 1 byte of padding", join({{0x03, 0x42, 1, 2}, frame(4), {0}}),
         join({{0x03, 0x42, 1}, frame(4), {0}})},
    };
    for (const auto& c : cases) {
        const Bytes input = join({c.delimited, next});
        // Prefilled with 0xEE so bytes written past the expected result would show before the
        // resize cuts to written.
        Bytes out(2048, 0xEE);
        uint32_t written = 0;
        uint32_t consumed = 0;
        ASSERT_TRUE(undelimitOpusPacket(input.data(), static_cast<uint32_t>(input.size()),
                                        out.data(), static_cast<uint32_t>(out.size()), written,
                                        consumed))
            << c.what;
        EXPECT_EQ(consumed, c.delimited.size()) << c.what;
        out.resize(written);
        EXPECT_EQ(out, c.standard) << c.what;
    }
}

// Lengths that run past the input, a second length byte that is missing, a
// code 3 packet without frames and a result larger than the room for it.
TEST(OpusFramingTest, SizesThatDoNotAddUpAreRefused) {
    // Each case breaks exactly one size; the last is well formed but yields TOC plus 8 frame
    // bytes, 9 in all, against a capacity of 8.
    const struct {
        const char* what;
        Bytes input;
        uint32_t capacity;
    } cases[] = {
        {"empty", {}, 64},
        {"code 0 without its length", {0x00}, 64},
        {"code 0 frame past the end", join({{0x00, 5}, frame(4)}), 64},
        {"two-byte length cut short", {0x00, 252}, 64},
        {"code 1 second frame past the end", join({{0x01, 3}, frame(5)}), 64},
        {"code 2 without its added length", {0x02, 1}, 64},
        {"code 2 second frame past the end", {0x02, 1, 3, 0xA0, 0xA1}, 64},
        {"code 3 without its count", {0x03}, 64},
        {"code 3 with no frames", {0x03, 0x00, 0}, 64},
        {"code 3 padding length cut short", {0x03, 0x41, 255}, 64},
        {"code 3 variable lengths cut short", {0x03, 0x83, 1}, 64},
        {"code 3 padding past the end", join({{0x03, 0x41, 9, 2}, frame(2)}), 64},
        {"no room for the result", join({{0x00, 8}, frame(8)}), 8},
    };
    for (const auto& c : cases) {
        Bytes out(64);
        uint32_t written = 0;
        uint32_t consumed = 0;
        // capacity, not out.size(), bounds the output, so the last case fails on room alone.
        EXPECT_FALSE(undelimitOpusPacket(c.input.data(), static_cast<uint32_t>(c.input.size()),
                                         out.data(), c.capacity, written, consumed))
            << c.what;
    }
}
