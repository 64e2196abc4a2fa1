/*
 * Backs the QML helper for the window tests: files under the fixture, temporary and kept
 * directories, volume read-back through the handle EngineVolumeProbe last saw, an accessibility
 * walk, and the generator's picture index read either from a screen grab or from the latest frame
 * the player emitted. The frame slot runs on the emitting thread and stores the frame under
 * m_pictureMutex, which lastPictureIndex takes as well; before watchPictures is called no frame is
 * stored and lastPictureIndex gives -1.
 */
#include "TestSupport.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <veradin_player.h>

#include "ApplicationStartup.h"
#include "EngineVolumeProbe.h"
#include "PictureGenerator.h"
#include "player/Player.h"

TestSupport::TestSupport(const QString& fixtureDir, const QString& keptDir, QObject* parent)
    : QObject(parent), m_fixtureDir(fixtureDir), m_keptDir(keptDir) {}

QString TestSupport::fixture(const QString& name) const {
    return QDir(m_fixtureDir).absoluteFilePath(name);
}

// Truncate replaces any earlier content; an empty return marks a file that could not be opened.
QString TestSupport::writeFile(const QString& name, const QString& text) const {
    const QString path = tempPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return QString();
    }
    file.write(text.toUtf8());
    return path;
}

// An unreadable file gives the same empty string as an empty one.
QString TestSupport::readFile(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

bool TestSupport::exists(const QString& path) const {
    return QFileInfo::exists(path);
}

QString TestSupport::tempPath(const QString& name) const {
    return m_tempDir.filePath(name);
}

void TestSupport::openCommandLine(QObject* window, const QStringList& arguments) const {
    ApplicationStartup::openCommandLineRecording(window, arguments);
}

// Asks the engine using the handle of the latest volume change, so some volume must have been set
// through the engine first; any status other than VDN_SUCCESS gives -1.
double TestSupport::channelVolume(int channel) const {
    float volume = -1.0F;
    if (vdn_audio_channel_volume(EngineVolumeProbe::lastHandle(), static_cast<uint32_t>(channel),
                                 &volume) != VDN_SUCCESS) {
        return -1.0;
    }
    return volume;
}

double TestSupport::masterVolume() const {
    float volume = -1.0F;
    if (vdn_audio_master_volume(EngineVolumeProbe::lastHandle(), &volume) != VDN_SUCCESS) {
        return -1.0;
    }
    return volume;
}

// On a 60 s timeout the process is killed and an empty string returned; only standard output is
// read.
QString TestSupport::run(const QString& program, const QStringList& arguments) const {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Creates the kept directory on each call, so the returned path can be written at once.
QString TestSupport::keptPath(const QString& name) const {
    QDir().mkpath(m_keptDir);
    return QDir(m_keptDir).absoluteFilePath(name);
}

void TestSupport::keyClick(QObject* window, int key, int modifiers) const {
    QTest::keyClick(qobject_cast<QWindow*>(window), static_cast<Qt::Key>(key),
                    static_cast<Qt::KeyboardModifiers>(modifiers));
}

void TestSupport::activateAccessibility() const {
    QAccessible::setActive(true);
}

namespace {

bool isInteractive(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::MenuItem:
    case QAccessible::RadioButton:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
        return true;
    default:
        return false;
    }
}

// Depth first; an invisible node is skipped with its whole subtree. Each unnamed control is
// described by class name, object name and role printed as its enum number.
void collect(QAccessibleInterface* node, int& controls, QStringList& unnamed) {
    if (node == nullptr || node->state().invisible) {
        return;
    }
    if (isInteractive(node->role())) {
        ++controls;
        if (node->text(QAccessible::Name).trimmed().isEmpty()) {
            QObject* object = node->object();
            unnamed << QStringLiteral("%1 %2 (%3)")
                           .arg(object ? QString::fromLatin1(object->metaObject()->className())
                                       : QStringLiteral("?"),
                                object ? object->objectName() : QString())
                           .arg(node->role());
        }
    }
    for (int i = 0; i < node->childCount(); ++i) {
        collect(node->child(i), controls, unnamed);
    }
}

} // namespace

QVariantMap TestSupport::accessibleControls(QObject* window) const {
    int controls = 0;
    QStringList unnamed;
    collect(QAccessible::queryAccessibleInterface(window), controls, unnamed);
    return {{QStringLiteral("controls"), controls}, {QStringLiteral("unnamed"), unnamed}};
}

int TestSupport::screenPictureIndex(QQuickItem* item, const QRectF& rect) const {
    // -1 for a null item or one that is not in a window.
    if (item == nullptr || item->window() == nullptr) {
        return -1;
    }
    // Inside the picture's edges, which scaling blends with the background.
    const QRect onScreen = item->mapRectToScene(rect)
                               .adjusted(1, 1, -1, -1)
                               .toAlignedRect()
                               .translated(item->window()->position());
    // Scene coordinates plus the window position give screen coordinates: an item at the scene
    // origin with rect (10,10,100,80) in a window at (200,100) grabs 98×78 at (211,111). Areas
    // under 16 pixels on either side are rejected.
    if (onScreen.width() < 16 || onScreen.height() < 16) {
        return -1;
    }
    // Window id 0 grabs from the screen itself, so whatever is shown there is read; the grab is
    // turned into 8-bit grey for readIndex.
    const QImage shown =
        item->window()
            ->screen()
            ->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
            .toImage()
            .convertToFormat(QImage::Format_Grayscale8);
    return static_cast<int>(MakeRecording::PictureGenerator::readIndex(
        shown.constBits(), static_cast<uint32_t>(shown.width()),
        static_cast<uint32_t>(shown.height()), static_cast<uint32_t>(shown.bytesPerLine())));
}

void TestSupport::watchPictures(QObject* player) {
    // Qt::DirectConnection runs the slot on whichever thread emits frameReady, hence the mutex
    // around m_lastPicture.
    connect(
        qobject_cast<Player*>(player), &Player::frameReady, this,
        [this](const QVideoFrame& frame) {
            const QMutexLocker lock(&m_pictureMutex);
            m_lastPicture = frame;
        },
        Qt::DirectConnection);
}

int TestSupport::lastPictureIndex() const {
    const QMutexLocker lock(&m_pictureMutex);
    // A default frame, kept before any picture arrives, fails to map and gives -1.
    QVideoFrame picture(m_lastPicture);
    if (!picture.map(QAbstractVideoBuffer::ReadOnly)) {
        return -1;
    }
    const int64_t index = MakeRecording::PictureGenerator::readIndex(
        picture.bits(), static_cast<uint32_t>(picture.width()),
        static_cast<uint32_t>(picture.height()), static_cast<uint32_t>(picture.bytesPerLine()));
    picture.unmap();
    // readIndex's 64-bit result is narrowed to int for QML.
    return static_cast<int>(index);
}

// Any graphics API other than Software is reported as "opengl".
QString TestSupport::sceneGraph(QQuickItem* item) const {
    const QSGRendererInterface* renderer = item->window()->rendererInterface();
    return renderer->graphicsApi() == QSGRendererInterface::Software ? QStringLiteral("software")
                                                                     : QStringLiteral("opengl");
}
