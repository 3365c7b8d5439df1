/*
 * Keeps a second copy of the program from running for the same user. The constructor picks a lock
 * file in the runtime directory, or in the application's local data directory when that is empty.
 * acquire() then takes the lock and keeps the handle until destruction. On Unix that is an
 * exclusive, non-blocking flock on the file, which also gets the process id; elsewhere it is a
 * QLockFile.
 */
#include "app/singleinstance.h"

#include <QDir>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QLockFile>
#endif

namespace nimbra::app {

SingleInstance::SingleInstance()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(dir);
    m_path = QDir(dir).filePath(QStringLiteral("nimbra.lock"));
}

SingleInstance::~SingleInstance()
{
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd);
#else
    delete static_cast<QLockFile*>(m_handle);
#endif
}

bool SingleInstance::acquire()
{
#ifdef Q_OS_UNIX
    // A second call while the lock is held returns true without opening again.
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(m_path);
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EACCES) {
        // A lock file we own but cannot open (its mode was changed): make it usable again.
        ::chmod(path.constData(), 0600);
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    if (fd < 0)
        return true;  // no lock can be taken here; running is better than refusing to run
    // With LOCK_NB, a lock held by another instance fails at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // A failed truncate or write still leaves the lock held.
    if (::ftruncate(fd, 0) == 0) {
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        [[maybe_unused]] const ssize_t written = ::write(fd, pid.constData(), size_t(pid.size()));
    }
    m_fd = fd;
    return true;
#else
    auto* lock = new QLockFile(m_path);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        // A file left by a process that has ended may be removed here, giving one more try; false
        // only when that try fails too.
        lock->removeStaleLockFile();
        if (!lock->tryLock(0)) {
            delete lock;
            return false;
        }
    }
    m_handle = lock;
    return true;
#endif
}

} // namespace nimbra::app
