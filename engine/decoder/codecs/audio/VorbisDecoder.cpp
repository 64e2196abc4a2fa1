#include "decoder/codecs/audio/VorbisDecoder.h"

#include <algorithm>
#include <cstring>

#include "logging/Log.h"
#include "memory/Rational.h"

namespace Veradin {

namespace {
constexpr const char* kModule = "Vorbis decoder";
} // namespace

bool VorbisDecoder::readHeaders(const StreamDescription& description) {
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
        ogg_packet packet{};
        packet.packet = description.headers[i];
        packet.bytes = description.headerSizes[i];
        packet.b_o_s = i == 0 ? 1 : 0;
        packet.packetno = i;
        if (packet.packet == nullptr || packet.bytes == 0 ||
            vorbis_synthesis_headerin(&info_, &comment, &packet) != 0) {
            VDN_LOG_ERROR(kModule, "Failed to decode header number %d!", i);
            ok = false;
        }
    }
    vorbis_comment_clear(&comment);
    return ok;
}

bool VorbisDecoder::open(const StreamDescription& description) {
    if (description.codec != CODEC_VORBIS) {
        VDN_LOG_ERROR(kModule, "Wrong codec used to encode the stream!");
        return false;
    }
    vorbis_info_init(&info_);
    infoReady_ = true;
    if (!readHeaders(description)) {
        clearLibraryState();
        return false;
    }
    if (vorbis_synthesis_init(&dsp_, &info_) != 0) {
        VDN_LOG_ERROR(kModule, "Failed to initialize vorbis dsp state!");
        clearLibraryState();
        return false;
    }
    dspReady_ = true;
    if (vorbis_block_init(&dsp_, &block_) != 0) {
        VDN_LOG_ERROR(kModule, "Failed to initialize vorbis block!");
        clearLibraryState();
        return false;
    }
    blockReady_ = true;
    if (static_cast<uint32_t>(info_.channels) != description.channels) {
        VDN_LOG_ERROR(kModule,
                      "Channel count from header does not match channel count from stream.");
        clearLibraryState();
        return false;
    }
    channels_ = static_cast<uint32_t>(info_.channels);
    rate_ = static_cast<uint32_t>(info_.rate);
    fill_.start(rate_, 0);
    padding_ = 0;
    VDN_LOG_INFO(kModule, "Successfully initialized Vorbis decoder for track %u.", description.id);
    return true;
}

void VorbisDecoder::clearLibraryState() {
    if (blockReady_) {
        vorbis_block_clear(&block_);
    }
    if (dspReady_) {
        vorbis_dsp_clear(&dsp_);
    }
    if (infoReady_) {
        vorbis_info_clear(&info_);
    }
    blockReady_ = dspReady_ = infoReady_ = false;
}

void VorbisDecoder::close() {
    clearLibraryState();
    channels_ = 0;
    rate_ = 0;
    fill_.start(1, 0);
    padding_ = 0;
    VDN_LOG_INFO(kModule, "Closed Vorbis decoder.");
}

bool VorbisDecoder::setPosition(int64_t position) {
    // Samples decoded before a seek or a loss, and the partly filled buffer,
    // belong to another time: keeping them would put them under the new
    // timestamps.
    fill_.restart(position);
    padding_ = 0;
    // The next packet starts the overlap anew, as at the start of a stream:
    // the block decoded last before a seek would otherwise be overlapped into
    // the first one after it, and the sound there would depend on what
    // happened to be decoded before the seek. Restarting drops what is
    // pending too.
    vorbis_synthesis_restart(&dsp_);
    restarted_ = true;
    return true;
}

bool VorbisDecoder::copyOut(Packet& packet, AudioBuffer& buffer, bool& full) {
    float** pcm = nullptr;
    const int pending = vorbis_synthesis_pcmout(&dsp_, &pcm);
    if (pending <= 0) {
        return true;
    }
    const uint32_t sound = static_cast<uint32_t>(pending) - padding_;
    const uint32_t n = std::min(sound, fill_.room(buffer));
    for (uint32_t k = 0; k < channels_; ++k) {
        std::memcpy(buffer.channel(k) + fill_.written(), pcm[k], n * sizeof(float));
    }
    if (n == sound) {
        // Past the sound only padding remains.
        vorbis_synthesis_read(&dsp_, pending);
        padding_ = 0;
    } else {
        vorbis_synthesis_read(&dsp_, static_cast<int>(n));
    }
    fill_.advance(n, buffer, packet, full);
    return n == sound;
}

bool VorbisDecoder::drain(Packet& packet, AudioBuffer& buffer, bool& full) {
    return copyOut(packet, buffer, full);
}

bool VorbisDecoder::decode(Packet& packet, AudioBuffer& buffer, bool& full) {
    if (!copyOut(packet, buffer, full)) {
        return false;
    }
    if (packet.data == nullptr || packet.size == 0) {
        return true;
    }
    ogg_packet oggPacket{};
    oggPacket.packet = const_cast<unsigned char*>(packet.data);
    oggPacket.bytes = packet.size;
    oggPacket.granulepos = -1;
    oggPacket.packetno = -1;
    packet.data = nullptr;
    if (vorbis_synthesis(&block_, &oggPacket) != 0) {
        VDN_LOG_ERROR(kModule, "Failed to perform synthesis!");
    } else if (vorbis_synthesis_blockin(&dsp_, &block_) != 0) {
        VDN_LOG_ERROR(kModule, "Failed to send package to the decoding");
    } else if (restarted_) {
        // The first block after a restart only primes the overlap: its
        // samples never come out, so the next ones start at its end.
        restarted_ = false;
        fill_.restart(fill_.next() + rescale(packet.duration, kNanoseconds,
                                             Rational{1, static_cast<int32_t>(rate_)}));
    }
    if (packet.trimmedEnd >= 0) {
        // What the packet gave is all the library holds now.
        const int pending = vorbis_synthesis_pcmout(&dsp_, nullptr);
        const int64_t keep = std::max<int64_t>(packet.trimmedEnd - fill_.next(), 0);
        padding_ = pending > keep ? static_cast<uint32_t>(pending - keep) : 0;
    }
    return true;
}

} // namespace Veradin
