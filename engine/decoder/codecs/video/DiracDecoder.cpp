/*
 * Decodes Dirac through libavcodec and turns each picture into the engine's frame. open() checks
 * the description, allocates a single-threaded context, a reusable packet and a reusable picture,
 * and then hands the first header to pushHeader() and checkFormat(), in that order, because
 * checkFormat() reads the format_ that pushHeader() parses. decode() sends one packet and then
 * lets fetchPicture() take at most one picture, which it stamps with a time from counter_ and the
 * header's frame rate. release() frees all four library objects and is called by the destructor,
 * by close() and by every failed open(); counter_ is -1 while closed.
 */
#include "decoder/codecs/video/DiracDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/dirac.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

#include "decoder/codecs/video/PictureCopy.h"
#include "logging/Log.h"
#include "memory/Rational.h"

namespace Veradin {

namespace {

constexpr const char* kModule = "Dirac decoder";
// Every Dirac data unit starts with a 13-byte parse info header; its fifth
// byte is the parse code, 0 for a sequence header.
constexpr uint32_t kParseInfoSize = 13;
constexpr uint8_t kSequenceHeaderCode = 0x00;

} // namespace

DiracDecoder::~DiracDecoder() {
    release();
}

// Each libav free call takes the address of the pointer, does nothing on null and sets the pointer
// to null, so release() can run on a half-built or already released decoder.
void DiracDecoder::release() {
    avcodec_free_context(&context_);
    av_packet_free(&input_);
    av_frame_free(&picture_);
    av_freep(&format_);
}

// The sequence header is parsed into format_ for checkFormat() and also sent whole to the decoder,
// so the decoder is configured before the first picture packet arrives.
bool DiracDecoder::pushHeader(const StreamDescription& description) {
    const uint8_t* header = description.headers[0];
    const uint32_t size = description.headerSizes[0];
    // The first access unit begins with a sequence header.
    if (size <= kParseInfoSize || header[4] != kSequenceHeaderCode) {
        VDN_LOG_ERROR(kModule, "Unable to get first access unit");
        return false;
    }
    if (av_dirac_parse_sequence_header(&format_, header + kParseInfoSize, size - kParseInfoSize,
                                       nullptr) < 0) {
        VDN_LOG_ERROR(kModule, "Error occured during parsing of the header!");
        return false;
    }
    // input_ only borrows the caller's bytes for the send, and it is cleared right after so it
    // never points at memory it does not own.
    input_->data = const_cast<uint8_t*>(header);
    input_->size = static_cast<int>(size);
    const int result = avcodec_send_packet(context_, input_);
    input_->data = nullptr;
    input_->size = 0;
    if (result < 0) {
        VDN_LOG_ERROR(kModule, "Error occured during parsing of the header!");
        return false;
    }
    return true;
}

// Needs a successful pushHeader(), which sets format_. The rate is matched as numerator to
// description.rate and denominator to description.channels, so a 25/1 header passes only with rate
// 25 and channels 1.
bool DiracDecoder::checkFormat(const StreamDescription& description) const {
    if (format_->chroma_format != 2 || format_->pix_fmt != AV_PIX_FMT_YUV420P) {
        VDN_LOG_ERROR(kModule, "Wrong chroma format!");
        return false;
    }
    if (format_->height != description.height) {
        VDN_LOG_ERROR(kModule,
                      "Frame height read from Dirac header is different than read from the "
                      "stream!");
        return false;
    }
    if (format_->width != description.width) {
        VDN_LOG_ERROR(kModule, "Frame width read from Dirac header is different than read from the "
                               "stream!");
        return false;
    }
    if (static_cast<uint32_t>(format_->framerate.den) != description.channels) {
        VDN_LOG_ERROR(kModule,
                      "Frame rate denominator read from Dirac header is different than read from "
                      "the stream!");
        return false;
    }
    if (static_cast<uint32_t>(format_->framerate.num) != description.rate) {
        VDN_LOG_ERROR(kModule,
                      "Frame rate numerator read from Dirac header is different than read from "
                      "the stream!");
        return false;
    }
    return true;
}

bool DiracDecoder::open(const StreamDescription& description) {
    if (description.codec != CODEC_DIRAC) {
        VDN_LOG_ERROR(kModule, "Wrong codec used to encode the stream!");
        return false;
    }
    if (description.headers[0] == nullptr || description.headerSizes[0] == 0) {
        VDN_LOG_ERROR(kModule, "Empty header!");
        return false;
    }
    // Damaged pictures are reported by the decoder's results; the library's
    // own console messages are silenced.
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DIRAC);
    context_ = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    input_ = av_packet_alloc();
    picture_ = av_frame_alloc();
    if (context_ != nullptr) {
        // Must be set before avcodec_open2, which fixes the threading when it opens the context.
        context_->thread_count = 1;
    }
    if (context_ == nullptr || input_ == nullptr || picture_ == nullptr ||
        avcodec_open2(context_, codec, nullptr) < 0) {
        VDN_LOG_ERROR(kModule, "Failed to initialize Dirac decoder. Out of memory?");
        release();
        return false;
    }
    // pushHeader() needs the opened context, because avcodec_send_packet fails on a context that
    // has not been opened.
    if (!pushHeader(description) || !checkFormat(description)) {
        release();
        return false;
    }
    counter_ = 0;
    VDN_LOG_INFO(kModule, "Successfully initialized Dirac decoder for track %u.", description.id);
    return true;
}

