/*
 * A video surface that accepts only software YUV420P frames. present() keeps the latest frame
 * while the surface is active and signals pictureChanged. stop() drops the held frame and signals
 * only if it held one.
 */
#include "video/PictureSurface.h"

QList<QVideoFrame::PixelFormat>
PictureSurface::supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const {
    if (type != QAbstractVideoBuffer::NoHandle) {
        return {};
    }
    return {QVideoFrame::Format_YUV420P};
}

bool PictureSurface::present(const QVideoFrame& frame) {
    if (!isActive() || frame.pixelFormat() != QVideoFrame::Format_YUV420P) {
        return false;
    }
    m_picture = frame;
    Q_EMIT pictureChanged();
    return true;
}

void PictureSurface::stop() {
    QAbstractVideoSurface::stop();
    if (m_picture.isValid()) {
        m_picture = QVideoFrame();
        Q_EMIT pictureChanged();
    }
}
