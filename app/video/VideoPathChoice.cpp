/*
 * Chooses between the software and the OpenGL scene graph from explicit requests, and otherwise
 * from a renderer probe. begin() settles the request from QT_QUICK_BACKEND, VERADIN_VIDEO_PATH and
 * the videoPath setting, and starts the probe only when none of them names a path. apply() either
 * uses that request or waits for the probe and classifies the name it returns. It then sets Qt
 * Quick's backend unless Qt's own variable decided, and logs the reason. The static helpers keep
 * no state, so the tests can call them with plain strings.
 */
#include "video/VideoPathChoice.h"

#include <QDebug>
#include <QQuickWindow>
#include <QSettings>

namespace {

// The child loads the whole OpenGL stack; a cold start of Mesa's software
// driver takes a few hundred milliseconds on a busy machine.
constexpr int kProbeTimeoutMs = 5000;

// The match is exact and case-sensitive; any other word, including an empty one, asks for nothing,
// so the next source is tried.
std::optional<VideoPathChoice::Path> pathNamed(const QString& name) {
    if (name == QLatin1String("software")) {
        return VideoPathChoice::Path::Software;
    }
    if (name == QLatin1String("opengl")) {
        return VideoPathChoice::Path::OpenGl;
    }
    return std::nullopt;
}

} // namespace

std::optional<VideoPathChoice::Choice> VideoPathChoice::requested(const QString& environment,
                                                                  const QString& qtBackend,
                                                                  const QString& setting) {
    // Any non-empty QT_QUICK_BACKEND wins over the other two sources. Values other than the two
    // software names, such as openvg, count as OpenGL. setBackend is false because Qt already
    // follows this variable.
    if (!qtBackend.isEmpty()) {
        // Qt follows the variable itself; the window follows Qt.
        const bool software =
            qtBackend == QLatin1String("software") || qtBackend == QLatin1String("softwarecontext");
        return Choice{software ? Path::Software : Path::OpenGl,
                      QStringLiteral("asked by QT_QUICK_BACKEND=") + qtBackend, false};
    }
    if (const auto path = pathNamed(environment)) {
        return Choice{*path, QStringLiteral("asked by VERADIN_VIDEO_PATH"), true};
    }
    if (const auto path = pathNamed(setting)) {
        return Choice{*path, QStringLiteral("asked by the setting videoPath"), true};
    }
    return std::nullopt;
}

bool VideoPathChoice::isSoftwareRasteriser(const QString& renderer) {
    // Mesa's llvmpipe, softpipe and swrast, Google's SwiftShader, and
    // Windows' own software renderers.
    static const char* const kSoftware[] = {"llvmpipe",
                                            "softpipe",
                                            "swrast",
                                            "software rasterizer",
                                            "swiftshader",
                                            "gdi generic",
                                            "microsoft basic render driver"};
    // The name is lower-cased once so that the list matches as substrings whatever the case:
    // "Software Rasterizer" becomes "software rasterizer" and matches.
    const QString name = renderer.toLower();
    for (const char* software : kSoftware) {
        if (name.contains(QLatin1String(software))) {
            return true;
        }
    }
    return false;
}

VideoPathChoice::Choice VideoPathChoice::forRenderer(const QString& renderer) {
    // The probe gives an empty name when there is no context, when the child fails and when it
    // takes too long, so each of these falls back to software.
    if (renderer.isEmpty()) {
        return Choice{Path::Software, QStringLiteral("no OpenGL context"), true};
    }
    const QString named = QStringLiteral("OpenGL renderer \"%1\"").arg(renderer);
    if (isSoftwareRasteriser(renderer)) {
        return Choice{Path::Software, named + QStringLiteral(" draws on the processor"), true};
    }
    return Choice{Path::OpenGl, named, true};
}

void VideoPathChoice::begin() {
    m_requested = requested(qEnvironmentVariable("VERADIN_VIDEO_PATH"),
                            qEnvironmentVariable("QT_QUICK_BACKEND"),
                            QSettings().value(QStringLiteral("videoPath")).toString());
    // The child starts only when nothing was asked, so apply() waits for it in that case alone.
    if (!m_requested) {
        m_probe.start();
    }
}

VideoPathChoice::Choice VideoPathChoice::apply() {
    const Choice choice =
        m_requested ? *m_requested : forRenderer(m_probe.renderer(kProbeTimeoutMs));
    // When QT_QUICK_BACKEND decided, Qt already uses that backend, and setting it here is skipped.
    if (choice.setBackend) {
        QQuickWindow::setSceneGraphBackend(choice.path == Path::Software
                                               ? QSGRendererInterface::Software
                                               : QSGRendererInterface::OpenGL);
    }
    qDebug().noquote() << "Video path:"
                       << (choice.path == Path::Software ? "software scene graph,"
                                                         : "OpenGL scene graph,")
                       << choice.reason;
    return choice;
}
