/*
 * Splits an Ogg file into the packets of its logical streams, turns granule positions into
 * timestamps, and finds byte offsets for seeks. Opening reads the BOS pages to identify the
 * streams and feeds pages to per-stream libogg states until every stream has its header packets.
 * It then measures start and end time with a second sync state and, when unknown streams have
 * timed pages near the end, scans the file as a chain of links. Reading pulls pages through sync_
 * into their stream's state, drains that stream (current_) packet by packet, and predicts times
 * for untimed packets. Seeking bisects byte offsets on one stream's timed pages with its own sync
 * state, then resets sync_ and every stream so readPacket carries on from the new offset.
 */
#include "demuxers/ogg/OggDemuxer.h"

#include <algorithm>
#include <cstring>

#include "demuxers/XiphLacing.h"
#include "demuxers/ogg/OggCodecInfo.h"
#include "logging/Log.h"
#include "memory/Rational.h"
#include "memory/Saturating.h"

namespace Veradin {

namespace {

constexpr const char* kModule = "Ogg demuxer";
// This is both the size of each read handed to libogg and the step by which computeEnd walks
// backwards from the end of the file.
constexpr uint32_t kBlockSize = 8192;
// The value is in nanoseconds. Starts earlier than this are snapped to 0, and the bisection
// accepts any page that is at most this far before the target.
constexpr int64_t kHalfSecond = 500000000;
// The largest possible Ogg page: 27 header bytes, 255 lacing values and
// 255 segments of 255 bytes.
constexpr int64_t kMaxPageSize = 27 + 255 + 255 * 255;

// FNV-1a over a packet.
uint32_t checksum(const uint8_t* data, long size) {
    uint32_t sum = 2166136261u;
    for (long i = 0; i < size; ++i) {
        sum = (sum ^ data[i]) * 16777619u;
    }
    return sum;
}

} // namespace

OggDemuxer::OggDemuxer(Allocator* allocator)
    : Demuxer("ogg"), allocator_(allocator), streams_(allocator), ignored_(allocator),
      chain_(allocator) {
    // sync_ is the reading state used by open and readPacket. computeStartAndEnd and seek use
    // their own local sync states, so the pages buffered here are not disturbed by them.
    ogg_sync_init(&sync_);
}

OggDemuxer::~OggDemuxer() {
    close();
    ogg_sync_clear(&sync_);
    // lacedHeaders_ is the buffer reused for every link's laced header packet. It is replaced only
    // when a larger one is needed and is freed here.
    allocator_->deallocate(lacedHeaders_);
}

bool OggDemuxer::probe(const uint8_t* bytes, uint32_t length) {
    // The test requires the capture pattern, stream structure version 0, and a header-type byte
    // that uses only the three flag bits the Ogg format defines.
    return length >= 6 && std::memcmp(bytes, "OggS", 4) == 0 && bytes[4] == 0 && bytes[5] <= 7;
}

bool OggDemuxer::readMore(ogg_sync_state& sync) {
    // libogg hands out room for 8192 bytes inside its own buffer. A null result means it could not
    // allocate that room.
    char* buffer = ogg_sync_buffer(&sync, kBlockSize);
    if (buffer == nullptr) {
        return false;
    }
    const int64_t got = input_->read(buffer, kBlockSize);
    // A result of zero or less, meaning the end of input or a read error, ends every page loop
    // built on this function.
    if (got <= 0) {
        return false;
    }
    // Only the bytes actually read are committed, so a short read at the end of the file still
    // yields whole pages.
    ogg_sync_wrote(&sync, static_cast<long>(got));
    return true;
}

bool OggDemuxer::nextPage(ogg_sync_state& sync, ogg_page& page) {
    for (;;) {
        // A return of 1 means a page was returned and 0 means more data is needed. A negative
        // return means bytes were skipped to resynchronise, and the loop simply tries again
        // without reading.
        const int result = ogg_sync_pageout(&sync, &page);
        if (result == 1) {
            ++pagesRead_;
            return true;
        }
        if (result == 0 && !readMore(sync)) {
            return false;
        }
    }
}

bool OggDemuxer::nextPageOfSerial(ogg_sync_state& sync, ogg_page& page, uint32_t serial) {
    for (;;) {
        // pageseek returns the length of a page it found, 0 when it needs more data, or a negative
        // count of skipped bytes. Pages of every serial are counted, but only the requested serial
        // ends the loop.
        const long result = ogg_sync_pageseek(&sync, &page);
        if (result > 0) {
            ++pagesRead_;
            if (static_cast<uint32_t>(ogg_page_serialno(&page)) == serial) {
                return true;
            }
        } else if (result == 0 && !readMore(sync)) {
            return false;
        }
    }
}

int64_t OggDemuxer::pageEndOffset(const ogg_sync_state& sync) {
    const int64_t position = input_->tell();
    // The bytes libogg holds but has not yet returned (fill − returned) lie just before the input
    // position, so subtracting them gives the offset right after the last page returned. For
    // example, if tell is 8192 with fill 8192 and returned 5000, the page ended at 5000. The
    // result is −1 when tell fails.
    return position < 0 ? -1 : position - (sync.fill - sync.returned);
}

// This looks a stream up by its first link's serial, which is also the id handed to callers.
int32_t OggDemuxer::findStream(uint32_t serial) const {
    for (uint32_t i = 0; i < streams_.count(); ++i) {
        if (streams_[i].serial == serial) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// This looks a stream up by the serial of the link being read and skips streams that have no part
// in this link.
int32_t OggDemuxer::findPageStream(uint32_t serial) const {
    for (uint32_t i = 0; i < streams_.count(); ++i) {
        if (!streams_[i].ended && streams_[i].pageSerial == serial) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

int64_t OggDemuxer::granuleToTime(const OggStream& stream, int64_t granule) const {
    // The link's offset is added in the stream's own time-base units before rescaling, so a later
    // link's counts, which restart at 0, land at their place on the file's time line.
    return rescale(
        saturatingAdd(stream.linkOffset, stream.codec->granule(stream, granule, nullptr, nullptr)),
        stream.timeBase, kNanoseconds);
}

int64_t OggDemuxer::endOfGranule(const OggStream& stream, int64_t granule) const {
    int64_t count =
        saturatingAdd(stream.linkOffset, stream.codec->granule(stream, granule, nullptr, nullptr));
    // A picture's granule gives its start; it shows for one frame period.
    if (!stream.codec->granuleIsSampleCount) {
        // Example: a video stream whose time base is 1/25 s and whose granule gives count 99 ends
        // at count 100, which is 4 s.
        count = saturatingAdd(count, 1);
    }
    return rescale(count, stream.timeBase, kNanoseconds);
}

int64_t OggDemuxer::toStreamUnits(const OggStream& stream, int64_t time) const {
    // Negative times are clamped to 0 before rescaling, so a start of −1 (unknown) gives 0 in
    // stream units.
    return rescale(std::max<int64_t>(time, 0), kNanoseconds, stream.timeBase);
}

bool OggDemuxer::open(InputStream* input, StreamDescriptions& streams) {
    input_ = input;
    refusal_.clear();
    current_ = -1;
    skipHeaders_ = true;
    foreignAtEnd_ = false;
    link_ = 0;
    linkStarting_ = chainEnded_ = false;
    headerQueue_ = 0;
    startTime_ = endTime_ = -1;
    ogg_sync_reset(&sync_);
    // Descriptions may already be present from elsewhere, so this demuxer's streams occupy the
    // range from base onwards, and streams_[i] pairs with streams[base + i].
    const uint32_t base = streams.count();
    descriptionBase_ = base;

    ogg_page page;
    if (!identifyStreams(streams, page)) {
        failOpen(streams, base);
        return false;
    }
    if (streams_.count() == 0) {
        VDN_LOG_WARNING(kModule, "Failed to find any stream in a file!");
        failOpen(streams, base);
        return false;
    }
    // identifyStreams leaves the first non-BOS page in page. That page already belongs to some
    // stream and must be fed in before any further page is read.
    int32_t index = findStream(static_cast<uint32_t>(ogg_page_serialno(&page)));
    if (index >= 0 && !collectHeaders(index, streams, page)) {
        VDN_LOG_WARNING(kModule, "Failed to put data page - out of memory?");
        failOpen(streams, base);
        return false;
    }
    VDN_LOG_DEBUG(kModule, "Found %u logical streams.", streams_.count());

    // The loop keeps reading pages until every stream holds all of its header packets. Pages of
    // ignored or unknown serials are passed over because findStream returns −1 for them.
    for (;;) {
        bool missing = false;
        for (uint32_t i = 0; i < streams_.count(); ++i) {
            missing = missing || streams_[i].headerCount < streams_[i].codec->headerPackets;
        }
        if (!missing) {
            break;
        }
        if (!nextPage(sync_, page)) {
            VDN_LOG_ERROR(kModule, "Failed to read data! Can't decode this stream!");
            failOpen(streams, base);
            return false;
        }
        index = findStream(static_cast<uint32_t>(ogg_page_serialno(&page)));
        if (index >= 0 && !collectHeaders(index, streams, page)) {
            VDN_LOG_WARNING(kModule, "Failed to put data page - out of memory?");
            failOpen(streams, base);
            return false;
        }
    }

    // Header packets end their pages, so data starts after this one.
    dataStart_ = pageEndOffset(sync_);
    for (uint32_t i = 0; i < streams_.count(); ++i) {
        // Duration calculators can only be set up once every header packet has been parsed into
        // the description.
        if (!setUpDurationCalculator(streams_[i].duration, streams[base + i])) {
            VDN_LOG_ERROR(kModule, "Failed to parse headers of the stream #%u",
                          streams[base + i].id);
            failOpen(streams, base);
            return false;
        }
    }
    if (!computeStartAndEnd(streams, base)) {
        VDN_LOG_ERROR(kModule, "Failed to calculate stream's duration!");
        failOpen(streams, base);
        return false;
    }
    for (uint32_t i = 0; i < streams_.count(); ++i) {
        // Both predicted times start at the file's start, so untimed packets at the very beginning
        // already get a timestamp.
        streams_[i].nextPts = streams_[i].nextDts = toStreamUnits(streams_[i], startTime_);
    }
    // foreignAtEnd_ is set by computeEnd only. Without it the chain is never scanned and chain_
    // stays empty.
    if (foreignAtEnd_ && !scanChain(streams, base)) {
        failOpen(streams, base);
        return false;
    }
    return true;
}

bool OggDemuxer::scanChain(const StreamDescriptions& streams, uint32_t base) {
    // Pages of other streams at the end: the file may be a chain of links,
    // which only reading it whole tells.
    const int64_t position = input_->tell();
    const int64_t size = input_->size();
    // The chain scan reads the whole file, so the position is saved and restored afterwards.
    // Failing to restore it fails the open just as a scan error does.
    if (position < 0 || size < 0 ||
        !chain_.scan(input_, size, streams_, streams.count() > base ? &streams[base] : nullptr) ||
        !input_->seek(static_cast<uint64_t>(position))) {
        VDN_LOG_ERROR(kModule, "Failed to read the links of a chained stream!");
        return false;
    }
    // A single link means the file is not chained. Clearing chain_ keeps count() at 0, which the
    // readPacket and seek paths treat as an unchained file.
    if (chain_.count() < 2) {
        chain_.clear();
        return true;
    }
    chain_.setStart(startTime_);
    // Once the file is chained, its end is the end of its last playing link rather than the value
    // computeEnd measured.
    endTime_ = chain_.end();
    uint32_t playing = 0;
    // The playing links form a run at the front of the chain. This count is used only in the log
    // message below.
    while (playing < chain_.count() && chain_.link(playing).plays) {
        ++playing;
    }
    VDN_LOG_INFO(kModule, "The recording is a chain of %u links; %u of them play in turn.",
                 chain_.count(), playing);
    return true;
}

bool OggDemuxer::identifyStreams(StreamDescriptions& streams, ogg_page& page) {
    // Ogg places a link's BOS pages before any other page, so the first non-BOS page ends
    // identification and is returned in page.
    for (;;) {
        if (!nextPage(sync_, page)) {
            VDN_LOG_ERROR(kModule, "Failed to read data page before all streams are identified!");
            return false;
        }
        if (!ogg_page_bos(&page)) {
            return true;
        }
        const auto serial = static_cast<uint32_t>(ogg_page_serialno(&page));
        VDN_LOG_DEBUG(kModule, "Found new logical stream with serialno #%d",
                      ogg_page_serialno(&page));
        OggStream stream;
        // Zeroing the record gives every counter, flag and pointer its starting value before the
        // serial and codec are filled in.
        std::memset(&stream, 0, sizeof stream);
        StreamDescription description;
        std::memset(&description, 0, sizeof description);
        stream.serial = serial;
        stream.pageSerial = serial;
        description.id = serial;
        if (ogg_stream_init(&stream.state, ogg_page_serialno(&page)) != 0) {
            VDN_LOG_ERROR(kModule, "Failed to initialize stream! Out of memory?");
            return false;
        }
        // A repeated serial number cannot be told apart from the first one.
        const bool repeated = findStream(serial) >= 0;
        if (repeated) {
            VDN_LOG_WARNING(kModule, "Ignoring logical stream #%u", serial);
        }
        if (!repeated && readBosPacket(stream, description, page)) {
            // The stream goes into streams_ first and its description second. If the second push
            // fails, the first is undone so the two arrays stay index-aligned.
            if (streams_.push(stream)) {
                if (streams.push(description)) {
                    continue;
                }
                streams_.pop();
            }
            // Neither array keeps this stream on this path, so its libogg state and any header
            // data in its description are freed here.
            ogg_stream_clear(&stream.state);
            description.release(*allocator_, true);
            VDN_LOG_ERROR(kModule, "Failed to initialize stream! Out of memory?");
            return false;
        }
        ogg_stream_clear(&stream.state);
        description.release(*allocator_, true);
        // Ignored serials are remembered so that computeEnd can tell their pages apart from those
        // of a new link's streams.
        if (!ignored_.push(serial)) {
            return false;
        }
    }
}

bool OggDemuxer::readBosPacket(OggStream& stream, StreamDescription& description, ogg_page& page) {
    ogg_packet packet;
    // packetpeek leaves the identification packet queued in the stream state. collectHeaders later
    // takes it out as header 0 without parsing it again.
    if (ogg_stream_pagein(&stream.state, &page) < 0 ||
        ogg_stream_packetpeek(&stream.state, &packet) <= 0) {
        VDN_LOG_ERROR(kModule, "Failed to read BOS packet for the stream #%u! Stream corrupted?",
                      stream.serial);
        VDN_LOG_WARNING(kModule, "Ignoring logical stream #%u", stream.serial);
        return false;
    }
    const OggCodecInfo* table = oggCodecTable();
    // Codecs are tried in table order and the first magic that fits wins. A packet shorter than a
    // magic never matches that entry.
    for (uint32_t i = 0; i < oggCodecCount(); ++i) {
        const OggCodecInfo& codec = table[i];
        if (packet.bytes < static_cast<long>(codec.magicLength) ||
            std::memcmp(packet.packet, codec.magic, codec.magicLength) != 0) {
            continue;
        }
        VDN_LOG_INFO(kModule, "Stream #%u contains %s data.", stream.serial, codec.displayName);
        stream.codec = &codec;
        // The size and checksum of the identification packet let repeatsHeaders recognise the same
        // BOS packet when it appears again later in the file.
        stream.identificationSize = static_cast<uint32_t>(packet.bytes);
        stream.identificationSum = checksum(packet.packet, packet.bytes);
        if (!codec.header(stream, description, packet, *allocator_)) {
            // A parser can leave a reason in stream.unsupported. Without one, the rejection is
            // reported as a damaged header of that codec.
            if (stream.unsupported != nullptr) {
                refusal_.note(Refusal::UNSUPPORTED_CODEC, stream.unsupported);
            } else {
                refusal_.note(Refusal::DAMAGED_HEADER, codec.displayName);
            }
            VDN_LOG_WARNING(kModule, "Ignoring logical stream #%u", stream.serial);
            return false;
        }
        if (description.mediaType == MEDIA_AUDIO) {
            // For audio, one unit of the time base is one sample: at rate 48000 the time base is
            // 1/48000 s.
            stream.timeBase = Rational{1, static_cast<int32_t>(description.rate)};
        } else {
            // For pictures, the time base is built from the header's channels and rate fields. For
            // example, channels 1001 and rate 30000 make each unit 1001/30000 s, one frame period.
            stream.timeBase = Rational{static_cast<int32_t>(description.channels),
                                       static_cast<int32_t>(description.rate)};
        }
        return true;
    }
    const OggForeignStream* foreign =
        identifyForeignStream(packet.packet, static_cast<uint32_t>(packet.bytes));
    // Streams that carry no media are only logged. Media streams that are recognised but
    // unsupported, and streams that are not recognised at all, are both noted as refusals. Every
    // path here returns false, so the stream ends up in ignored_.
    if (foreign != nullptr && !foreign->media) {
        VDN_LOG_INFO(kModule, "Stream #%u is a %s, which playing does not need.", stream.serial,
                     foreign->name);
    } else if (foreign != nullptr) {
        VDN_LOG_WARNING(kModule, "Stream #%u contains %s data, which the engine does not play.",
                        stream.serial, foreign->name);
        refusal_.note(Refusal::UNSUPPORTED_CODEC, foreign->name);
    } else {
        VDN_LOG_WARNING(kModule, "Stream #%u contains unsupported data.", stream.serial);
        VDN_LOG_WARNING(kModule, "Ignoring logical stream #%u", stream.serial);
        refusal_.note(Refusal::UNSUPPORTED_CODEC, nullptr);
    }
    return false;
}

bool OggDemuxer::collectHeaders(int32_t index, StreamDescriptions& streams, ogg_page& page) {
    OggStream& stream = streams_[static_cast<uint32_t>(index)];
    StreamDescription& description = streams[descriptionBase_ + static_cast<uint32_t>(index)];
    // A page that libogg rejects here fails the open, which identifyStreams logs as a possible
    // out-of-memory condition.
    if (ogg_stream_pagein(&stream.state, &page) < 0) {
        return false;
    }
    while (stream.headerCount < stream.codec->headerPackets) {
        ogg_packet packet;
        const int result = ogg_stream_packetout(&stream.state, &packet);
        // A result of 0 means the packet continues on a later page. Open's loop supplies that page
        // and calls this function again.
        if (result == 0) {
            break;
        }
        if (result < 0) {
            // A negative result reports a gap in the packet sequence. The loop takes the next
            // whole packet instead.
            continue;
        }
        const auto size = static_cast<uint32_t>(packet.bytes);
        // The packet is copied because libogg reuses its memory on the next call. At least one
        // byte is requested so that an empty packet still gets a buffer.
        auto* copy = static_cast<uint8_t*>(allocator_->allocate(std::max<uint32_t>(size, 1), 16));
        if (copy == nullptr) {
            VDN_LOG_FATAL(kModule,
                          "Failed to allocate memory for the header packet! Out of memory?");
            return false;
        }
        std::memcpy(copy, packet.packet, size);
        // The copy is stored before parsing, so the description owns it even when the parser then
        // fails and failOpen releases everything.
        description.headers[stream.headerCount] = copy;
        description.headerSizes[stream.headerCount] = size;
        ++stream.headerCount;
        // Packet 0 was already parsed by readBosPacket. Only the later header packets go to the
        // codec's parser here.
        if (packet.packetno != 0 &&
            !stream.codec->header(stream, description, packet, *allocator_)) {
            VDN_LOG_ERROR(kModule, "Failed to parse %u header packet!", stream.headerCount);
            return false;
        }
    }
    return true;
}

void OggDemuxer::failOpen(StreamDescriptions& streams, uint32_t base) {
    // Only the descriptions this open appended from base onwards are released. Entries belonging
    // to other demuxers are left untouched.
    if (streams.count() > base) {
        releaseDescriptions(&streams[base], streams.count() - base, *allocator_, true);
        streams.resize(base);
    }
    clearStreams();
    ogg_sync_reset(&sync_);
    startTime_ = endTime_ = -1;
}

void OggDemuxer::clearStreams() {
    for (uint32_t i = 0; i < streams_.count(); ++i) {
        // Each libogg stream state owns buffers that clearing the array alone would not free.
        ogg_stream_clear(&streams_[i].state);
    }
    streams_.clear();
    ignored_.clear();
    chain_.clear();
    current_ = -1;
    link_ = 0;
    linkStarting_ = chainEnded_ = false;
    headerQueue_ = 0;
}

bool OggDemuxer::computeStartAndEnd(const StreamDescriptions& streams, uint32_t base) {
    const int64_t position = input_->tell();
    const int64_t size = input_->size();
    if (size < 0) {
        VDN_LOG_ERROR(kModule, "Failed to calculate file size!");
        return false;
    }
    if (!input_->seek(0)) {
        VDN_LOG_ERROR(kModule, "Failed to seek to the beginning of the file!");
        return false;
    }
    // A separate sync state keeps the pages that open buffered in sync_ intact while this function
    // seeks around the file.
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    int64_t start = -1;
    int64_t end = -1;
    // computeEnd runs only after computeStart succeeds. Both leave −1 in their output when they
    // find no time.
    bool computed = computeStart(streams, base, sync, start) && computeEnd(sync, size, end);
    if (computed && end < 0) {
        // A first granule position but no later one: the data pages hold
        // nothing that lasts.
        VDN_LOG_INFO(kModule, "The recording holds headers and no sound or pictures.");
        end = start;
    }
    ogg_sync_clear(&sync);
    // An end before the start makes the duration unknowable: both times become −1, but the open
    // still succeeds.
    if (computed && end < start) {
        VDN_LOG_WARNING(kModule, "Calculated start position is greater than end position; can't "
                                 "determine file duration.");
        start = end = -1;
    }
    // The input is returned to where open stopped so that readPacket carries on from the first
    // data page. An unknown or unrestorable position fails the open.
    if (position < 0 || !input_->seek(static_cast<uint64_t>(position))) {
        VDN_LOG_WARNING(kModule, "Failed to revert back to the original file position!");
        return false;
    }
    startTime_ = start;
    endTime_ = end;
    return computed;
}

bool OggDemuxer::computeStart(const StreamDescriptions& streams, uint32_t base,
                              ogg_sync_state& sync, int64_t& start) {
    uint64_t audioMask = 0;
    // Each of the first 64 streams gets one bit in the mask when it is audio. Only those streams
    // can be chosen while any audio exists.
    for (uint32_t i = 0; i < streams_.count() && i < 64; ++i) {
        if (streams[base + i].mediaType == MEDIA_AUDIO) {
            audioMask |= uint64_t{1} << i;
        }
    }
    int32_t chosen = -1;
    ogg_stream_state state;
    PacketDurationCalculator calculator;
    int64_t firstGranule = -1;
    int64_t sum = 0;
    uint32_t counted = 1;
    bool failed = false;
    ogg_page page;
    while (firstGranule < 0 && !failed && nextPage(sync, page)) {
        if (ogg_page_bos(&page)) {
            continue;
        }
        const int32_t index = findStream(static_cast<uint32_t>(ogg_page_serialno(&page)));
        if (index < 0) {
            continue;
        }
        if (chosen < 0) {
            // While audio exists, non-audio streams and streams beyond bit 63 are skipped. Without
            // audio, the first stream that has a data page is chosen.
            if (audioMask != 0 && (index >= 64 || (audioMask >> index & 1) == 0)) {
                continue;
            }
            if (ogg_stream_init(&state, ogg_page_serialno(&page)) != 0) {
                return false;
            }
            chosen = index;
            // The calculator is copied so that measuring here does not advance the stream's own
            // state before reading begins.
            calculator = streams_[static_cast<uint32_t>(index)].duration;
        }
        if (index != chosen) {
            continue;
        }
        if (ogg_stream_pagein(&state, &page) < 0) {
            failed = true;
            break;
        }
        const OggStream& stream = streams_[static_cast<uint32_t>(chosen)];
        ogg_packet packet;
        int result;
        // The identification packet sits on the skipped first page; the
        // other header packets come first here.
        while ((result = ogg_stream_packetout(&state, &packet)) != 0) {
            if (result < 0) {
                continue;
            }
            // counted starts at 1 for the identification packet, which sat on a skipped BOS page,
            // so the remaining header packets are passed over here.
            if (counted < stream.headerCount) {
                ++counted;
                continue;
            }
            if (packet.granulepos != -1) {
                firstGranule = packet.granulepos;
                break;
            }
            // The durations of the packets before the first timed one are summed, so the start can
            // be pushed back to where the first data packet begins.
            sum += packetDuration(calculator, packet.packet, static_cast<uint32_t>(packet.bytes));
        }
    }
    if (chosen >= 0) {
        ogg_stream_clear(&state);
    }
    if (failed) {
        return false;
    }
    if (firstGranule < 0) {
        VDN_LOG_ERROR(kModule, "Failed to calculate start position in the file!");
        return false;
    }
    const OggStream& stream = streams_[static_cast<uint32_t>(chosen)];
    int64_t count = stream.codec->granule(stream, firstGranule, nullptr, nullptr);
    // For Speex, the codec's lookahead is added to the granule count before the summed durations
    // are subtracted.
    if (streams[base + static_cast<uint32_t>(chosen)].codec == CODEC_SPEEX) {
        count = saturatingAdd(count, stream.duration.lookahead);
    }
    // Example: if the granule function gives 4800 and two earlier packets lasted 960 each, the
    // count is 4800 − 1920 = 2880. At 1/48000 s that is 60 ms, which the check below snaps to 0.
    start = rescale(std::max<int64_t>(saturatingSub(count, sum), 0), stream.timeBase, kNanoseconds);
    if (start < 0) {
        VDN_LOG_ERROR(kModule, "Failed to calculate start position in the file!");
        return false;
    }
    if (start < kHalfSecond) {
        start = 0;
    }
    return true;
}

bool OggDemuxer::computeEnd(ogg_sync_state& sync, int64_t size, int64_t& end) {
    int64_t position = size;
    int64_t maximum = -1;
    do {
        // Each step reads its new block and the pages reaching into the
        // block read before, so a file without usable pages costs one pass.
        const int64_t limit = position == size ? size : position + kMaxPageSize;
        position = std::max<int64_t>(position - kBlockSize, 0);
        if (!input_->seek(static_cast<uint64_t>(position))) {
            VDN_LOG_ERROR(kModule, "Failed to seek to the desired position!");
            return false;
        }
        ogg_sync_reset(&sync);
        ogg_page page;
        while (nextPage(sync, page)) {
            const int64_t granule = ogg_page_granulepos(&page);
            // Only positive granules count. This skips pages that carry no timestamp (−1) and
            // header pages with granule 0.
            if (granule > 0) {
                const auto serial = static_cast<uint32_t>(ogg_page_serialno(&page));
                const int32_t index = findStream(serial);
                const int64_t time =
                    index < 0 ? -1 : endOfGranule(streams_[static_cast<uint32_t>(index)], granule);
                maximum = std::max(maximum, time);
                bool ignored = false;
                for (uint32_t i = 0; i < ignored_.count(); ++i) {
                    ignored = ignored || ignored_[i] == serial;
                }
                // A timed page whose serial is neither a known stream nor an ignored one suggests
                // the file continues with other streams, so the chain scan will run.
                foreignAtEnd_ = foreignAtEnd_ || (index < 0 && !ignored);
            }
            // Stopping once a page ends at or past the limit keeps each step from rereading the
            // blocks already scanned.
            if (pageEndOffset(sync) >= limit) {
                break;
            }
        }
    } while (maximum < 1 && position > 0);
    end = maximum;
    return true;
}

void OggDemuxer::close() {
    // Clearing and reinitialising drops every buffered byte, so a later open starts from an empty
    // sync state.
    ogg_sync_clear(&sync_);
    ogg_sync_init(&sync_);
    input_ = nullptr;
    clearStreams();
    startTime_ = endTime_ = -1;
}

void OggDemuxer::setStreamEnabled(uint32_t id, bool enabled) {
    const int32_t index = findStream(id);
    if (index >= 0) {
        // A disabled stream's pages are skipped in readPacket and it plays no part in seek, but
        // its state is kept.
        streams_[static_cast<uint32_t>(index)].enabled = enabled;
    }
}

bool OggDemuxer::readPacket(uint32_t& id, Packet& packet) {
    // After a chain reaches a link that does not continue its streams, every read fails until a
    // seek moves back into a playing link.
    if (input_ == nullptr || chainEnded_) {
        return false;
    }
    for (;;) {
        // The headers queued on entering a link go out before any data packet of that link.
        if (headerQueue_ != 0) {
            if (takeLinkHeaders(id, packet)) {
                return true;
            }
            continue;
        }
        while (current_ < 0) {
            ogg_page page;
            if (!nextPage(sync_, page)) {
                return false;
            }
            const auto serial = static_cast<uint32_t>(ogg_page_serialno(&page));
            // Any non-BOS page ends the run of a link's BOS pages, so the next BOS page is checked
            // as a possible new link.
            if (ogg_page_bos(&page) == 0) {
                linkStarting_ = false;
            } else if (!linkStarting_) {
                const int32_t known = findPageStream(serial);
                // The page's own length is subtracted from the offset just after it to give the
                // byte where the page starts.
                const int64_t pageStart = pageEndOffset(sync_) - (page.header_len + page.body_len);
                const int64_t linkData =
                    link_ < chain_.count() ? chain_.link(link_).dataStart : dataStart_;
                const bool nextLink =
                    link_ + 1 < chain_.count() && pageStart >= chain_.link(link_ + 1).byteStart;
                // The link's own BOS pages come again when it is read from its
                // start; a later one repeats a header or begins the next link.
                if (pageStart >= linkData &&
                    (nextLink || known < 0 ||
                     !repeatsHeaders(streams_[static_cast<uint32_t>(known)], page)) &&
                    !beginNextLink(page)) {
                    return false;
                }
            }
            // The lookup happens again because entering a new link changes each stream's page
            // serial.
            const int32_t index = findPageStream(serial);
            if (index < 0 || !streams_[static_cast<uint32_t>(index)].enabled) {
                continue;
            }
            current_ = index;
            if (ogg_stream_pagein(&streams_[static_cast<uint32_t>(index)].state, &page) < 0) {
                return false;
            }
        }
        OggStream& stream = streams_[static_cast<uint32_t>(current_)];
        ogg_packet op;
        int result;
        // Each gap reported by libogg clears the predicted times, so the untimed packets that
        // follow are dropped until a granule position gives a time again.
        while ((result = ogg_stream_packetout(&stream.state, &op)) < 0) {
            // The lost samples or frames are unknown: time again from the
            // next granule position rather than run early from here on.
            stream.discontinuity = true;
            stream.nextPts = stream.nextDts = -1;
        }
        // A result of 0 means this page's packets are exhausted, so the next page is fetched,
        // whatever stream it belongs to.
        if (result == 0) {
            current_ = -1;
            continue;
        }
        // These are the header copies after a repeat or a link change. They were already handed
        // out, either in the description or by takeLinkHeaders.
        if (stream.repeatedHeaders > 0) {
            --stream.repeatedHeaders;
            continue;
        }
        // skipHeaders_ holds after open and after a seek to byte 0. In those cases the first
        // headerCount packets are the headers the description already carries.
        if (skipHeaders_ && op.packetno < stream.headerCount) {
            continue;
        }
        packet.data = op.packet;
        packet.size = static_cast<uint32_t>(op.bytes);
        packet.duration = packetDuration(stream.duration, op.packet, packet.size);
        packet.flags = 0;
        packet.trimmedEnd = -1;
        if (op.granulepos == -1) {
            // An untimed packet whose time cannot be predicted, as after a seek into the middle of
            // a stream, is dropped rather than given a guessed time.
            if (stream.nextPts < 0 || stream.nextDts < 0) {
                continue;
            }
            packet.pts = stream.nextPts;
            packet.dts = stream.nextDts;
            if (stream.codec->keyframe != nullptr &&
                stream.codec->keyframe(op.packet, packet.size)) {
                packet.flags |= PACKET_FLAG_KEYFRAME;
            }
        } else {
            bool keyframe = false;
            packet.pts =
                saturatingAdd(stream.linkOffset,
                              stream.codec->granule(stream, op.granulepos, &packet.dts, &keyframe));
            packet.dts = saturatingAdd(stream.linkOffset, packet.dts);
            // Only picture streams get the keyframe flag from the granule. Audio packets never get
            // it from this function.
            if (keyframe && !stream.codec->granuleIsSampleCount) {
                packet.flags |= PACKET_FLAG_KEYFRAME;
            }
            if (op.e_o_s != 0 && stream.codec->endTrimmed) {
                // For end-trimmed codecs, the last packet of a stream carries its granule time as
                // the point where the sound ends, so later samples can be cut.
                packet.trimmedEnd = packet.pts;
            }
        }
        if (stream.discontinuity) {
            packet.flags |= PACKET_FLAG_DISCONTINUITY;
            stream.discontinuity = false;
        }
        // The prediction for the next untimed packet is this packet's time plus its duration. For
        // example, pts 48000 with duration 960 gives 48960.
        stream.nextPts = saturatingAdd(packet.pts, packet.duration);
        stream.nextDts = saturatingAdd(packet.dts, packet.duration);
        // The id is the first link's serial, so callers see one id for a stream across every link.
        id = stream.serial;
        return true;
    }
}

bool OggDemuxer::beginNextLink(ogg_page&) {
    // Setting linkStarting_ first makes the rest of the new link's BOS pages pass without starting
    // yet another link.
    linkStarting_ = true;
    const uint32_t next = link_ + 1;
    if (next >= chain_.count() || !chain_.link(next).plays) {
        VDN_LOG_INFO(kModule, "The recording goes on with a chained link that does not continue "
                              "its streams; playback ends there.");
        chainEnded_ = true;
        return false;
    }
    // headersFollow is true because reading runs straight into the new link, so its header pages
    // come next in the data.
    enterLink(next, true);
    return true;
}

void OggDemuxer::enterLink(uint32_t index, bool headersFollow) {
    for (uint32_t i = 0; i < streams_.count(); ++i) {
        OggStream& stream = streams_[i];
        const OggLinkStream* entry = chain_.find(index, i);
        stream.repeatedHeaders = 0;
        stream.discontinuity = false;
        // A stream with no continuation in this link, or whose new headers cannot set up a
        // duration calculator, ends. findPageStream then skips its pages until another link is
        // entered.
        stream.ended =
            entry == nullptr || !setUpDurationCalculator(stream.duration, entry->description);
        if (stream.ended) {
            continue;
        }
        // The state is reset to the new serial so libogg accepts this link's pages for the stream
        // and restarts its page sequence.
        ogg_stream_reset_serialno(&stream.state, static_cast<int>(entry->serial));
        stream.pageSerial = entry->serial;
        stream.granuleShift = entry->granuleShift;
        stream.frameOffset = entry->frameOffset;
        stream.linkOffset = entry->offset;
        if (headersFollow) {
            // Its header packets come next; its time runs from the link's start.
            stream.repeatedHeaders = stream.codec->headerPackets;
            stream.nextPts = stream.nextDts = entry->offset;
        }
        // Only enabled streams with index below 32 fit in the header queue. Others get no new
        // header packet.
        if (stream.enabled && i < 32) {
            headerQueue_ |= 1u << i;
        }
    }
    link_ = index;
    current_ = -1;
}

bool OggDemuxer::takeLinkHeaders(uint32_t& id, Packet& packet) {
    // Streams are served from the lowest set bit upwards. The bit is cleared before anything can
    // fail, so a failure skips that stream instead of looping on it.
    const auto index = static_cast<uint32_t>(__builtin_ctz(headerQueue_));
    headerQueue_ &= ~(1u << index);
    const OggLinkStream* entry = chain_.find(link_, index);
    if (entry == nullptr) {
        return false;
    }
    const StreamDescription& headers = entry->description;
    // All of the link's header packets are joined into one Xiph-laced packet, the same form in
    // which the headers packet is handed out.
    const uint64_t size = xiphLacedSize(headers.headerSizes, entry->headerCount);
    // The buffer only ever grows. On allocation failure the capacity drops to 0, so the next call
    // tries to allocate again.
    if (size > lacedCapacity_) {
        allocator_->deallocate(lacedHeaders_);
        lacedHeaders_ = static_cast<uint8_t*>(allocator_->allocate(size, 16));
        lacedCapacity_ = lacedHeaders_ == nullptr ? 0 : size;
        if (lacedHeaders_ == nullptr) {
            return false;
        }
    }
    xiphLace(headers.headers, headers.headerSizes, entry->headerCount, lacedHeaders_);
    packet.pts = packet.dts = entry->offset;
    // The packet points into lacedHeaders_, so its bytes stay valid only until the next headers
    // packet is laced into the same buffer.
    packet.data = lacedHeaders_;
    packet.size = static_cast<uint32_t>(size);
    packet.duration = 0;
    packet.flags = PACKET_FLAG_HEADERS;
    packet.trimmedEnd = -1;
    id = streams_[index].serial;
    return true;
}

uint32_t OggDemuxer::linkCount() const {
    return chain_.count();
}

bool OggDemuxer::link(uint32_t index, ChainLink& link) const {
    if (index >= chain_.count()) {
        return false;
    }
    // The description is that of the link's first stream in file order, whether or not it
    // continues a stream of the first link.
    const OggLinkStream* first = chain_.streamOf(index, 0);
    link = ChainLink{chain_.link(index).start, chain_.link(index).end,
                     first != nullptr ? &first->description : nullptr, chain_.link(index).plays};
    return true;
}

bool OggDemuxer::repeatsHeaders(OggStream& stream, ogg_page& page) {
    // The packet of a BOS page starts on it; a page that does not hold it
    // whole is damaged.
    ogg_stream_state probe;
    if (ogg_stream_init(&probe, ogg_page_serialno(&page)) != 0) {
        return false;
    }
    ogg_packet packet;
    // A match needs both the same size and the same FNV-1a sum as the stream's first
    // identification packet. A different first packet means the page begins something new.
    const bool same = ogg_stream_pagein(&probe, &page) == 0 &&
                      ogg_stream_packetpeek(&probe, &packet) == 1 &&
                      static_cast<uint32_t>(packet.bytes) == stream.identificationSize &&
                      checksum(packet.packet, packet.bytes) == stream.identificationSum;
    ogg_stream_clear(&probe);
    if (!same) {
        return false;
    }
    if (!stream.repeatNoted) {
        VDN_LOG_INFO(kModule, "Stream #%u repeats its header packets; the copies are skipped.",
                     stream.serial);
        stream.repeatNoted = true;
    }
    // The copies restart the page sequence: no data is lost.
    ogg_stream_reset(&stream.state);
    // This many packets from here on are the copied headers. readPacket drops them one by one.
    stream.repeatedHeaders = stream.codec->headerPackets;
    return true;
}

void OggDemuxer::resetStreams(bool atStart) {
    for (uint32_t i = 0; i < streams_.count(); ++i) {
        OggStream& stream = streams_[i];
        ogg_stream_reset(&stream.state);
        resetDurationCalculator(stream.duration);
        // In the first link the start is the file's start time, and in a later link it is that
        // link's offset, both in the stream's units.
        const int64_t start = link_ == 0 ? toStreamUnits(stream, startTime_) : stream.linkOffset;
        // When reading does not resume at a start, −1 makes untimed packets wait for the next
        // granule position.
        stream.nextPts = stream.nextDts = atStart ? start : -1;
        stream.discontinuity = false;
        stream.repeatedHeaders = 0;
    }
    current_ = -1;
}

bool OggDemuxer::seek(int64_t& position) {
    if (input_ == nullptr) {
        return false;
    }
    // A seek to exactly endTime_ is accepted. An unknown end (−1) refuses every positive position.
    if (position > endTime_) {
        VDN_LOG_ERROR(kModule, "Seek position is past the file's duration!");
        return false;
    }
    const int64_t size = input_->size();
    if (size < 0) {
        VDN_LOG_ERROR(kModule, "Failed to determine file's size for the seek operation!");
        return false;
    }
    range_ = SeekRange{startTime_, endTime_, dataStart_, size};
    if (chain_.count() > 1) {
        // The search runs in the link that holds the position.
        const uint32_t index = chain_.linkAt(position);
        // headersFollow is false because the search resumes past the header pages, but the link's
        // headers are still queued so the decoder gets them again.
        enterLink(index, false);
        const OggLink& link = chain_.link(index);
        range_ = SeekRange{link.start, link.end, link.dataStart, link.byteEnd};
        // Entering a link by seeking makes reading possible again after a chain that had ended.
        chainEnded_ = linkStarting_ = false;
    }
    int64_t largestDistance = 0;
    int32_t video = -1;
    int32_t audio = -1;
    for (uint32_t i = 0; i < streams_.count(); ++i) {
        const OggStream& stream = streams_[i];
        if (!stream.enabled) {
            continue;
        }
        // The first enabled audio stream is remembered, and audio is searched only when no enabled
        // picture stream exists.
        if (stream.codec->granuleIsSampleCount) {
            audio = audio < 0 ? static_cast<int32_t>(i) : audio;
            continue;
        }
        video = video < 0 ? static_cast<int32_t>(i) : video;
        // Where each granule tells its keyframe, the found page leads to it
        // below; Dirac's shift of 22 would otherwise always go back to the start.
        if (stream.codec->keyframeTime != nullptr) {
            continue;
        }
        const int64_t distance =
            rescale((int64_t{1} << stream.granuleShift) - 1, stream.timeBase, kNanoseconds);
        largestDistance = std::max(largestDistance, distance);
    }
    // The target is never placed before the start of the file or link, which also keeps
    // findSeekPoint's shortcut for the start reachable.
    const int64_t target = std::max(saturatingSub(position, largestDistance), range_.start);
    const int32_t bisection = video >= 0 ? video : audio;
    if (bisection < 0) {
        VDN_LOG_ERROR(kModule, "No active stream found, can't seek!");
        return false;
    }

    // The search has its own synchronisation state, so a failed seek leaves
    // the reading point as it was once the input position is restored.
    const int64_t entryPosition = input_->tell();
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    const OggStream& searched = streams_[static_cast<uint32_t>(bisection)];
    SeekPoint point{range_.start, -1, 0};
    bool success = findSeekPoint(sync, searched, target, point);
    if (success && point.granule != -1 && searched.codec->keyframeTime != nullptr) {
        // The pictures after the found page are decoded from the keyframe of
        // its last one: read from before that keyframe's page, still
        // reporting the found page's time.
        const int64_t keyframe =
            rescale(saturatingAdd(searched.linkOffset,
                                  searched.codec->keyframeTime(searched, point.granule)),
                    searched.timeBase, kNanoseconds);
        // The second search runs only when the keyframe lies before the found time. Only its
        // resume offset is kept, while the reported time stays that of the first search.
        if (keyframe < point.time) {
            SeekPoint keyframePoint{range_.start, -1, 0};
            success =
                findSeekPoint(sync, searched, std::max(keyframe, range_.start), keyframePoint);
            point.resumeOffset = keyframePoint.resumeOffset;
        }
    }
    int64_t found = point.time;
    int64_t resumeOffset = point.resumeOffset;
    // After a video search, the audio pages that follow are read forward. The reported position
    // becomes the last audio time before the requested one, so both streams agree on where
    // playback resumes.
    if (success && bisection == video && audio >= 0 && found != range_.start) {
        const OggStream& stream = streams_[static_cast<uint32_t>(audio)];
        ogg_page page;
        while (nextPageOfSerial(sync, page, stream.pageSerial)) {
            const int64_t granule = ogg_page_granulepos(&page);
            if (granule == -1) {
                continue;
            }
            const int64_t time = granuleToTime(stream, granule);
            if (time >= position) {
                break;
            }
            found = time;
        }
    }
    ogg_sync_clear(&sync);
    if (!success) {
        VDN_LOG_ERROR(kModule, "Failed to find desired seekpoint!");
        if (entryPosition >= 0) {
            // On failure the input goes back to where the seek found it, and sync_ and the streams
            // are left untouched.
            input_->seek(static_cast<uint64_t>(entryPosition));
        }
        return false;
    }
    // A point among the header pages would hand header packets out as data:
    // read from the beginning instead, skipping them as after open (a later
    // link from its first data page: its headers go out separately).
    if (resumeOffset < range_.dataStart) {
        resumeOffset = link_ == 0 ? 0 : range_.dataStart;
    }
    position = found;
    ogg_sync_reset(&sync_);
    // From the start every packet is read, so its time is known from there.
    resetStreams(found == range_.start || resumeOffset == 0 ||
                 (link_ != 0 && resumeOffset == range_.dataStart));
    // Header packets appear in the data again only when reading from byte 0, so only then are they
    // skipped by packet number.
    skipHeaders_ = resumeOffset == 0;
    return input_->seek(static_cast<uint64_t>(resumeOffset));
}

// Resume offsets are where the run of pages ending with a timed page
// begins, so that the packet carrying the found time and every packet after
// it are read again; resuming after that page would lose a whole page of
// packets past the found time, since untimed packets after a seek wait for
// the next granule position.
bool OggDemuxer::findSeekPoint(ogg_sync_state& sync, const OggStream& stream, int64_t target,
                               SeekPoint& point) {
    // A target at the start needs no search. The first link resumes from byte 0 and a later link
    // from its first data page.
    if (target == range_.start) {
        point = {range_.start, -1, link_ == 0 ? 0 : range_.dataStart};
        return true;
    }
    uint32_t tries = 0;
    if (!bisect(sync, stream, target, point, tries)) {
        return false;
    }
    VDN_LOG_DEBUG(kModule, "Found seek point after %u tries.", tries);
    return true;
}

bool OggDemuxer::bisect(ogg_sync_state& sync, const OggStream& stream, int64_t target,
                        SeekPoint& point, uint32_t& tries) {
    // Header pages carry granule 0, which is no time on the file's line:
    // search the data pages only.
    int64_t loOffset = range_.dataStart;
    int64_t hi = range_.byteEnd;
    SeekPoint lo{range_.start, -1, range_.dataStart};
    // The first guess interpolates over the first link from time 0, over a
    // later one from its start.
    const int64_t origin = link_ == 0 ? 0 : range_.start;
    int64_t previousMid = -1;
    ogg_page page;
    for (;;) {
        int64_t mid;
        if (tries == 0) {
            double fraction = range_.end > origin ? static_cast<double>(target - origin) /
                                                        static_cast<double>(range_.end - origin)
                                                  : 0.5;
            fraction = std::min(std::max(fraction, 0.0), 1.0);
            mid = static_cast<int64_t>(fraction * static_cast<double>(hi - loOffset)) + loOffset;
        } else {
            // After the first try, each step takes the midpoint of the remaining range.
            mid = loOffset + (hi - loOffset) / 2;
        }
        ++tries;
        // A repeated midpoint or an empty range means bisection can narrow no further.
        if ((tries > 1 && mid == previousMid) || loOffset >= hi) {
            // No page lies within half a second before the target: resume
            // with the last page known to be before it.
            if (!input_->seek(static_cast<uint64_t>(loOffset))) {
                return false;
            }
            ogg_sync_reset(&sync);
            point = lo;
            return scanBefore(sync, stream, target, point);
        }
        previousMid = mid;
        if (!input_->seek(static_cast<uint64_t>(mid))) {
            return false;
        }
        ogg_sync_reset(&sync);
        bool havePage;
        while ((havePage = nextPageOfSerial(sync, page, stream.pageSerial)) &&
               ogg_page_granulepos(&page) == -1) {
        }
        // No timed page after mid means the target lies before it.
        const int64_t granule = havePage ? ogg_page_granulepos(&page) : -1;
        // Without a timed page after mid, the time counts as INT64_MAX, and the saturating add
        // below keeps it large so hi moves down.
        const int64_t time = havePage ? granuleToTime(stream, granule) : INT64_MAX;
        // A page that is still more than half a second before the target moves the lower bound
        // past its end. The point records mid as the offset where that page's run begins.
        if (saturatingAdd(time, kHalfSecond) < target) {
            const int64_t end = pageEndOffset(sync);
            if (end < 0) {
                return false;
            }
            loOffset = end;
            lo = {time, granule, mid};
        } else if (time <= target) {
            // A page within half a second before the target is close enough. scanBefore then walks
            // forward to the last timed page before the target.
            point = {time, granule, mid};
            return scanBefore(sync, stream, target, point);
        } else {
            hi = mid;
        }
    }
}

bool OggDemuxer::scanBefore(ogg_sync_state& sync, const OggStream& stream, int64_t target,
                            SeekPoint& point) {
    // runStart is the offset just after the previous timed page, where the run of pages ending
    // with the next timed page begins.
    int64_t runStart = pageEndOffset(sync);
    ogg_page page;
    for (;;) {
        // Running out of pages before a timed page at or past the target fails the search, even
        // when a point was already recorded.
        if (runStart < 0 || !nextPageOfSerial(sync, page, stream.pageSerial)) {
            return false;
        }
        const int64_t granule = ogg_page_granulepos(&page);
        if (granule == -1) {
            continue;
        }
        const int64_t time = granuleToTime(stream, granule);
        if (time >= target) {
            // The first timed page at or past the target stops the walk, and the point keeps the
            // last timed page before it.
            return true;
        }
        point = {time, granule, runStart};
        runStart = pageEndOffset(sync);
    }
}

} // namespace Veradin
