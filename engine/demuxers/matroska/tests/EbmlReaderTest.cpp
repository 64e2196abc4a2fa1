/*
 * Unit tests of the EBML reader on hand-built bytes. They cover identifiers and sizes with their
 * length markers, element headers checked against a limit, typed numbers, floats and texts with
 * bad lengths, and child parsing bounded by the parent's size. They also cover the registry's
 * probe choosing a demuxer by doc type. Most cases build their own MemoryInputStream and
 * EbmlReader, so positions and failures do not carry over from one case to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EbmlBuilder.h"
#include "demuxers/DemuxerRegistry.h"
#include "demuxers/matroska/EbmlReader.h"
#include "input/MemoryInputStream.h"

using namespace Veradin;
namespace E = EbmlBuilder;

namespace {

// Builds a byte string from integer values, for inputs written byte by byte.
std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (int b : list) {
        out += static_cast<char>(b);
    }
    return out;
}

} // namespace

TEST(EbmlReaderTest, ReadsIdentifiersOfOneToFourBytes) {
    const struct {
        std::string in;
        bool ok;
        uint32_t id;
    } cases[] = {
        {bytes({0x81}), true, 0x81},
        {bytes({0x42, 0x86}), true, 0x4286},
        {bytes({0x2A, 0xD7, 0xB1}), true, 0x2AD7B1},
        {bytes({0x1A, 0x45, 0xDF, 0xA3}), true, 0x1A45DFA3},
        {bytes({0x08, 0x45, 0xDF, 0xA3, 0x00}), false, 0},
        {bytes({0x00}), false, 0},
        {bytes({0x1A, 0x45}), false, 0},
        {std::string(), false, 0},
    };
    // The first set bit of the leading byte gives the identifier's length: 0x81 is one byte and
    // 0x1A four. A 0x08 lead would make five bytes and 0x00 carries no marker, so both are
    // refused. The two-byte and empty inputs end before their length is reached.
    for (const auto& c : cases) {
        MemoryInputStream input(c.in.data(), c.in.size());
        EbmlReader reader(&input);
        uint32_t id = 0;
        EXPECT_EQ(reader.readId(id), c.ok) << c.in.size();
        if (c.ok) {
            EXPECT_EQ(id, c.id);
            // A successful read consumes exactly the identifier's bytes.
            EXPECT_EQ(input.tell(), static_cast<int64_t>(c.in.size()));
        }
    }
}

TEST(EbmlReaderTest, ReadsSizesOfEveryLengthAndUnknownSizes) {
    for (int length = 1; length <= 8; ++length) {
        SCOPED_TRACE(length);
        // For each length the values tested are 0, 5 and the largest below all ones, 2^(7*length)
        // - 2. Length 1 therefore allows up to 126, because 127 with its marker is the
        // unknown-size byte.
        for (uint64_t value : {uint64_t{0}, uint64_t{5}, (uint64_t{1} << (7 * length)) - 2}) {
            const std::string in = E::size(value, length);
            MemoryInputStream input(in.data(), in.size());
            EbmlReader reader(&input);
            uint64_t size = 0;
            ASSERT_TRUE(reader.readSize(size));
            EXPECT_EQ(size, value);
            EXPECT_EQ(input.tell(), length);
        }
        // All value bits set is the unknown-size marker, reported as kEbmlUnknownSize for every
        // length.
        const std::string unknown = E::unknownSize(length);
        MemoryInputStream input(unknown.data(), unknown.size());
        EbmlReader reader(&input);
        uint64_t size = 0;
        ASSERT_TRUE(reader.readSize(size));
        EXPECT_EQ(size, kEbmlUnknownSize);
        // One byte short of the length.
        MemoryInputStream cut(unknown.data(), unknown.size() - 1);
        EbmlReader cutReader(&cut);
        EXPECT_FALSE(cutReader.readSize(size));
    }
    // A zero first byte carries no length marker, so the size is refused even though a byte
    // follows.
    const std::string zero = bytes({0x00, 0x81});
    MemoryInputStream input(zero.data(), zero.size());
    EbmlReader reader(&input);
    uint64_t size;
    EXPECT_FALSE(reader.readSize(size));
}

TEST(EbmlReaderTest, ElementHeadersStayWithinTheLimit) {
    // A one-byte id, a one-byte size and a payload of 5 make 7 bytes. Limits of 7 or more accept
    // the header, and 6 or less refuse it, so the limit counts the payload as well as the header.
    const std::string header = bytes({0xA3, 0x85}) + std::string(5, 'x');
    const struct {
        uint64_t limit;
        bool ok;
    } cases[] = {{7, true}, {100, true}, {6, false}, {1, false}, {0, false}};
    for (const auto& c : cases) {
        MemoryInputStream input(header.data(), header.size());
        EbmlReader reader(&input);
        uint32_t id;
        uint64_t size;
        EXPECT_EQ(reader.readElementHeader(c.limit, id, size), c.ok) << c.limit;
    }
    // An unknown size is not measured against the limit.
    const std::string unknown = bytes({0xA3, 0xFF});
    MemoryInputStream input(unknown.data(), unknown.size());
    EbmlReader reader(&input);
    uint32_t id;
    uint64_t size;
    // The limit of 2 equals the header's own length, and the unknown size still passes.
    EXPECT_TRUE(reader.readElementHeader(2, id, size));
    EXPECT_EQ(size, kEbmlUnknownSize);
}

TEST(EbmlReaderTest, ReadsNumbersTextsAndRejectsBadLengths) {
    const std::string nine(9, '\x01');
    MemoryInputStream input(nine.data(), nine.size());
    EbmlReader reader(&input);
    uint64_t value;
    // After the refused lengths 0 and 9, at least 8 bytes are still left for the read that
    // follows.
    EXPECT_FALSE(reader.readUnsigned(0, value));
    EXPECT_FALSE(reader.readUnsigned(9, value));
    EXPECT_TRUE(reader.readUnsigned(8, value));
    EXPECT_EQ(value, 0x0101010101010101u);

    // Each refused read still consumes its element's bytes, so the next read starts at the
    // following value. The 5-byte 2^32 is refused for 32 bits, and 0xFFFFFFFF, the widest value
    // that fits, is read next; the 16-bit pair behaves the same way.
    const std::string wide = E::uintBytes(0x100000000, 5) + E::uintBytes(0xFFFFFFFF, 4) +
                             E::uintBytes(0x10000, 3) + E::uintBytes(0xFFFF, 2);
    MemoryInputStream numbers(wide.data(), wide.size());
    EbmlReader numberReader(&numbers);
    uint32_t v32;
    uint16_t v16;
    EXPECT_FALSE(numberReader.readUnsigned32(5, v32));
    EXPECT_TRUE(numberReader.readUnsigned32(4, v32));
    EXPECT_EQ(v32, 0xFFFFFFFFu);
    EXPECT_FALSE(numberReader.readUnsigned16(3, v16));
    EXPECT_TRUE(numberReader.readUnsigned16(2, v16));
    EXPECT_EQ(v16, 0xFFFF);

    // Floats are 4 or 8 bytes (IEEE single or double). Lengths 2 and 10 are refused without
    // consuming anything, because the 4-byte read then still finds 1.5 at the start.
    const std::string floats =
        bytes({0x3F, 0xC0, 0x00, 0x00}) + E::uintBytes(0x4004000000000000, 8);
    MemoryInputStream floatInput(floats.data(), floats.size());
    EbmlReader floatReader(&floatInput);
    double f;
    EXPECT_FALSE(floatReader.readFloat(2, f));
    EXPECT_FALSE(floatReader.readFloat(10, f));
    EXPECT_TRUE(floatReader.readFloat(4, f));
    EXPECT_EQ(f, 1.5);
    EXPECT_TRUE(floatReader.readFloat(8, f));
    EXPECT_EQ(f, 2.5);

    // A text longer than the buffer is cut to 127 characters plus the terminator, and the rest of
    // the element is still passed over, leaving the input at 200.
    const std::string long_(200, 'a');
    MemoryInputStream textInput(long_.data(), long_.size());
    EbmlReader textReader(&textInput);
    char text[128];
    ASSERT_TRUE(textReader.readText(200, text, sizeof text));
    EXPECT_EQ(std::string(text), std::string(127, 'a'));
    EXPECT_EQ(textInput.tell(), 200);
}

TEST(EbmlReaderTest, ParsesChildrenUpToExactlyTheParentsEnd) {
    struct Seen {
        std::vector<uint64_t> values;
    };
    // Records each value; the value 99 makes it fail, to show that a handler's failure ends the
    // parse.
    auto handler = [](EbmlReader& reader, uint64_t size, void* context) {
        uint64_t value;
        if (!reader.readUnsigned(size, value) || value == 99) {
            return false;
        }
        static_cast<Seen*>(context)->values.push_back(value);
        return true;
    };
    // With a parent of 5 bytes, the first 3-byte child (id, size, value) fits and is handled, but
    // the second would end at byte 6, so the parse fails after seeing 7. A child with no table
    // entry (0x4282) is skipped, and an unknown size is refused for a child and for the parent
    // alike.
    const struct {
        const char* what;
        std::string children;
        uint64_t parentSize; // 0: the children's size
        bool ok;
        std::vector<uint64_t> values;
    } cases[] = {
        {"handled and skipped children",
         E::uint(0xE7, 7) + E::text(0x4282, "skip") + E::uint(0xE7, 9),
         0,
         true,
         {7, 9}},
        {"empty parent", "", 0, true, {}},
        {"child past the parent", E::uint(0xE7, 7) + E::uint(0xE7, 9), 5, false, {7}},
        {"child of unknown size", E::id(0xEC) + E::unknownSize(1) + "x", 0, false, {}},
        {"failing handler", E::uint(0xE7, 99), 0, false, {}},
        {"unknown-size parent", E::uint(0xE7, 7), kEbmlUnknownSize, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryInputStream input(c.children.data(), c.children.size());
        EbmlReader reader(&input);
        Seen seen;
        // The table carries no count; its end is the all-zero entry.
        const EbmlReader::Child table[] = {{0xE7, handler, &seen}, {0, nullptr, nullptr}};
        EXPECT_EQ(reader.parseChildren(table, c.parentSize == 0 ? c.children.size() : c.parentSize),
                  c.ok);
        EXPECT_EQ(seen.values, c.values);
    }
}

// The registry's probe reads the EBML header from the first 512 bytes.
TEST(EbmlReaderTest, ProbeRecognisesTheDocTypes) {
    // An element of over 600 bytes placed before the DocType pushes the header past the 512 bytes
    // the probe reads.
    const std::string padding = E::element(0xEC, std::string(600, '\0'));
    // A DocType padded with zero bytes still matches "webm", and a header without DocType is taken
    // as Matroska. The probe refuses read version 5, an EBML read version of 2, the identifier and
    // size lengths named in the labels, and a header past 512 bytes. It also refuses input whose
    // first element is not the EBML header.
    const struct {
        const char* what;
        std::string bytes;
        const char* name;
    } cases[] = {
        {"matroska", E::ebmlHeader("matroska", 4), "Matroska"},
        {"webm", E::ebmlHeader("webm", 2), "WebM"},
        {"padded doc type", E::master(E::kEbml, {E::text(E::kDocType, std::string("webm\0\0", 6))}),
         "WebM"},
        {"defaults to matroska", E::master(E::kEbml, {}), "Matroska"},
        {"other doc type", E::ebmlHeader("mkv"), nullptr},
        {"read version 5", E::ebmlHeader("matroska", 5), nullptr},
        {"EBML read version 2",
         E::master(E::kEbml, {E::text(E::kDocType, "matroska"), E::uint(E::kEbmlReadVersion, 2)}),
         nullptr},
        {"identifiers of 5 bytes",
         E::master(E::kEbml, {E::text(E::kDocType, "matroska"), E::uint(0x42F2, 5)}), nullptr},
        {"sizes of 9 bytes",
         E::master(E::kEbml, {E::text(E::kDocType, "matroska"), E::uint(0x42F3, 9)}), nullptr},
        {"header beyond 512 bytes",
         E::master(E::kEbml, {padding, E::text(E::kDocType, "matroska")}), nullptr},
        {"not EBML", E::master(E::kSegment, {}), nullptr},
    };
    for (const auto& c : cases) {
        MemoryInputStream input(c.bytes.data(), c.bytes.size());
        // probeInput returns the chosen demuxer's display name, or null when no demuxer accepts
        // the input.
        const char* name = probeInput(&input);
        if (c.name == nullptr) {
            EXPECT_EQ(name, nullptr) << c.what;
        } else {
            ASSERT_NE(name, nullptr) << c.what;
            EXPECT_STREQ(name, c.name) << c.what;
        }
    }
}
