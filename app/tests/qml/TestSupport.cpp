#include "TestSupport.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <veradin_player.h>

#include "ApplicationStartup.h"
#include "EngineVolumeProbe.h"

TestSupport::TestSupport(const QString& fixtureDir, const QString& keptDir, QObject* parent)
    : QObject(parent), m_fixtureDir(fixtureDir), m_keptDir(keptDir) {}

QString TestSupport::fixture(const QString& name) const {
    return QDir(m_fixtureDir).absoluteFilePath(name);
}

QString TestSupport::writeFile(const QString& name, const QString& text) const {
    const QString path = tempPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return QString();
    }
    file.write(text.toUtf8());
    return path;
}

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

QString TestSupport::run(const QString& program, const QStringList& arguments) const {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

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
