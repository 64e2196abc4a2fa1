/*
 * Converts a YUV 4:2:0 frame to an RGB32 image of the requested size. When the size differs from
 * the frame's, libyuv first scales the planes into m_scaled, which is reused between calls; then
 * one libyuv call converts to RGB32. The frame stays mapped read-only from before scaling until
 * after conversion.
 */
#include "video/PictureScaler.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>

#include <QtGlobal>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
              "libyuv's ARGB is QImage's RGB32 only on little-endian machines");

QImage PictureScaler::scale(const QVideoFrame& frame, const QSize& size) {
    if (frame.pixelFormat() != QVideoFrame::Format_YUV420P || size.isEmpty()) {
        return QImage();
    }
    // "& ~1" rounds down to even: a 641-pixel-wide frame is read as 640 columns, so each chroma
    // sample covers whole luma pairs.
    const int sourceWidth = frame.width() & ~1;
    const int sourceHeight = frame.height() & ~1;
    if (sourceWidth <= 0 || sourceHeight <= 0) {
        return QImage();
    }
    // map() is not const, so a local QVideoFrame is mapped instead of the caller's const frame.
    QVideoFrame source(frame);
    if (!source.map(QAbstractVideoBuffer::ReadOnly)) {
        return QImage();
    }
    QImage image(size, QImage::Format_RGB32);
    const uint8_t* y = source.bits(0);
    const uint8_t* u = source.bits(1);
    const uint8_t* v = source.bits(2);
    int yStride = source.bytesPerLine(0);
    int uStride = source.bytesPerLine(1);
    int vStride = source.bytesPerLine(2);
    if (size != QSize(sourceWidth, sourceHeight)) {
        const int width = size.width();
        const int height = size.height();
        // Chroma planes are half size rounded up: a 321×241 target needs 161×121 chroma planes.
        const int chromaWidth = (width + 1) / 2;
        const size_t lumaBytes = static_cast<size_t>(width) * height;
        const size_t chromaBytes = static_cast<size_t>(chromaWidth) * ((height + 1) / 2);
        // resize never lowers the vector's capacity, so later pictures no larger than an earlier
        // one reuse its memory.
        m_scaled.resize(lumaBytes + 2 * chromaBytes);
        uint8_t* scaledY = m_scaled.data();
        uint8_t* scaledU = scaledY + lumaBytes;
        uint8_t* scaledV = scaledU + chromaBytes;
        libyuv::I420Scale(y, yStride, u, uStride, v, vStride, sourceWidth, sourceHeight, scaledY,
                          width, scaledU, chromaWidth, scaledV, chromaWidth, width, height,
                          libyuv::kFilterBilinear);
        y = scaledY;
        u = scaledU;
        v = scaledV;
        yStride = width;
        uStride = chromaWidth;
        vStride = chromaWidth;
    }
    // libyuv's ARGB is B, G, R, A in memory: QImage's RGB32 on a
    // little-endian machine, with the alpha byte set to 255.
    libyuv::I420ToARGB(y, yStride, u, uStride, v, vStride, image.bits(), image.bytesPerLine(),
                       size.width(), size.height());
    // Unmap only after converting, because y, u and v point into the mapped frame when no scaling
    // happened.
    source.unmap();
    return image;
}
