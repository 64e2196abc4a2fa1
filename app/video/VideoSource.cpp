/*
 * Hands frames to whichever surface was set, and keeps that surface started in a format that
 * matches each frame's size. presentFrame() restarts the surface when the size differs, and stop()
 * stops it.
 */
#include "video/VideoSource.h"

#include <QDebug>
#include <QMutexLocker>
#include <QVideoSurfaceFormat>

VideoSource::VideoSource(QObject* parent) : QObject(parent) {}

void VideoSource::setVideoSurface(QAbstractVideoSurface* surface) {
    if (surface == nullptr || surface == m_surface) {
        return;
    }
    surface->stop();
    m_surface = surface;
}

void VideoSource::presentFrame(const QVideoFrame& frame) {
    QMutexLocker lock(&m_mutex);
    if (m_surface.isNull()) {
        return;
    }
    QVideoSurfaceFormat wanted(frame.size(), QVideoFrame::Format_YUV420P,
                               QAbstractVideoBuffer::NoHandle);
    // Every format started here has a rate of 0, so only the frame size decides a restart.
    wanted.setFrameRate(0);
    if (m_surface->isActive() && m_surface->surfaceFormat() != wanted) {
        m_surface->stop();
    }
    if (!m_surface->isActive()) {
        m_surface->start(wanted);
    }
    if (!m_surface->present(frame)) {
        qDebug() << "unable to present frame";
    }
}

void VideoSource::stop() {
    if (!m_surface.isNull()) {
        m_surface->stop();
    }
}
