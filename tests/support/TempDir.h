#pragma once

#include <QString>
#include <QTemporaryDir>

namespace horvik::test {

// A private folder removed with the test; Path() ends with the separator like the system's folders.
class TempDir {
public:
    TempDir();
    [[nodiscard]] QString Path() const;
    [[nodiscard]] QString File(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

}  // namespace horvik::test
