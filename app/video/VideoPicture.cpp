/*
 * Shows the surface's latest frame through an image node whose texture is scaled on the processor.
 * The surface's pictureChanged signal marks a picture as pending, records its size and schedules a
 * repaint; a change of item size also schedules one. updatePaintNode() rebuilds the texture only
 * when a picture is pending or the size in device pixels has changed. It deletes the node when
 * there is nothing to draw.
 */
#include "video/VideoPicture.h"

#include <QQuickWindow>
#include <QSGImageNode>

VideoPicture::VideoPicture(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    connect(&m_surface, &PictureSurface::pictureChanged, this, &VideoPicture::onPictureChanged);
}

void VideoPicture::setSource(QObject* source) {
    if (source == m_source) {
        return;
    }
    m_source = source;
    if (source != nullptr) {
        source->setProperty("videoSurface",
                            QVariant::fromValue(static_cast<QAbstractVideoSurface*>(&m_surface)));
    }
    Q_EMIT sourceChanged();
}

QRectF VideoPicture::contentRect() const {
    if (m_pictureSize.isEmpty()) {
        return QRectF();
    }
    // Example: a 160x120 picture in a 400x200 item fits as 266.67x200 and is placed at x 66.67, y
    // 0.
    const QSizeF fitted = QSizeF(m_pictureSize).scaled(size(), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                  fitted);
}

void VideoPicture::onPictureChanged() {
    const QSize pictureSize = m_surface.picture().size();
    m_pictureChanged = true;
    // The rectangle depends only on the picture size and the item size, so a same-sized picture
    // sends no contentRectChanged.
    if (pictureSize != m_pictureSize) {
        m_pictureSize = pictureSize;
        Q_EMIT contentRectChanged();
    }
    update();
}

void VideoPicture::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        Q_EMIT contentRectChanged();
        update();
    }
}

QSGNode* VideoPicture::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(oldNode);
    const QRectF rect = contentRect();
    // Whole device pixels, so that the image is copied to the screen unscaled.
    const QSize pixels = (rect.size() * window()->effectiveDevicePixelRatio()).toSize();
    // A stopped surface gives an invalid picture, and an empty item rounds to zero pixels; either
    // way the node is removed and nothing is drawn.
    if (!m_surface.picture().isValid() || pixels.isEmpty()) {
        delete node;
        return nullptr;
    }
    if (node == nullptr) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    // A new texture is made after a new picture, or when the device pixel size changed through a
    // resize or a new pixel ratio. Otherwise the existing texture is only placed again.
    if (m_pictureChanged || node->texture() == nullptr ||
        node->texture()->textureSize() != pixels) {
        const QImage image = m_scaler.scale(m_surface.picture(), pixels);
        if (image.isNull()) {
            delete node;
            return nullptr;
        }
        // The texture shares the image's pixels; the node deletes the previous one.
        node->setTexture(window()->createTextureFromImage(image));
        m_pictureChanged = false;
    }
    node->setRect(rect);
    node->setSourceRect(QRectF(QPointF(0, 0), pixels));
    return node;
}
