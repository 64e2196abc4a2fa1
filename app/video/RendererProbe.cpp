/*
 * Runs the OpenGL renderer query in a second copy of this executable and reads its answer back.
 * start() launches the program with the probe variable set; that copy's main sees it through
 * isChild() and calls runChild(), which makes an offscreen surface and a context and writes the
 * renderer name to standard output. renderer() waits for the child and returns that output, or an
 * empty string when it times out, crashes or exits with a non-zero code. The destructor kills a
 * child that is still running.
 */
#include "video/RendererProbe.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cstdio>

namespace {

// Only whether the variable is set matters; isChild() never reads its value.
const char* const kProbeVariable = "VERADIN_RENDERER_PROBE";

void silent(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

bool RendererProbe::isChild() {
    return qEnvironmentVariableIsSet(kProbeVariable);
}

int RendererProbe::runChild(int argc, char* argv[]) {
    // The parent logs the outcome; the platform's complaints stay here.
    qInstallMessageHandler(silent);
    QGuiApplication application(argc, argv);
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    // Without a context the child still exits with 0 but prints nothing, so renderer() returns an
    // empty name.
    if (!context.create() || !context.makeCurrent(&surface)) {
        return 0;
    }
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    if (name != nullptr) {
        std::fputs(name, stdout);
    }
    context.doneCurrent();
    return 0;
}

RendererProbe::~RendererProbe() {
    if (m_child.state() != QProcess::NotRunning) {
        m_child.kill();
        m_child.waitForFinished(1000);
    }
}

void RendererProbe::start() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kProbeVariable), QStringLiteral("1"));
    m_child.setProcessEnvironment(environment);
    m_child.setProcessChannelMode(QProcess::SeparateChannels);
    // Standard error is discarded, so only the renderer name reaches the parent.
    m_child.setStandardErrorFile(QProcess::nullDevice());
    m_child.start(QCoreApplication::applicationFilePath(), QStringList());
}

QString RendererProbe::renderer(int timeoutMs) {
    if (!m_child.waitForFinished(timeoutMs) || m_child.exitStatus() != QProcess::NormalExit ||
        m_child.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(m_child.readAllStandardOutput()).trimmed();
}
