/*
 * Builds the path of an action's script in the program folder and starts it detached, with a fixed
 * number of arguments made from links. Run hands the start to the launcher it was given, which
 * runs the script in its own folder.
 */
#include "access/ProcessLauncher.h"

#include "core/Link.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace horvik {

bool QtProcessLauncher::StartDetached(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    return process.startDetached();
}

QString EventScripts::ScriptName(const QString& action) {
#ifdef Q_OS_WIN
    return action + QStringLiteral(".bat");
#else
    return action + QStringLiteral(".sh");
#endif
}

QString EventScripts::ScriptPath(const QString& action) const {
    return QDir(m_programFolder).filePath(ScriptName(action));
}

bool EventScripts::Run(const QString& action, const QStringList& links) const {
    const QString path = ScriptPath(action);
    // QDir takes an empty path as the current directory, so without the first test a script lying
    // there would run.
    if (m_programFolder.isEmpty() || !QFileInfo(path).isFile()) return false;
    QStringList arguments;
    // One link gives its display form and two empty strings; links after the third are dropped.
    for (int i = 0; i < kArgumentCount; ++i) {
        arguments << (i < links.size() ? Link::Display(links.at(i)) : QString());
    }
    return m_launcher.StartDetached(path, arguments);
}

}  // namespace horvik
