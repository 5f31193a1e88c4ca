#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

namespace horvik::test {

// Two linked pseudo-terminals made by socat: the program opens one end as its serial port, the test
// writes the scanner's bytes into the other.
class PtyPair {
public:
    PtyPair(QString near, QString far) : m_near(std::move(near)), m_far(std::move(far)) {}
    ~PtyPair() { Stop(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // False when socat did not make both links within five seconds.
    bool Start() {
        m_socat.start(QStringLiteral("socat"),
                      {QStringLiteral("pty,raw,echo=0,link=") + m_near, QStringLiteral("pty,raw,echo=0,link=") + m_far});
        if (!m_socat.waitForStarted(5000)) return false;
        for (int i = 0; i < 500; ++i) {
            if (QFile::exists(m_near) && QFile::exists(m_far)) return true;
            QThread::msleep(10);
        }
        return false;
    }
    // Ends socat, as an unplugged adapter ends the line.
    void Stop() {
        if (m_socat.state() == QProcess::NotRunning) return;
        m_socat.terminate();
        (void)m_socat.waitForFinished(5000);
    }
    // Writes to the far end, as the scanner sends.
    bool Send(const QByteArray& bytes) const {
        QFile far(m_far);
        if (!far.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
        return far.write(bytes) == bytes.size();
    }
    [[nodiscard]] const QString& Near() const { return m_near; }

private:
    QString m_near;
    QString m_far;
    QProcess m_socat;
};

}  // namespace horvik::test
