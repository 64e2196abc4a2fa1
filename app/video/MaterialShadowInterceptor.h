#pragma once

#include <QQmlAbstractUrlInterceptor>

// Under the software scene graph, Material's elevation effect (the shadow
// under raised buttons, combo boxes, dialogs and menus) would draw nothing
// at all, not even the control's background: it ends in a shader effect,
// which that scene graph does not run. This interceptor gives the QML engine
// the program's own effect instead, which draws the background without the
// shadow. Install it on the engine before any document loads, only on the
// software path; it is used on the user-interface thread.
class MaterialShadowInterceptor : public QQmlAbstractUrlInterceptor {
public:
    QUrl intercept(const QUrl& path, DataType type) override;
};
