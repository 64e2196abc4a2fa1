/*
 * Records each call on the surface and then does what the base class does, so start() and stop()
 * still change isActive(). present() maps a copy of the frame for reading, reads the generator's
 * index from its first plane and notes the frame's size. It refuses any frame that cannot be
 * mapped.
 */
#include "RecordingSurface.h"

#include <QVideoSurfaceFormat>

#include "PictureGenerator.h"

QList<QVideoFrame::PixelFormat>
RecordingSurface::supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const {
    // Only frames in plain memory are accepted, and only as YUV 4:2:0.
    if (type != QAbstractVideoBuffer::NoHandle) {
        return {};
    }
    return {QVideoFrame::Format_YUV420P};
}

bool RecordingSurface::start(const QVideoSurfaceFormat& format) {
    starts.append(format.frameSize());
    return QAbstractVideoSurface::start(format);
}

void RecordingSurface::stop() {
    ++stops;
    QAbstractVideoSurface::stop();
}

bool RecordingSurface::present(const QVideoFrame& frame) {
    QVideoFrame copy(frame);
    // A frame that cannot be mapped is refused and leaves no record.
    if (!copy.map(QAbstractVideoBuffer::ReadOnly)) {
        return false;
    }
    presentedIndices.append(MakeRecording::PictureGenerator::readIndex(
        copy.bits(), static_cast<uint32_t>(copy.width()), static_cast<uint32_t>(copy.height()),
        static_cast<uint32_t>(copy.bytesPerLine())));
    presentedSizes.append(copy.size());
    copy.unmap();
    return true;
}
