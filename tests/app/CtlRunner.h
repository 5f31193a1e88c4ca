#pragma once

#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QProcess>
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
    // The same as the administrator of a new database (--user ADMIN, its initial password).
    CtlResult Admin(const QStringList& arguments, const QByteArray& input = {}) const;
    // Creates the database of DataFolder(); the commands but init and demo need one.
    void Init() const;
    [[nodiscard]] const TempDir& Home() const { return m_home; }
    [[nodiscard]] QString DataFolder() const { return m_home.File(QStringLiteral("db")); }
    void SetVariable(const QString& name, const QString& value) { m_env.insert(name, value); }
    // A settings file of the run's own home, the C locale's formats and, when asked, UTC: the outputs a
    // test compares then read the same on every machine.
    void UsePlainRegion(bool utc = true) {
        SetVariable(QStringLiteral("HORVIK_SETTINGS"), Home().File(QStringLiteral("settings")));
        SetVariable(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        if (utc) SetVariable(QStringLiteral("TZ"), QStringLiteral("UTC"));
    }
    // Starts horvikctl with these arguments and leaves it running (commands that listen until a signal).
    void Start(QProcess& process, const QStringList& arguments) const;

private:
    CtlResult Run(const QStringList& arguments, const QByteArray& input, const QProcessEnvironment& env) const;

    TempDir m_home;
    QProcessEnvironment m_env;
};

}  // namespace horvik::test
