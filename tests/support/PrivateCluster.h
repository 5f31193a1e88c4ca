#pragma once

#include "store/engine/postgres/PgEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

// The target that uses it defines HORVIK_SOURCE_DIR, where scripts/pg-cluster.sh is.

namespace horvik::test {

// A server of the test's own, so that restarting it disturbs no other test.
class PrivateCluster {
public:
    PrivateCluster() {
        m_port = static_cast<quint16>(56000 + QCoreApplication::applicationPid() % 1000);
        // Short and open to the postgres user: the socket path has a length limit.
        m_dir = QDir::cleanPath(QStringLiteral("/tmp/hvrc%1").arg(m_port));
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        QFile::setPermissions(m_dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                         QFileDevice::ExeGroup);
    }
    ~PrivateCluster() {
        Run({QStringLiteral("stop"), m_dir});
        QDir(m_dir).removeRecursively();
    }
    // The first start looks for a free port; a restart takes the same one again.
    bool Start() {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (Run({QStringLiteral("start"), m_dir, QString::number(m_port)})) return true;
            if (m_started) return false;
            Run({QStringLiteral("stop"), m_dir});
            QDir(m_dir).removeRecursively();
            QDir().mkpath(m_dir);
            ++m_port;
        }
        return false;
    }
    bool Stop() { return Run({QStringLiteral("stop"), m_dir}); }

    [[nodiscard]] PgSettings Settings() const {
        PgSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = m_port;
        s.user = QStringLiteral("postgres");
        s.database = QStringLiteral("horvik");
        return s;
    }

private:
    bool Run(const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("bash"), QStringList{QStringLiteral(HORVIK_SOURCE_DIR "/scripts/pg-cluster.sh")} + args);
        p.closeWriteChannel();
        const bool ok = p.waitForFinished(120'000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (ok && args.front() == QStringLiteral("start")) m_started = true;
        return ok;
    }

    quint16 m_port = 0;
    QString m_dir;
    bool m_started = false;
};

}  // namespace horvik::test
