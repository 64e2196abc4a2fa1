/*
 * Writes a YUV4MPEG2 stream. open() writes the header and fixes the picture size, each write()
 * adds a FRAME marker and the Y, U and V planes row by row, and close() shuts the file. A failure
 * sticks in failed_, so later writes return false and close() still reports it.
 */
#include "Y4mWriter.h"

namespace {

constexpr int kNeutralChroma = 128;

} // namespace

Y4mWriter::~Y4mWriter() {
    close();
}

bool Y4mWriter::open(const char* path, uint32_t width, uint32_t height, uint32_t rateNumerator,
                     uint32_t rateDenominator) {
    // A file already open is closed first; failed_ is then set afresh by the header write.
    close();
    file_ = std::fopen(path, "wb");
    if (file_ == nullptr) {
        return false;
    }
    width_ = width;
    height_ = height;
    pictures_ = 0;
    failed_ = std::fprintf(file_, "YUV4MPEG2 W%u H%u F%u:%u Ip A1:1 C420jpeg\n", width, height,
                           rateNumerator, rateDenominator) < 0;
    return !failed_;
}

bool Y4mWriter::write(const Veradin::Frame& picture) {
    if (file_ == nullptr || failed_ || picture.width() != width_ || picture.height() != height_) {
        return false;
    }
    failed_ = std::fputs("FRAME\n", file_) < 0;
    for (int i = Veradin::Frame::Y; i <= Veradin::Frame::V && !failed_; ++i) {
        const Veradin::Frame::Plane& plane = picture.plane(i);
        // The format's chroma planes are rounded up; the picture's, rounded
        // down, lack the last column and row of an odd size, which repeat
        // their neighbours (neutral grey where there is none).
        const uint32_t width = i == Veradin::Frame::Y ? width_ : (width_ + 1) / 2;
        const uint32_t height = i == Veradin::Frame::Y ? height_ : (height_ + 1) / 2;
        for (uint32_t row = 0; row < height && !failed_; ++row) {
            if (plane.width == 0 || plane.height == 0) {
                for (uint32_t x = 0; x < width && !failed_; ++x) {
                    failed_ = std::fputc(kNeutralChroma, file_) == EOF;
                }
                continue;
            }
            const uint8_t* line =
                plane.data +
                static_cast<uint64_t>(row < plane.height ? row : plane.height - 1) * plane.stride;
            failed_ = std::fwrite(line, 1, plane.width, file_) != plane.width;
            for (uint32_t x = plane.width; x < width && !failed_; ++x) {
                failed_ = std::fputc(line[plane.width - 1], file_) == EOF;
            }
        }
    }
    // Only a picture written whole is counted.
    pictures_ += failed_ ? 0 : 1;
    return !failed_;
}

bool Y4mWriter::close() {
    if (file_ == nullptr) {
        return !failed_;
    }
    failed_ = std::fclose(file_) != 0 || failed_;
    file_ = nullptr;
    return !failed_;
}
