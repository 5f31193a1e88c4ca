#pragma once

#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace horvik::test {

struct CtlResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built horvikctl as a separate process with a private base folder.
class CtlRunner {
public:
    CtlRunner();
    CtlResult Run(const QStringList& arguments, const QByteArray& input = {}) const;
    [[nodiscard]] const TempDir& Home() const { return m_home; }
    [[nodiscard]] QString DataFolder() const { return m_home.File(QStringLiteral("db")); }
    void SetVariable(const QString& name, const QString& value) { m_env.insert(name, value); }

private:
    TempDir m_home;
    QProcessEnvironment m_env;
};

}  // namespace horvik::test
