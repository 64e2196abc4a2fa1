#pragma once

#include <QAbstractVideoSurface>
#include <QList>
#include <QSize>

// A video surface that records what is done to it: the size of every start,
// the number of stops, and the picture index drawn in every presented frame.
// Used on the user-interface thread only.
class RecordingSurface : public QAbstractVideoSurface {
    Q_OBJECT

public:
    QList<QVideoFrame::PixelFormat>
    supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override;
    bool start(const QVideoSurfaceFormat& format) override;
    void stop() override;
    bool present(const QVideoFrame& frame) override;

    QList<QSize> starts;
    int stops = 0;
    // The generator's picture index read from each presented frame's luma.
    QList<qint64> presentedIndices;
    QList<QSize> presentedSizes;
};
