/*
 * Redirects the QML engine's load of Material's ElevationEffect.qml to the program's flat effect;
 * every other URL passes through unchanged.
 */
#include "video/MaterialShadowInterceptor.h"

QUrl MaterialShadowInterceptor::intercept(const QUrl& path, DataType type) {
    if (type == QmlFile &&
        path.path().endsWith(QLatin1String("/QtQuick/Controls.2/Material/ElevationEffect.qml"))) {
        return QUrl(QStringLiteral("qrc:/qml/FlatElevationEffect.qml"));
    }
    return path;
}
