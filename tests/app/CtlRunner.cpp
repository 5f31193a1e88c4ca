/*
 * Runs the horvikctl binary as a child process and returns its exit code and both output streams
 * as text. Run and Admin end in the private Run, which waits for the process, while Start leaves
 * it running in the caller's QProcess. Runs share the home folder and m_env, so a variable set
 * later reaches only the runs after it.
 */
#include "app/CtlRunner.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace horvik::test {

CtlRunner::CtlRunner() : m_env(QProcessEnvironment::systemEnvironment()) {
    m_env.insert(QStringLiteral("HORVIK_HOME"), m_home.Path());
    m_env.insert(QStringLiteral("COMPUTERNAME"), QStringLiteral("TESTWS"));
}

CtlResult CtlRunner::Run(const QStringList& arguments, const QByteArray& input) const {
    return Run(arguments, input, m_env);
}

CtlResult CtlRunner::Admin(const QStringList& arguments, const QByteArray& input) const {
    // A copy, so the password never reaches the runs made without a user.
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("HORVIK_PASSWORD"), QStringLiteral("ADMIN"));
    return Run(QStringList{QStringLiteral("--user"), QStringLiteral("ADMIN")} + arguments, input, env);
}

void CtlRunner::Start(QProcess& process, const QStringList& arguments) const {
    process.setProcessEnvironment(m_env);
    process.start(QStringLiteral(HORVIK_CTL_PATH), arguments);
    process.waitForStarted();
}

void CtlRunner::Init() const {
    const CtlResult r = Run({QStringLiteral("--data"), DataFolder(), QStringLiteral("init")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

CtlResult CtlRunner::Run(const QStringList& arguments, const QByteArray& input, const QProcessEnvironment& env) const {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(HORVIK_CTL_PATH), arguments);
    p.waitForStarted();
    if (!input.isEmpty()) p.write(input);
    // Ends the child's input, so a command that reads to the end does not wait forever.
    p.closeWriteChannel();
    p.waitForFinished(120'000);
    CtlResult r;
    // A crash reads as -1, which no expected exit code matches.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace horvik::test
