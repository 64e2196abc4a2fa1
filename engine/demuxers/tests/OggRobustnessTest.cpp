/*
 * Feeds damaged Ogg data to the demuxer and checks that it gets through it. The damaged data is
 * truncated fixture files, randomly flipped bytes, chosen header fields overwritten with
 * out-of-range values, an oversized page spliced in, and real-world broken files. pagesOf splits a
 * file into page spans using the standard 27-byte page header, the segment count at byte 26 and
 * the segment table that follows. The tests edit bytes inside a span and then call fixChecksum so
 * the page again carries a matching checksum. exercise runs each variant through open, reading,
 * three seeks and close, and reports only whether open succeeded.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "OggTestSupport.h"
#include "input/MemoryInputStream.h"

using namespace Veradin;
using namespace OggTest;

namespace {

using Bytes = std::vector<uint8_t>;

// A path that cannot be opened yields an empty vector rather than an error.
Bytes load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opens, reads, seeks and reads again; whatever the bytes, this must end.
// Returns whether the demuxer opened them.
bool exercise(const Bytes& bytes) {
    MemoryInputStream input(bytes.data(), bytes.size());
    OggDemuxer demuxer(&heap());
    StreamDescriptions streams(&heap());
    const bool opened = demuxer.open(&input, streams);
    if (opened) {
        for (uint32_t i = 0; i < streams.count(); ++i) {
            demuxer.setStreamEnabled(streams[i].id, true);
        }
        readAll(demuxer, 100000);
        // The seeks go to the middle, to the very end and back to the start. A failed seek skips
        // its read, and every read is capped at 100000 packets so a demuxer that keeps producing
        // packets still lets the test end.
        for (int64_t position : {demuxer.endTime() / 2, demuxer.endTime(), int64_t{0}}) {
            if (demuxer.seek(position)) {
                readAll(demuxer, 100000);
            }
        }
    }
    demuxer.close();
    // &streams[0] is formed only when there is at least one description, so an open that filled in
    // nothing skips the release.
    if (streams.count() != 0) {
        releaseDescriptions(&streams[0], streams.count(), heap(), true);
    }
    return opened;
}

struct PageSpan {
    size_t offset;
    size_t size;
};

std::vector<PageSpan> pagesOf(const Bytes& b) {
    std::vector<PageSpan> pages;
    size_t at = 0;
    // Stops at the first offset that lacks the "OggS" capture pattern or a full 27-byte header, so
    // trailing garbage ends the list instead of failing.
    while (at + 27 <= b.size() && std::memcmp(&b[at], "OggS", 4) == 0) {
        const size_t segments = b[at + 26];
        if (at + 27 + segments > b.size()) {
            break;
        }
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) {
            body += b[at + 27 + i];
        }
        // The span is header, segment table and body: three segments of 255, 255 and 10 bytes give
        // 27 + 3 + 520 = 550 bytes. The body length is not checked against the buffer end.
        pages.push_back({at, 27 + segments + body});
        at += 27 + segments + body;
    }
    return pages;
}

// Makes a page's checksum right again after its bytes were changed.
void fixChecksum(Bytes& b, const PageSpan& page) {
    const size_t headerSize = 27 + b[page.offset + 26];
    // Leaves the bytes untouched when the span runs past the buffer or the segment table runs past
    // the span, since ogg_page_checksum_set reads every byte of header and body.
    if (page.offset + page.size > b.size() || headerSize > page.size) {
        return;
    }
    ogg_page p;
    p.header = &b[page.offset];
    p.header_len = static_cast<long>(headerSize);
    p.body = &b[page.offset + headerSize];
    p.body_len = static_cast<long>(page.size - headerSize);
    // libogg computes the CRC over header and body and writes it into the header's checksum field
    // in place.
    ogg_page_checksum_set(&p);
}

const char* const kFiles[] = {"theora-160x120.ogg", "vp8-160x120.ogg",   "speex-mono.ogg",
                              "opus-mono.ogg",      "dirac-160x120.ogg", "pcm-float-2ch.ogg"};

} // namespace

TEST(OggRobustnessTest, TruncatedFiles) {
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const Bytes whole = load(fixture(name));
        ASSERT_FALSE(whole.empty());
        // Every length from 0 to 119, then every 53rd up to 8192 and every 997th after that, e.g.
        // 118, 119, 120, 173, 226. The full length is never reached inside the loop.
        for (size_t length = 0; length < whole.size(); length += length < 120    ? 1
                                                                 : length < 8192 ? 53
                                                                                 : 997) {
            exercise(Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
        }
        // Only the untouched file must open; the cut copies may open or fail as long as exercise
        // returns.
        EXPECT_TRUE(exercise(whole));
    }
}

// Flipped bytes, half of them with checksums made valid again so that the
// damage reaches the header parsers and the timing code.
TEST(OggRobustnessTest, FlippedBytes) {
    // A fixed seed makes every run damage the same bytes.
    std::mt19937 random(20261213);
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const Bytes whole = load(fixture(name));
        const auto pages = pagesOf(whole);
        ASSERT_FALSE(pages.empty());
        for (int round = 0; round < 150; ++round) {
            Bytes b = whole;
            // Most rounds hit the first pages, where the headers are.
            const PageSpan& page =
                pages[random() %
                      (round % 2 == 0 ? std::min<size_t>(pages.size(), 6) : pages.size())];
            // One to four flips within one page. Each XOR mask is 1..255, so every flip changes
            // its byte.
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i) {
                b[page.offset + random() % page.size] ^= static_cast<uint8_t>(1 + random() % 255);
            }
            // Rounds 3, 7, 11 and so on leave the checksum as the flips left it, so one round in
            // four carries a mismatching CRC.
            if (round % 4 != 3) {
                fixChecksum(b, page);
            }
            exercise(b);
        }
    }
}

TEST(OggRobustnessTest, HeaderFieldsOutOfRange) {
    const Bytes theora = load(fixture("theora-160x120.ogg"));
    const Bytes speex = load(fixture("speex-mono.ogg"));
    const Bytes opus = load(fixture("opus-mono.ogg"));
    const Bytes vp8 = load(fixture("vp8-160x120.ogg"));
    // A field out of range either opens with the value as it stands (times
    // then convert to 0) or, where durations cannot be worked out, fails.
    const struct {
        const char* what;
        const Bytes* file;
        size_t page;
        size_t offset;
        Bytes value;
        bool opens;
    } cases[] = {
        {"Vorbis rate 0", &theora, 0, 12, {0, 0, 0, 0}, true},
        {"Vorbis 0 channels", &theora, 0, 11, {0}, true},
        {"Vorbis block sizes 2^15", &theora, 0, 28, {0xFF}, true},
        {"Theora frame rate 0/0", &theora, 1, 22, {0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"Theora granule shift 31", &theora, 1, 40, {0xFF, 0xFF}, true},
        {"Theora rate above 2^31", &theora, 1, 22, {0xFF, 0xFF, 0xFF, 0xFF}, true},
        {"Speex rate 0", &speex, 0, 36, {0, 0, 0, 0}, true},
        {"Speex mode 9", &speex, 0, 40, {9, 0, 0, 0}, false},
        {"Speex frames per packet overflowing", &speex, 0, 64, {0xFF, 0xFF, 0xFF, 0xFF}, false},
        {"Opus 0 channels", &opus, 0, 9, {0}, true},
        {"VP8 frame rate 0/0", &vp8, 1, 18, {0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"comment vendor length past the end", &opus, 1, 8, {0xFF, 0xFF, 0xFF, 0x7F}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = *c.file;
        const auto pages = pagesOf(b);
        ASSERT_GT(pages.size(), c.page);
        const PageSpan& page = pages[c.page];
        // body is the absolute offset of the page's data after the 27-byte header and the segment
        // table; each case's offset counts from there.
        const size_t body = page.offset + 27 + b[page.offset + 26];
        // The overwrite must stay inside the chosen page so it cannot spill into the next page's
        // header.
        ASSERT_LE(body + c.offset + c.value.size(), page.offset + page.size);
        std::memcpy(&b[body + c.offset], c.value.data(), c.value.size());
        fixChecksum(b, page);
        // The checksum is repaired first so the changed value is what the demuxer sees. Only the
        // result of open is compared.
        EXPECT_EQ(exercise(b), c.opens);
    }
}

TEST(OggRobustnessTest, PagesWithHugeSegmentTables) {
    const Bytes whole = load(fixture("vorbis-mono.ogg"));
    const auto pages = pagesOf(whole);
    ASSERT_GT(pages.size(), 4u);
    const size_t cut = pages[3].offset;
    // A page of 255 segments of 255 bytes of an unknown stream, complete and
    // then cut short, in the middle of the data.
    Bytes page(27 + 255 + 255 * 255, 0x5A);
    // Capture pattern, version 0 and header flags 0. The memset then zeroes granule position,
    // serial number, sequence number and checksum before the fields below are set.
    std::memcpy(page.data(), "OggS\0\0", 6);
    std::memset(&page[6], 0, 21);
    // Sets the low byte of the page's serial number.
    page[14] = 0x77;
    // 255 segments of 255 bytes make the page 27 + 255 + 65025 = 65307 bytes, the largest the
    // format allows.
    page[26] = 255;
    std::memset(&page[27], 255, 255);
    fixChecksum(page, {0, page.size()});
    // pages[3].offset is a page boundary, so the pages on either side of the splice stay intact.
    Bytes complete(whole.begin(), whole.begin() + static_cast<long>(cut));
    complete.insert(complete.end(), page.begin(), page.end());
    complete.insert(complete.end(), whole.begin() + static_cast<long>(cut), whole.end());
    EXPECT_TRUE(exercise(complete));
    Bytes truncated(whole.begin(), whole.begin() + static_cast<long>(cut));
    // Keeps only 1000 bytes of the page: the 282-byte header and table are complete, the body
    // stops after 718 bytes, and the file ends there.
    truncated.insert(truncated.end(), page.begin(), page.begin() + 1000);
    exercise(truncated);
    // The same table on the first page, where the streams are identified.
    Bytes first = page;
    // Header flag 2 marks beginning of stream, so this page sits where stream headers are
    // identified; the flag change needs a fresh checksum.
    first[5] = 2;
    fixChecksum(first, {0, first.size()});
    first.insert(first.end(), whole.begin(), whole.end());
    exercise(first);
}

TEST(OggRobustnessTest, DamagedRealWorldFiles) {
    for (const char* name : {"invalid/segfault.oga", "invalid/lowercase-fields.ogg"}) {
        SCOPED_TRACE(name);
        // Whether these files open is not checked; they only have to be processed to the end.
        exercise(load(external(name)));
    }
}
