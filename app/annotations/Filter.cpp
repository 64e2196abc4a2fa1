/*
 * Builds a file's filter: its name, a colour hashed from that name once at construction, an
 * optional details object taken as a child, and a hidden flag that signals only when it changes.
 */
#include "annotations/Filter.h"

#include <QDebug>

#include "transcripts/Details.h"

Filter::Filter(const QString& name, Details* details, QObject* parent)
    : QObject(parent), m_name(name), m_color(colorOf(name)), m_details(details) {
    if (m_details != nullptr) {
        m_details->setParent(this);
    }
}

QColor Filter::colorOf(const QString& name) {
    const QByteArray bytes = name.toLocal8Bit().left(name.size());
    quint32 hash = 2166136261u;
    for (const char byte : bytes) {
        // Each byte widens as a signed value: 0x80 to 0xFF become 0xFFFFFF80 and up.
        hash ^= static_cast<quint32>(static_cast<qint32>(static_cast<signed char>(byte)));
        hash *= 16777619u;
    }
    qDebug() << "produced hash: " << hash;
    // The hue comes from the hash without its lowest bit and the saturation from the whole hash: a
    // hash of 1000 gives hue 500 % 360 = 140 and saturation 1000 % 255 = 235.
    return QColor::fromHsl(static_cast<int>((hash >> 1) % 360), static_cast<int>(hash % 255), 64,
                           255);
}

void Filter::setHidden(bool hidden) {
    if (hidden != m_hidden) {
        m_hidden = hidden;
        Q_EMIT hiddenChanged();
    }
}
