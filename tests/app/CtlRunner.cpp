#include "app/CtlRunner.h"

#include <QProcess>

namespace horvik::test {

CtlRunner::CtlRunner() : m_env(QProcessEnvironment::systemEnvironment()) {
    m_env.insert(QStringLiteral("HORVIK_HOME"), m_home.Path());
    m_env.insert(QStringLiteral("COMPUTERNAME"), QStringLiteral("TESTWS"));
}

CtlResult CtlRunner::Run(const QStringList& arguments, const QByteArray& input) const {
    QProcess p;
    p.setProcessEnvironment(m_env);
    p.start(QStringLiteral(HORVIK_CTL_PATH), arguments);
    p.waitForStarted();
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120'000);
    CtlResult r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace horvik::test
