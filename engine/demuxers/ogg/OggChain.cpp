/*
 * Maps a chained Ogg file. scan reads every page from byte 0 and opens a new link at each run of
 * beginning-of-stream pages. It identifies each new logical stream by its first packet's magic,
 * copies its header packets, tracks its largest granule and matches streams of later links to the
 * first link's records. placeLinks then lays the links end to end: a stream's offset is its
 * previous link's offset plus that link's length, and the timing streams (audio if any, else
 * video) set each link's start and end in nanoseconds. A link plays only while every earlier link
 * plays and its timing streams are complete; linkAt and end stop at the first link that does not
 * play.
 */
#include "demuxers/ogg/OggChain.h"

#include <algorithm>
#include <cstring>

#include "demuxers/ogg/OggCodecInfo.h"
#include "memory/Rational.h"
#include "memory/Saturating.h"

namespace Veradin {

namespace {

// Bytes read per refill of the sync buffer; kNone marks a link stream tied to no record, which
// keeps it off the time line.
constexpr uint32_t kBlockSize = 8192;
constexpr uint32_t kNone = UINT32_MAX;

// Whether `d` carries what the first link's stream `first` carries, so that
// one decoder and one sound device play both.
bool continues(const StreamDescription& d, const StreamDescription& first) {
    if (d.codec != first.codec || d.mediaType != first.mediaType) {
        return false;
    }
    if (d.mediaType == MEDIA_AUDIO) {
        return d.rate == first.rate && d.channels == first.channels;
    }
    return d.width == first.width && d.height == first.height && d.rate == first.rate &&
           d.channels == first.channels;
}

// The entry's length in its time-base units: up to the end of its sound,
// or one frame period past its last picture.
int64_t lengthOf(const OggLinkStream& entry, const OggStream& record) {
    if (entry.lastGranule < 0) {
        return 0;
    }
    // Without sample counts the granule numbers frames, so a last frame of 249 gives 250 frames;
    // with them the length is the last sample less the Opus pre-skip, 48312 - 312 = 48000, never
    // below 0.
    if (!record.codec->granuleIsSampleCount) {
        return saturatingAdd(entry.lastGranule, 1);
    }
    return std::max<int64_t>(entry.lastGranule - entry.origin, 0);
}

} // namespace

void OggChain::clear() {
    for (uint32_t i = 0; i < streams_.count(); ++i) {
        streams_[i].description.release(*allocator_, true);
    }
    streams_.clear();
    links_.clear();
}

int32_t OggChain::indexOf(uint32_t link, uint32_t stream) const {
    for (uint32_t i = 0; i < streams_.count(); ++i) {
        if (streams_[i].link == link && streams_[i].stream == stream) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

const OggLinkStream* OggChain::find(uint32_t link, uint32_t stream) const {
    const int32_t index = indexOf(link, stream);
    return index < 0 ? nullptr : &streams_[static_cast<uint32_t>(index)];
}

const OggLinkStream* OggChain::streamOf(uint32_t link, uint32_t index) const {
    for (uint32_t i = 0; i < streams_.count(); ++i) {
        if (streams_[i].link == link && index-- == 0) {
            return &streams_[i];
        }
    }
    return nullptr;
}

// Keeps the last link of the leading playing run that starts at or before time: starts of 0, 10 s
// and 20 s with time 15 s give link 1, and a time before every start gives link 0.
uint32_t OggChain::linkAt(int64_t time) const {
    uint32_t found = 0;
    for (uint32_t k = 1; k < links_.count() && links_[k].plays; ++k) {
        if (links_[k].start <= time) {
            found = k;
        }
    }
    return found;
}

// The end of the last link in the leading playing run, or -1 when there are no links or the first
// one does not play.
int64_t OggChain::end() const {
    int64_t end = -1;
    for (uint32_t k = 0; k < links_.count() && links_[k].plays; ++k) {
        end = links_[k].end;
    }
    return end;
}

bool OggChain::scan(InputStream* input, int64_t size, const GrowableArray<OggStream>& records,
                    const StreamDescription* descriptions) {
    // A rescan starts empty and from byte 0; any failure below clears whatever was gathered.
    clear();
    if (!input->seek(0)) {
        return false;
    }
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    GrowableArray<Active> active(allocator_);
    bool previousBos = false;
    bool ok = true;
    for (;;) {
        ogg_page page;
        // pageseek returns 0 when it needs more bytes, a negative count of skipped bytes, or a
        // positive length for a whole page.
        const long result = ogg_sync_pageseek(&sync, &page);
        if (result == 0) {
            char* buffer = ogg_sync_buffer(&sync, kBlockSize);
            const int64_t got = buffer == nullptr ? -1 : input->read(buffer, kBlockSize);
            // A read of 0 is the end of the file and ends the scan normally; a failed buffer or
            // read fails the scan.
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            ogg_sync_wrote(&sync, static_cast<long>(got));
            continue;
        }
        if (result < 0) {
            continue;
        }
        const int64_t position = input->tell();
        if (position < 0) {
            ok = false;
            break;
        }
        // Bytes the sync layer holds but has not returned lie past this page: with tell 16384,
        // fill 16384 and returned 9000, the page ends at 9000 and starts its header and body
        // lengths earlier.
        const int64_t pageEnd = position - (sync.fill - sync.returned);
        const int64_t pageStart = pageEnd - (page.header_len + page.body_len);
        if (ogg_page_bos(&page) != 0) {
            // Only the first BOS page of a run opens a link, and consecutive BOS pages add their
            // streams to it. The previous link's byteEnd becomes this link's start, and the new
            // link is pushed with the file size and -1 time fields, which placeLinks treats as
            // unset.
            if (!previousBos) {
                // A new link: the streams of the one before have ended.
                for (uint32_t i = 0; i < active.count(); ++i) {
                    ogg_stream_clear(&active[i].state);
                }
                active.clear();
                if (links_.count() != 0) {
                    links_[links_.count() - 1].byteEnd = pageStart;
                }
                if (!links_.push(OggLink{pageStart, pageStart, size, -1, -1, false})) {
                    ok = false;
                    break;
                }
            }
            previousBos = true;
            if (!beginStream(page, links_.count() - 1, records, descriptions, active)) {
                ok = false;
                break;
            }
            continue;
        }
        previousBos = false;
        // A page reaches only the active stream with its serial; streams that were never described
        // have no entry, so their pages are dropped.
        const auto serial = static_cast<uint32_t>(ogg_page_serialno(&page));
        for (uint32_t i = 0; i < active.count(); ++i) {
            if (active[i].serial == serial && !takePage(page, active[i], records, pageEnd)) {
                ok = false;
            }
        }
        if (!ok) {
            break;
        }
    }
    for (uint32_t i = 0; i < active.count(); ++i) {
        ogg_stream_clear(&active[i].state);
    }
    active.clearStorage();
    ogg_sync_clear(&sync);
    if (!ok) {
        clear();
        return false;
    }
    placeLinks(records, descriptions);
    return true;
}

bool OggChain::beginStream(ogg_page& page, uint32_t link, const GrowableArray<OggStream>& records,
                           const StreamDescription* descriptions, GrowableArray<Active>& active) {
    const auto serial = static_cast<uint32_t>(ogg_page_serialno(&page));
    // The second field is the index this stream is about to get in streams_, which takePage uses
    // to find it.
    Active entry{serial, streams_.count(), {}};
    if (ogg_stream_init(&entry.state, ogg_page_serialno(&page)) != 0) {
        return false;
    }
    ogg_stream_state probe;
    ogg_packet packet;
    // A separate probe state peeks at the first packet for codec detection, so entry.state still
    // receives the page through takePage below.
    const bool read = ogg_stream_init(&probe, ogg_page_serialno(&page)) == 0;
    const bool peeked = read && ogg_stream_pagein(&probe, &page) == 0 &&
                        ogg_stream_packetpeek(&probe, &packet) == 1;
    const OggCodecInfo* codec = nullptr;
    for (uint32_t i = 0; peeked && i < oggCodecCount() && codec == nullptr; ++i) {
        const OggCodecInfo& row = oggCodecTable()[i];
        if (packet.bytes >= static_cast<long>(row.magicLength) &&
            std::memcmp(packet.packet, row.magic, row.magicLength) == 0) {
            codec = &row;
        }
    }
    OggStream record;
    std::memset(&record, 0, sizeof record);
    record.codec = codec;
    record.serial = serial;
    OggLinkStream stream;
    std::memset(&stream, 0, sizeof stream);
    stream.description.id = serial;
    const bool described =
        codec != nullptr && codec->header(record, stream.description, packet, *allocator_);
    // Valid only when the codec's header parser accepted the first packet; bytes 10 and 11 are
    // little-endian, so 0x38 then 0x01 give 312, the origin that lengthOf subtracts.
    if (described && stream.description.codec == CODEC_OPUS && packet.bytes >= 12) {
        // The Opus header's pre-skip.
        stream.origin = static_cast<uint32_t>(packet.packet[10] | packet.packet[11] << 8);
    }
    if (read) {
        ogg_stream_clear(&probe);
    }
    // An unrecognised stream is skipped without failing the scan, and its state and description
    // are released.
    if (!described) {
        ogg_stream_clear(&entry.state);
        stream.description.release(*allocator_, true);
        return true;
    }
    // The first link's streams are the records themselves; a later link's
    // stream continues the first record of its kind it matches.
    stream.stream = kNone;
    // A later-link stream that matches no free record keeps kNone: it is still tracked, but
    // takePage copies no headers for it and placeLinks never places it.
    for (uint32_t i = 0; i < records.count() && stream.stream == kNone; ++i) {
        const bool same = link == 0 ? records[i].serial == serial
                                    : records[i].codec == codec &&
                                          continues(stream.description, descriptions[i]) &&
                                          find(link, i) == nullptr;
        if (same) {
            stream.stream = i;
        }
    }
    stream.link = link;
    stream.serial = serial;
    // Each link stream keeps its own granule layout, since a later link may differ from the first
    // link's record.
    stream.granuleShift = record.granuleShift;
    stream.frameOffset = record.frameOffset;
    stream.lastGranule = -1;
    if (!streams_.push(stream)) {
        ogg_stream_clear(&entry.state);
        stream.description.release(*allocator_, true);
        return false;
    }
    if (!active.push(entry)) {
        ogg_stream_clear(&entry.state);
        return false;
    }
    // pageEnd -1 keeps the BOS page from moving the link's dataStart.
    return takePage(page, active[active.count() - 1], records, -1);
}

bool OggChain::takePage(ogg_page& page, Active& active, const GrowableArray<OggStream>& records,
                        int64_t pageEnd) {
    OggLinkStream& stream = streams_[active.entry];
    if (ogg_stream_pagein(&active.state, &page) != 0) {
        return true;
    }
    const OggCodecInfo* codec = stream.stream != kNone ? records[stream.stream].codec : nullptr;
    const uint32_t headerPackets = codec != nullptr ? codec->headerPackets : 0;
    ogg_packet packet;
    int result;
    while ((result = ogg_stream_packetout(&active.state, &packet)) != 0) {
        // Holes (negative results) and packets past the codec's header count are skipped; only
        // header packets are copied.
        if (result < 0 || stream.headerCount >= headerPackets) {
            continue;
        }
        const auto bytes = static_cast<uint32_t>(packet.bytes);
        // At least one byte is allocated, so an empty header still gets a non-null pointer beside
        // its size 0.
        auto* copy = static_cast<uint8_t*>(allocator_->allocate(std::max<uint32_t>(bytes, 1), 16));
        if (copy == nullptr) {
            return false;
        }
        std::memcpy(copy, packet.packet, bytes);
        stream.description.headers[stream.headerCount] = copy;
        stream.description.headerSizes[stream.headerCount] = bytes;
        ++stream.headerCount;
        // Once the last header arrives, the link's data starts no earlier than this page's end;
        // taking the maximum over streams puts it after every stream's headers.
        if (stream.headerCount == headerPackets && pageEnd >= 0) {
            OggLink& link = links_[stream.link];
            link.dataStart = std::max(link.dataStart, pageEnd);
        }
    }
    const int64_t granule = ogg_page_granulepos(&page);
    // Pages where no packet ends carry granule -1. Each positive granule is decoded with this
    // link's shift and offset copied over the first-link record, and lastGranule keeps the
    // largest.
    if (codec != nullptr && granule > 0) {
        OggStream record = records[stream.stream];
        record.granuleShift = stream.granuleShift;
        record.frameOffset = stream.frameOffset;
        stream.lastGranule =
            std::max(stream.lastGranule, codec->granule(record, granule, nullptr, nullptr));
    }
    return true;
}

void OggChain::placeLinks(const GrowableArray<OggStream>& records,
                          const StreamDescription* descriptions) {
    // The streams that time the recording: its audio, or its pictures.
    bool haveAudio = false;
    // Audio times the chain whenever any record is audio; a file with pictures only is timed by
    // all of its streams.
    for (uint32_t i = 0; i < records.count(); ++i) {
        haveAudio = haveAudio || descriptions[i].mediaType == MEDIA_AUDIO;
    }
    for (uint32_t k = 0; k < links_.count(); ++k) {
        OggLink& link = links_[k];
        link.plays = k == 0 || links_[k - 1].plays;
        for (uint32_t i = 0; i < records.count(); ++i) {
            const bool timing = !haveAudio || descriptions[i].mediaType == MEDIA_AUDIO;
            const int32_t index = indexOf(k, i);
            OggLinkStream* entry = index < 0 ? nullptr : &streams_[static_cast<uint32_t>(index)];
            const OggLinkStream* previous = k == 0 ? nullptr : find(k - 1, i);
            const bool complete =
                entry != nullptr && entry->headerCount == records[i].codec->headerPackets;
            // A stream missing headers, or absent from the previous link, cannot be placed. If it
            // is a timing stream, its link stops playing, and through the inheritance above so
            // does every later link.
            if (!complete || (k > 0 && previous == nullptr)) {
                link.plays = link.plays && !timing;
                if (entry != nullptr) {
                    // Not placed on the time line: it is not played.
                    entry->stream = kNone;
                }
                continue;
            }
            // Offsets add up in the record's time base: a 44100 Hz Vorbis stream whose link 0 ends
            // at granule 441000 starts link 1 at offset 441000, which is 10 s.
            entry->offset = previous == nullptr
                                ? 0
                                : saturatingAdd(previous->offset, lengthOf(*previous, records[i]));
            if (!timing) {
                continue;
            }
            const Rational base = records[i].timeBase;
            const int64_t start = rescale(entry->offset, base, kNanoseconds);
            int64_t endCount = entry->offset;
            // The end is the offset plus samples, or plus frames counted from 0: with base 1/25,
            // offset 0 and last granule 249, the end is 250 frames, 10 s.
            if (entry->lastGranule >= 0) {
                endCount = saturatingAdd(endCount, records[i].codec->granuleIsSampleCount
                                                       ? entry->lastGranule
                                                       : entry->lastGranule + 1);
            }
            const int64_t end = rescale(endCount, base, kNanoseconds);
            // The link spans from its earliest timing start to its latest timing end; a start of
            // -1 means none has been set yet.
            link.start = link.start < 0 ? start : std::min(link.start, start);
            link.end = std::max(link.end, end);
        }
    }
}

} // namespace Veradin
