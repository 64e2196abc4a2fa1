#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

// The last recordings opened, newest first, at most ten, kept in the per-user
// settings store. Lives on the user-interface thread; created by QML.
class RecentRecordings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList files READ files NOTIFY filesChanged)

public:
    static constexpr int kLimit = 10;

    explicit RecentRecordings(QObject* parent = nullptr);

    QStringList files() const { return m_files; }

public Q_SLOTS:
    // Puts the recording first; an earlier entry of the same name moves up.
    void add(const QString& fileName);
    // The file URL of the recording at index when it still exists. A missing
    // one is removed from the list, reported through missingRecording, and an
    // empty URL is returned.
    QUrl take(int index);

Q_SIGNALS:
    void filesChanged();
    void missingRecording(const QString& message);

private:
    void store();

    QStringList m_files;
};
