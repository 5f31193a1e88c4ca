#include "app/ctl/Terminal.h"

#include <QtGlobal>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace horvik::ctl {

QTextStream& StandardInput() {
    static QTextStream in(stdin);
    return in;
}

namespace {

// Echo off for the life of the object, when standard input is a terminal.
class NoEcho {
public:
    NoEcho() {
#ifdef Q_OS_UNIX
        if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &m_saved) != 0) return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        m_active = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
#endif
    }
    ~NoEcho() {
#ifdef Q_OS_UNIX
        if (m_active) tcsetattr(STDIN_FILENO, TCSANOW, &m_saved);
#endif
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;
    [[nodiscard]] bool Active() const { return m_active; }

private:
    bool m_active = false;
#ifdef Q_OS_UNIX
    termios m_saved{};
#endif
};

}  // namespace

std::optional<QString> ReadSecret(const QString& prompt, QTextStream& err) {
    QString line;
    bool terminal = false;
    {
        NoEcho quiet;
        terminal = quiet.Active();
        if (terminal) err << prompt << ' ' << Qt::flush;
        line = StandardInput().readLine();
    }
    // The Enter the person typed was not echoed either.
    if (terminal) err << Qt::endl;
    if (line.isNull()) return std::nullopt;
    return line;
}

}  // namespace horvik::ctl
