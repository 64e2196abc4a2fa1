/*
 * Wraps a libogg stream state for one serial number. Packets go in with their granule and BOS/EOS
 * marks, and pages come out when libogg deems one full or, on flush, from whatever is buffered.
 */
#include "OggStreamWriter.h"

#include <stdexcept>

namespace MakeRecording {

OggStreamWriter::OggStreamWriter(uint32_t serial) : serial_(serial) {
    if (ogg_stream_init(&state_, static_cast<int>(serial)) != 0)
        throw std::runtime_error("ogg_stream_init failed");
}

OggStreamWriter::~OggStreamWriter() {
    ogg_stream_clear(&state_);
}

void OggStreamWriter::packetIn(const Bytes& data, int64_t granule, bool bos, bool eos) {
    ogg_packet op;
    op.packet = const_cast<unsigned char*>(data.data());
    op.bytes = static_cast<long>(data.size());
    op.b_o_s = bos ? 1 : 0;
    op.e_o_s = eos ? 1 : 0;
    op.granulepos = granule;
    // Packet numbers count up from 0 over all packets of this stream.
    op.packetno = packetNumber_++;
    if (ogg_stream_packetin(&state_, &op) != 0)
        throw std::runtime_error("ogg_stream_packetin failed");
}

bool OggStreamWriter::pageOut(ogg_page& page) {
    return ogg_stream_pageout(&state_, &page) > 0;
}

bool OggStreamWriter::flush(ogg_page& page) {
    return ogg_stream_flush(&state_, &page) > 0;
}

} // namespace MakeRecording
