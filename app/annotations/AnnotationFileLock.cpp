/*
 * Holds an exclusive flock on an annotation file for one writer. acquire() opens the file
 * read-only, tries a non-blocking lock and checks that the descriptor still matches the path,
 * sleeping and retrying until a deadline. The open descriptor is what change() reads, and closing
 * it releases the lock.
 */
#include "annotations/AnnotationFileLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// Longer than any save of a real note file takes.
constexpr int kWaitMs = 10000;
// Pause between tries, which allows up to about 5,000 tries within the wait.
constexpr int kPollMs = 2;

// Compares device and inode; if the path no longer exists the result is false.
bool sameFile(int descriptor, const QString& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(descriptor, &opened) == 0 &&
           ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

AnnotationFileLock::AnnotationFileLock(const QString& path) : m_path(path), m_file(path) {}

AnnotationFileLock::~AnnotationFileLock() {
    // Closing the descriptor releases the lock.
    m_file.close();
}

bool AnnotationFileLock::acquire(QString& error) {
    const QString name = QDir::toNativeSeparators(m_path);
    const QDeadlineTimer deadline(kWaitMs);
    while (true) {
        if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly)) {
            error =
                QStringLiteral("%1: nie można otworzyć pliku (%2)").arg(name, m_file.errorString());
            return false;
        }
        if (::flock(m_file.handle(), LOCK_EX | LOCK_NB) == 0) {
            // A writer may have renamed a new file over the path while this one waited, and a lock
            // on the old inode would guard nothing.
            if (sameFile(m_file.handle(), m_path)) {
                return true;
            }
            // Replaced while we waited: lock the new file.
            m_file.close();
            continue;
        }
        // EINTR is retried like contention.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error = QStringLiteral("%1: nie można zablokować pliku (%2)")
                        .arg(name, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        if (deadline.hasExpired()) {
            error = QStringLiteral("%1: plik jest zajęty przez inny program").arg(name);
            return false;
        }
        QThread::msleep(kPollMs);
    }
}
