#include "shell/SingleInstance.h"

#include "core/Interaction.h"

#include <QDir>

namespace horvik {

SingleInstance::SingleInstance(const QString& lockFolder)
    : m_path(QDir(lockFolder).filePath(QStringLiteral("THorvikParent.lock"))),
      m_lock(std::make_unique<QLockFile>(m_path)) {
    // Only a dead holder makes the lock stale; a long-running instance keeps it however old it is.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::TryAcquire() {
    if (m_lock->isLocked()) return true;
    return m_lock->tryLock(0);
}

bool SingleInstance::IsHeld() const { return m_lock->isLocked(); }

void SingleInstance::Release() { m_lock->unlock(); }

QString SingleInstance::DefaultLockFolder() { return QDir::tempPath(); }

bool CheckSingleInstance(SingleInstance& instance, bool skipCheck, Interaction& interaction) {
    bool acquired = instance.TryAcquire();
    if (acquired || skipCheck) return true;
    interaction.ShowError(QString::fromLatin1(kAlreadyRunningText));
    return false;
}

}  // namespace horvik
