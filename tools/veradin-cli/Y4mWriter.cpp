#include "Y4mWriter.h"

Y4mWriter::~Y4mWriter() {
    close();
}

bool Y4mWriter::open(const char* path, uint32_t width, uint32_t height, uint32_t rateNumerator,
                     uint32_t rateDenominator) {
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
        for (uint32_t row = 0; row < plane.height && !failed_; ++row) {
            failed_ = std::fwrite(plane.data + static_cast<uint64_t>(row) * plane.stride, 1,
                                  plane.width, file_) != plane.width;
        }
    }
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
