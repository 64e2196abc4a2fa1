#pragma once

#include <QFile>
#include <QString>

// An exclusive advisory lock (flock) on an annotation file, held for one
// whole read-modify-write so that two programs writing the same file never
// lose each other's notes. The lock is on the file itself, not on a lock file
// beside it, so that it works where the folder is read-only and dies with its
// process. Writers replace the file by renaming a new one over it; a lock
// taken on a file that was replaced meanwhile is dropped and taken again on
// the new one.
//
// Every writer of annotation files takes it; readers need not, since the
// file is only ever replaced whole. One thread; not copyable.
class AnnotationFileLock {
public:
    explicit AnnotationFileLock(const QString& path);
    // Releases the lock.
    ~AnnotationFileLock();
    AnnotationFileLock(const AnnotationFileLock&) = delete;
    AnnotationFileLock& operator=(const AnnotationFileLock&) = delete;

    // Waits (polling, at most a few seconds) until the file at the path is
    // locked. False with `error` (for the user: the file's name and the
    // cause) when the file cannot be opened or another program holds it too
    // long.
    bool acquire(QString& error);
    // The locked file, open for reading; valid after acquire() succeeded.
    QFile& file() { return m_file; }

private:
    QString m_path;
    QFile m_file;
};
