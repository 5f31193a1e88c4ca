/*
 * Keeps a test's files in a uniquely named folder, as QTemporaryDir replaces the X's with random
 * letters.
 */
#include "support/TempDir.h"

#include <QDir>

namespace horvik::test {

TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/horvik-test-XXXXXX")) {}

QString TempDir::Path() const { return m_dir.path() + QLatin1Char('/'); }

QString TempDir::File(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

}  // namespace horvik::test
