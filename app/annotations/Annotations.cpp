#include "annotations/Annotations.h"

#include "player/Player.h"

Annotations::Annotations(Player* player) : QObject(player) {}

void Annotations::openAnnotationFile(const QString& path, bool custom) {
    Q_EMIT openRequested(path, custom);
}
