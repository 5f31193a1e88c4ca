#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace horvik {

class Interaction;

inline constexpr const char* kAlreadyRunningText = "Horvik is already running on this computer.";

// The one-program-per-computer lock, a lock file named after the main window class in a folder every
// user of the computer shares. The lock records the holder's process, so a holder that dies, crashed
// or not, leaves a lock the next start takes over.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockFolder = DefaultLockFolder());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock unless another instance holds it; true when this instance holds it now.
    [[nodiscard]] bool TryAcquire();
    [[nodiscard]] bool IsHeld() const;
    void Release();

    [[nodiscard]] const QString& LockFilePath() const { return m_path; }
    [[nodiscard]] static QString DefaultLockFolder();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

// The single-instance rule of start-up: true when start-up goes on. skipCheck (NODUPCHECK first on the
// line) lets a second instance start; the lock is still taken when free, so later starts see this one.
// Otherwise a running instance shows "Horvik is already running on this computer." and the answer is false.
[[nodiscard]] bool CheckSingleInstance(SingleInstance& instance, bool skipCheck, Interaction& interaction);

}  // namespace horvik
