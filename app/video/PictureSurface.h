#pragma once

#include <QAbstractVideoSurface>
#include <QVideoFrame>

// A video surface that keeps the last presented picture for an item to draw.
// Holding the frame shares the Player's copy: nothing is copied here. All
// operations run on the user-interface thread (the video source presents
// from there).
class PictureSurface : public QAbstractVideoSurface {
    Q_OBJECT

public:
    using QAbstractVideoSurface::QAbstractVideoSurface;

    // Planar YUV 4:2:0 in memory only: what the Player's frames are.
    QList<QVideoFrame::PixelFormat>
    supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override;
    // Keeps the frame and announces it; refused while the surface is stopped.
    bool present(const QVideoFrame& frame) override;
    // Drops the picture and announces that there is none.
    void stop() override;

    // The last presented picture; invalid while stopped.
    const QVideoFrame& picture() const { return m_picture; }

Q_SIGNALS:
    // A new picture, or none after a stop.
    void pictureChanged();

private:
    QVideoFrame m_picture;
};
