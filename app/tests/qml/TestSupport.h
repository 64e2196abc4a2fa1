#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QVideoFrame>

// What the window tests need beyond QML: fixture paths, small files written
// for a test, and the volumes the engine itself holds. One instance, created
// and used on the user-interface thread; QML reaches it as `support`.
class QQuickItem;

class TestSupport : public QObject {
    Q_OBJECT

public:
    TestSupport(const QString& fixtureDir, const QString& keptDir, QObject* parent = nullptr);

    // The path of a generated recording.
    Q_INVOKABLE QString fixture(const QString& name) const;
    // Writes a UTF-8 text file into this run's temporary directory and returns
    // its path; an existing file is replaced.
    Q_INVOKABLE QString writeFile(const QString& name, const QString& text) const;
    Q_INVOKABLE QString readFile(const QString& path) const;
    Q_INVOKABLE bool exists(const QString& path) const;
    // A path in this run's temporary directory.
    Q_INVOKABLE QString tempPath(const QString& name) const;
    // Runs a program to its end (at most 60 s) and returns its standard output.
    Q_INVOKABLE QString run(const QString& program, const QStringList& arguments) const;
    // A directory under the build tree that outlives the test, for files to look at.
    Q_INVOKABLE QString keptPath(const QString& name) const;
    // What the program does with its command line once the window exists.
    Q_INVOKABLE void openCommandLine(QObject* window, const QStringList& arguments) const;
    // The engine's own channel volume, or -1 when it cannot tell.
    Q_INVOKABLE double channelVolume(int channel) const;
    // The engine's master volume, or -1 when it cannot tell.
    Q_INVOKABLE double masterVolume() const;
    // A key press and release delivered to a window as the keyboard would,
    // shortcuts first (the test case's own key functions reach only its window).
    Q_INVOKABLE void keyClick(QObject* window, int key, int modifiers = 0) const;
    // Turns on Qt's accessibility layer, as a screen reader would.
    Q_INVOKABLE void activateAccessibility() const;
    // Walks the accessibility tree of a window as assistive technology sees
    // it: {"controls": the number of visible interactive items, "unnamed": a
    // description of each one without a name}.
    Q_INVOKABLE QVariantMap accessibleControls(QObject* window) const;

    // The generator's picture index as the display itself shows it over
    // rect (item coordinates); -1 when it is unreadable. A dark background
    // reads as 0.
    Q_INVOKABLE int screenPictureIndex(QQuickItem* item, const QRectF& rect) const;
    // Keeps the last picture the player hands to its video source from now
    // on; the frame is only referenced on the engine's thread.
    Q_INVOKABLE void watchPictures(QObject* player);
    // The generator's index in that picture; -1 before any.
    Q_INVOKABLE int lastPictureIndex() const;
    // The name of the scene graph the item's window runs on: "software" or
    // "opengl".
    Q_INVOKABLE QString sceneGraph(QQuickItem* item) const;

private:
    QString m_fixtureDir;
    QString m_keptDir;
    QTemporaryDir m_tempDir;
    mutable QMutex m_pictureMutex;
    QVideoFrame m_lastPicture;
};
