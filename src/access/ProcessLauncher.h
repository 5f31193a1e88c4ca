#pragma once

#include <QString>
#include <QStringList>

namespace horvik {

// Starts another program detached from this one, with an argument vector (never a shell command line,
// so no argument is ever read as shell syntax).
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // False when the program could not be started.
    virtual bool StartDetached(const QString& program, const QStringList& arguments) = 0;
};

class QtProcessLauncher final : public ProcessLauncher {
public:
    bool StartDetached(const QString& program, const QStringList& arguments) override;
};

// Hides and shows the operating system's taskbar, start button and desktop icons.
class Taskbar {
public:
    virtual ~Taskbar() = default;
    virtual void SetHidden(bool hidden) = 0;
};

// Most desktops outside Windows have nothing to hide: the request is accepted and changes nothing.
class NoTaskbar final : public Taskbar {
public:
    void SetHidden(bool) override {}
};

// The event scripts of the program folder: "<action>.bat" on Windows, "<action>.sh" elsewhere, run
// with up to three links in their display form ("1-420"); missing ones are passed empty.
class EventScripts {
public:
    static constexpr int kArgumentCount = 3;

    EventScripts(QString programFolder, ProcessLauncher& launcher)
        : m_programFolder(std::move(programFolder)), m_launcher(launcher) {}

    [[nodiscard]] static QString ScriptName(const QString& action);
    [[nodiscard]] QString ScriptPath(const QString& action) const;
    // Starts the action's script when it exists; false when there is none or it did not start.
    bool Run(const QString& action, const QStringList& links) const;
    void SetProgramFolder(const QString& folder) { m_programFolder = folder; }

private:
    QString m_programFolder;
    ProcessLauncher& m_launcher;
};

}  // namespace horvik
