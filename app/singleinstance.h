#pragma once
#include <QString>

namespace nimbra::app {

// Refuses a second copy of the program for the same user. The lock is a file in the user's
// own runtime directory held with an advisory lock, which the system drops when the process
// ends in any way (a crash or SIGKILL included), so a leftover, empty or foreign-looking
// lock file never stops a new start. On Windows it is a named mutex of the user's session,
// which the system likewise drops with the process.
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock, false when another instance does.
    bool acquire();
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    // The desktop's lock (app/desktop/): a file on Unix, a mutex on Windows; a browser tab
    // holds none (app/web/).
    [[maybe_unused]] int m_fd = -1;
    [[maybe_unused]] void* m_handle = nullptr;
};

} // namespace nimbra::app