void DiracDecoder::close() {
    release();
    counter_ = -1;
    VDN_LOG_INFO(kModule, "Closed Dirac decoder.");
}

// The next picture fetched gets index position. The flush drops pictures still held inside the
// decoder, so none of them is stamped with the new count.
bool DiracDecoder::setPosition(int64_t position) {
    counter_ = position;
    avcodec_flush_buffers(context_);
    return false;
}

void DiracDecoder::fetchPicture(Packet& packet, Frame& frame, bool& full) {
    // A non-zero result, either no picture yet or an error, writes nothing and leaves full and
    // counter_ as they were.
    if (avcodec_receive_frame(context_, picture_) != 0) {
        return;
    }
    const AVPixFmtDescriptor* layout =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture_->format));
    // Pictures that are not planar YUV with at least three components and a non-zero size are
    // dropped without advancing counter_.
    if (layout != nullptr && (layout->flags & AV_PIX_FMT_FLAG_PLANAR) != 0 &&
        (layout->flags & AV_PIX_FMT_FLAG_RGB) == 0 && layout->nb_components >= 3 &&
        picture_->width > 0 && picture_->height > 0) {
        // A later sequence header may change size, subsampling or depth;
        // the copy brings any planar YUV picture to the frame.
        const uint32_t depth = layout->comp[0].depth;
        SourcePlane planes[3];
        for (int i = 0; i < 3; ++i) {
            const uint32_t shiftX = i == 0 ? 0 : layout->log2_chroma_w;
            const uint32_t shiftY = i == 0 ? 0 : layout->log2_chroma_h;
            planes[i].data = picture_->data[i];
            planes[i].stride = picture_->linesize[i];
            // Rounds up so an odd edge keeps its last chroma sample: a width of 721 with shift 1
            // gives (721 + 1) >> 1 = 361.
            planes[i].width =
                (static_cast<uint32_t>(picture_->width) + (1u << shiftX) - 1) >> shiftX;
            planes[i].height =
                (static_cast<uint32_t>(picture_->height) + (1u << shiftY) - 1) >> shiftY;
            // For example, a depth of 10 gives two bytes per sample and a shift of 2, so 1023
            // becomes 255 after rounding.
            planes[i].bytesPerSample = depth > 8 ? 2 : 1;
            planes[i].depthShift = depth > 8 ? depth - 8 : 0;
        }
        copyPicture(frame, planes, layout->log2_chroma_w, layout->log2_chroma_h);
        full = true;
        // Picture counter_ lasts den/num seconds of the header's frame rate each, rescaled to
        // kNanoseconds.
        packet.pts = rescale(counter_, Rational{format_->framerate.den, format_->framerate.num},
                             kNanoseconds);
        ++counter_;
    }
    // Unreferencing lets picture_ be reused by the next avcodec_receive_frame.
    av_frame_unref(picture_);
}

bool DiracDecoder::decode(Packet& packet, Frame& frame, bool& full) {
    // An empty or null packet sends nothing and only drains a waiting picture.
    if (packet.data != nullptr && packet.size != 0) {
        // The library keeps its own copy of what it takes.
        input_->data = const_cast<uint8_t*>(packet.data);
        // AVPacket sizes are int, so larger inputs are cut to INT32_MAX bytes.
        input_->size = static_cast<int>(packet.size <= INT32_MAX ? packet.size : INT32_MAX);
        const int result = avcodec_send_packet(context_, input_);
        input_->data = nullptr;
        input_->size = 0;
        if (result == 0) {
            // A null data pointer marks the packet as taken, so a repeated call will not send it
            // again.
            packet.data = nullptr;
        } else if (result != AVERROR(EAGAIN)) {
            // A packet the library refuses now is refused for good.
            VDN_LOG_ERROR(kModule, "Failed to push packet into the decoder!");
            // True, so the caller drops the packet rather than retrying it.
            return true;
        }
    }
    // On EAGAIN the packet is kept, a picture is drained, and false asks the caller to call again
    // with the same packet.
    fetchPicture(packet, frame, full);
    // Until the library takes the packet it holds a picture to fetch first.
    return packet.data == nullptr || packet.size == 0;
}

} // namespace Veradin
