/*
 * Writes one Ogg link for a set of output streams, using an OggStreamWriter per stream to build
 * pages. writeLink first puts each stream's first header on its own page, preceded by a Skeleton
 * head when unsupportedStream is set. It then flushes the remaining headers, ends the Skeleton,
 * and interleaves data packets by presentation time, asking each encoder for granules. writePage
 * can cut pages to a byte size and can drop one chosen data page of one stream. The page sequence
 * counters and the dropped-page count are members, so they carry over between calls.
 */
#include "OggFileWriter.h"

#include "OggPageSplitter.h"
#include "OggStreamWriter.h"

#include <limits>
#include <memory>
#include <stdexcept>

namespace MakeRecording {

namespace {

constexpr uint32_t kSkeletonSerial = 0x5CE1E7;

// Writes an 8-byte magic with its zero byte and two le16 fields, 3 and 0. Then come four le64
// values (0, 1000, 0, 1000) and 20 zero bytes, 64 bytes in all.
Bytes skeletonHead() {
    Bytes b;
    ByteAppender a(b);
    a.text(std::string("fishead", 8)); // includes the terminating zero byte
    a.le16(3);
    a.le16(0);
    for (uint64_t v : {uint64_t{0}, uint64_t{1000}, uint64_t{0}, uint64_t{1000}})
        for (int i = 0; i < 8; ++i)
            a.u8(static_cast<uint32_t>(v >> (8 * i)));
    b.resize(b.size() + 20, 0); // UTC time
    return b;
}

} // namespace

OggFileWriter::OggFileWriter(std::FILE* out, OggWriterOptions options)
    : out_(out), options_(options) {}

void OggFileWriter::writePage(const ogg_page& page, uint32_t serial, bool data) {
    std::vector<Bytes> pieces;
    if (options_.pageSize > 0) {
        pieces =
            OggPageSplitter::split(page, static_cast<size_t>(options_.pageSize), sequence_[serial]);
    } else {
        Bytes whole(page.header, page.header + page.header_len);
        whole.insert(whole.end(), page.body, page.body + page.body_len);
        pieces.push_back(std::move(whole));
    }
    for (const Bytes& p : pieces) {
        // The counter advances only for data pages of dropSerial while dropping is enabled.
        // dropPage is a zero-based index over the pieces after splitting.
        if (data && serial == options_.dropSerial && options_.dropPage >= 0 &&
            dataPagesOfDropSerial_++ == options_.dropPage)
            continue;
        if (std::fwrite(p.data(), 1, p.size(), out_) != p.size())
            throw std::runtime_error("write failed");
    }
}

void OggFileWriter::writeLink(const std::vector<OutputStream*>& streams) {
    std::vector<std::unique_ptr<OggStreamWriter>> writers;
    std::vector<std::vector<Bytes>> headers;
    ogg_page page;
    std::unique_ptr<OggStreamWriter> skeleton;
    if (options_.unsupportedStream) {
        // A Skeleton stream must come first; readers that do not know it skip it.
        skeleton = std::make_unique<OggStreamWriter>(kSkeletonSerial);
        skeleton->packetIn(skeletonHead(), 0, true, false);
        while (skeleton->flush(page))
            writePage(page, kSkeletonSerial, false);
    }
    for (OutputStream* s : streams) {
        writers.push_back(std::make_unique<OggStreamWriter>(static_cast<uint32_t>(s->id)));
        headers.push_back(s->encoder->oggHeaders(s->tags));
        // Every stream's first header is flushed onto its own page before any stream's later
        // headers are queued.
        writers.back()->packetIn(headers.back()[0], 0, true, false);
        while (writers.back()->flush(page))
            writePage(page, writers.back()->serial(), false);
    }
    for (size_t i = 0; i < streams.size(); ++i) {
        for (size_t h = 1; h < headers[i].size(); ++h)
            writers[i]->packetIn(headers[i][h], 0, false, false);
        // Data must start on a fresh page.
        while (writers[i]->flush(page))
            writePage(page, writers[i]->serial(), false);
    }
    if (skeleton) {
        // The empty final Skeleton packet, passed with the last flag set, comes after all stream
        // headers.
        skeleton->packetIn({}, 0, false, true);
        while (skeleton->flush(page))
            writePage(page, kSkeletonSerial, false);
    }

    std::vector<double> pageStart(streams.size(), -1.0);
    for (;;) {
        // The stream whose next packet starts earliest goes next.
        size_t next = streams.size();
        double best = std::numeric_limits<double>::max();
        for (size_t i = 0; i < streams.size(); ++i) {
            const PacketSequence& seq = *streams[i]->packets;
            if (seq.atEnd())
                continue;
            const double t = streams[i]->timeOf(seq.peek().pts);
            // Strict comparison, so on equal times the lower stream index goes first.
            if (t < best) {
                best = t;
                next = i;
            }
        }
        if (next == streams.size())
            break;
        OutputStream& s = *streams[next];
        PacketSequence& seq = *s.packets;
        const Packet packet = seq.peek();
        // The granule is computed before advance moves past this packet.
        const int64_t granule = s.encoder->oggGranule(packet, seq.lastKeyframe(), seq.endUnits());
        seq.advance();
        OggStreamWriter& w = *writers[next];
        w.packetIn(*packet.data, granule, false, seq.atEnd());
        // pageStart holds the time of the first packet not yet written out, or -1 when there is
        // none. It is reset whenever a page of this stream is written.
        if (pageStart[next] < 0)
            pageStart[next] = best;
        // Small pages are cut from pages of one packet each.
        const bool flush = s.encoder->flushEveryPacket() || options_.pageSize > 0 ||
                           best - pageStart[next] >= options_.maxPageSeconds || seq.atEnd();
        bool wrote = false;
        while (w.pageOut(page)) {
            writePage(page, w.serial(), true);
            wrote = true;
        }
        if (flush) {
            while (w.flush(page)) {
                writePage(page, w.serial(), true);
                wrote = true;
            }
        }
        if (wrote)
            pageStart[next] = -1.0;
    }
}

} // namespace MakeRecording
