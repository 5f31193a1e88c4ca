/*
 * Derives the program's working folders from one base folder and creates them on demand. The
 * constructor only composes paths; CreateMissing touches the disk later and creates whatever
 * temporary folder is current, so a successful UseTemporaryFolder call made before it spares
 * creating the default one.
 */
#include "shell/Folders.h"

#include "core/HorvikError.h"

#include <QDir>
#include <QFileInfo>

namespace horvik {

namespace {

QString BaseFolderOf(const HostEnvironment& env) {
    QString home = env.Variable(QStringLiteral("HORVIK_HOME"));
    // HORVIK_HOME is the base itself, without "Horvik" added: "/srv/h" gives "/srv/h/".
    if (!home.isEmpty()) return Folders::WithSeparator(home);
#ifdef Q_OS_WIN
    const QString& root = env.commonDataFolder.isEmpty() ? env.userDataFolder : env.commonDataFolder;
#else
    const QString& root = env.userDataFolder;
#endif
    return Folders::WithSeparator(root) + QStringLiteral("Horvik") + QDir::separator();
}

QString Sub(const QString& base, const char* name) { return base + QLatin1String(name) + QDir::separator(); }

}  // namespace

// Members initialise in declaration order, so m_base must stay declared ahead of the folders built
// from it.
Folders::Folders(const QString& programFolder, const HostEnvironment& env)
    : m_program(WithSeparator(programFolder)),
      m_base(BaseFolderOf(env)),
      m_backup(Sub(m_base, "Backup")),
      m_sample(Sub(m_base, "Sample")),
      m_export(Sub(m_base, "Export")),
      m_temporary(Sub(m_base, "Temp")),
      m_data(Sub(m_base, "Data")),
      m_desktop(env.desktopFolder.isEmpty() ? QString() : WithSeparator(env.desktopFolder)) {}

QStringList Folders::CreateMissing() const {
    QStringList failed;
    for (const QString* folder : {&m_backup, &m_export, &m_temporary, &m_data, &m_sample}) {
        if (!TryCreateFolder(*folder)) failed.append(*folder);
    }
    return failed;
}

void Folders::ChooseExport(const QString& folder) {
    // An empty folder keeps the earlier choice.
    if (!folder.isEmpty()) m_chosenExport = WithSeparator(folder);
}

bool Folders::UseTemporaryFolder(const QString& folder) {
    if (folder.trimmed().isEmpty()) return false;
    QString path = WithSeparator(folder);
    if (!TryCreateFolder(path)) return false;
    m_temporary = path;
    return true;
}

void Folders::EnsureFolder(const QString& folder) {
    if (!TryCreateFolder(folder)) throw HorvikError(QStringLiteral("Unable to create directory: ") + folder);
}

bool Folders::TryCreateFolder(const QString& folder) {
    if (QFileInfo(folder).isDir()) return true;
    // mkpath also creates missing parents, the base folder among them.
    return QDir().mkpath(folder) && QFileInfo(folder).isDir();
}

QString Folders::WithSeparator(const QString& path) {
    if (path.isEmpty()) return path;
    // Converted first so that trailing separators of either style are recognised on Windows.
    // "/a//" becomes "/a/"; a lone "/" is kept by the size test and returned without a second one.
    QString native = QDir::toNativeSeparators(path);
    const QChar separator = QDir::separator();
    while (native.size() > 1 && native.endsWith(separator)) native.chop(1);
    if (native == separator) return native;
    return native + separator;
}

}  // namespace horvik
