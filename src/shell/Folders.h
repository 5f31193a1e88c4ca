#pragma once

#include "shell/HostEnvironment.h"

#include <QString>
#include <QStringList>

namespace horvik {

// The folders the program works in. Every path ends with the platform separator. The base folder is
// HORVIK_HOME when set, else the common application-data folder (Windows) or the per-user data
// location, followed by "Horvik".
class Folders {
public:
    Folders(const QString& programFolder, const HostEnvironment& env);

    [[nodiscard]] const QString& Program() const { return m_program; }
    [[nodiscard]] const QString& Base() const { return m_base; }
    [[nodiscard]] const QString& Backup() const { return m_backup; }
    [[nodiscard]] const QString& Sample() const { return m_sample; }
    [[nodiscard]] const QString& Export() const { return m_export; }
    // The folder of the last export file or folder chosen in this run, where later file dialogs start
    // until the program ends; empty until one is chosen. The export folder itself stays as it is,
    // since the location's defaults are made of it.
    [[nodiscard]] const QString& ChosenExport() const { return m_chosenExport; }
    void ChooseExport(const QString& folder);
    // The chosen export folder, else the export folder.
    [[nodiscard]] const QString& CurrentExport() const { return m_chosenExport.isEmpty() ? m_export : m_chosenExport; }
    [[nodiscard]] const QString& Temporary() const { return m_temporary; }
    [[nodiscard]] const QString& Data() const { return m_data; }
    [[nodiscard]] const QString& Desktop() const { return m_desktop; }

    // Creates the backup, export, temporary, data and sample folders when missing. Returns the
    // folders that could not be created; the data folder is reported again when the database opens.
    [[nodiscard]] QStringList CreateMissing() const;

    // The T parameter: the folder replaces the temporary folder when it exists or can be created;
    // otherwise the current one stays and the answer is false.
    bool UseTemporaryFolder(const QString& folder);

    // Throws HorvikError "Unable to create directory: " + folder when the folder is missing and
    // cannot be created.
    static void EnsureFolder(const QString& folder);
    [[nodiscard]] static bool TryCreateFolder(const QString& folder);
    // The path in native separators with exactly one separator at its end; empty stays empty.
    [[nodiscard]] static QString WithSeparator(const QString& path);

private:
    QString m_program;
    QString m_base;
    QString m_backup;
    QString m_sample;
    QString m_export;
    QString m_chosenExport;
    QString m_temporary;
    QString m_data;
    QString m_desktop;
};

}  // namespace horvik
