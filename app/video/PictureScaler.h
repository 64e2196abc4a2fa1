#pragma once

#include <QImage>
#include <QSize>
#include <QVideoFrame>

#include <vector>

// Turns one planar YUV 4:2:0 picture into RGB of a given size: scaled first
// in YUV (fewer bytes per pixel than RGB), then converted with BT.601
// limited-range coefficients, as Qt Multimedia's OpenGL video node does.
// Both steps run on libyuv's SIMD code. Not thread-safe: one instance per
// thread; the scratch planes are kept between pictures of the same size.
class PictureScaler {
public:
    // A new opaque image (QImage::Format_RGB32) of `size` holding the frame,
    // or a null image when the frame cannot be read or a size is empty. The
    // frame must be QVideoFrame::Format_YUV420P; an odd last column or row is
    // left out of the source (its chroma is not in the picture).
    QImage scale(const QVideoFrame& frame, const QSize& size);

private:
    std::vector<uint8_t> m_scaled;
};
