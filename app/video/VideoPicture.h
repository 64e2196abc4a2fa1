#pragma once

#include <QPointer>
#include <QQuickItem>

#include "video/PictureScaler.h"
#include "video/PictureSurface.h"

// The video picture for the software scene graph, where Qt Multimedia's
// VideoOutput draws nothing. Like VideoOutput it gives its `source` (an
// object with a `videoSurface` property, such as the Player's VideoSource) a
// surface, and shows the picture kept to its aspect ratio, centred. Each new
// picture is scaled and converted once, to the size it takes on screen, into
// an image node: the software renderer then repaints only the picture's
// rectangle, and nothing at all while no new picture comes.
//
// Threads: the user-interface thread, and the scene graph's sync step, which
// runs while that thread is blocked.
class VideoPicture : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QObject* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QRectF contentRect READ contentRect NOTIFY contentRectChanged)

public:
    explicit VideoPicture(QQuickItem* parent = nullptr);

    QObject* source() const { return m_source; }
    // Hands the source this item's surface; the previous source keeps it
    // until it is given another (the video source never drops a surface).
    void setSource(QObject* source);
    // Where the picture is drawn, in item coordinates; empty without one.
    QRectF contentRect() const;

Q_SIGNALS:
    void sourceChanged();
    void contentRectChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void onPictureChanged();

    PictureSurface m_surface;
    PictureScaler m_scaler;
    QPointer<QObject> m_source;
    // The size of the picture shown last, for the content rectangle.
    QSize m_pictureSize;
    // A picture that has not reached the node yet.
    bool m_pictureChanged = false;
};
