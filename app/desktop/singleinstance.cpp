// The desktop lock; a browser page has none (app/web/singleinstance.cpp).
#include "app/singleinstance.h"

#include <QDir>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#include <sddl.h>
#endif

namespace nimbra::app {

#ifdef Q_OS_WIN
namespace {

// The user's SID as text, so that two users of one session (a "run as" start) never share
// or block each other's mutex; the user name stands in when the token cannot be read.
QString currentUserId()
{
    QString id;
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        QByteArray buffer(int(size), Qt::Uninitialized);
        LPWSTR text = nullptr;
        if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)
            && ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
            id = QString::fromWCharArray(text);
            LocalFree(text);
        }
        CloseHandle(token);
    }
    if (id.isEmpty())
        id = qEnvironmentVariable("USERNAME");
    return id;
}

} // namespace
#endif

SingleInstance::SingleInstance()
{
#ifdef Q_OS_WIN
    // A named mutex in the session's own namespace: Windows drops it with the last handle,
    // that is when the process ends in any way, so nothing is ever left behind.
    m_path = QStringLiteral("Local\\Nimbra-") + currentUserId();
#else
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(dir);
    m_path = QDir(dir).filePath(QStringLiteral("nimbra.lock"));
#endif
}

SingleInstance::~SingleInstance()
{
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd);
#elif defined(Q_OS_WIN)
    if (m_handle)
        CloseHandle(m_handle);
#endif
}

bool SingleInstance::acquire()
{
#ifdef Q_OS_UNIX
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
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    if (::ftruncate(fd, 0) == 0) {
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        [[maybe_unused]] const ssize_t written = ::write(fd, pid.constData(), size_t(pid.size()));
    }
    m_fd = fd;
    return true;
#elif defined(Q_OS_WIN)
    if (m_handle)
        return true;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(m_path.utf16()));
    if (!mutex)
        return GetLastError() != ERROR_ACCESS_DENIED;  // a mutex of that name we may not open is held
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    m_handle = mutex;
    return true;
#else
    return true;
#endif
}

} // namespace nimbra::app
