#pragma once

#include <QAbstractVideoSurface>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QVideoFrame>

// Presents the engine's pictures on the surface that the QML VideoOutput gives
// it. All operations run on the user-interface thread; the Player reaches the
// slots through queued connections from the engine's threads. The surface
// belongs to the VideoOutput and is only watched.
class VideoSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(QAbstractVideoSurface* videoSurface READ videoSurface WRITE setVideoSurface NOTIFY
                   videoSurfaceChanged)

public:
    explicit VideoSource(QObject* parent = nullptr);

    QAbstractVideoSurface* videoSurface() const { return m_surface; }

    // Null or the surface already held changes nothing; another surface is
    // stopped first so that it starts inactive.
    void setVideoSurface(QAbstractVideoSurface* surface);

public Q_SLOTS:
    // Starts or restarts the surface when the frame's format differs, then
    // presents the frame; a refused frame is logged and dropped.
    void presentFrame(const QVideoFrame& frame);

    // Stops the surface, which blanks the picture.
    void stop();

Q_SIGNALS:
    // Declared for QML; never emitted.
    void videoSurfaceChanged();

private:
    QMutex m_mutex;
    // Cleared by Qt if the VideoOutput deletes its surface first.
    QPointer<QAbstractVideoSurface> m_surface;
};
