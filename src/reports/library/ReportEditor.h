#pragma once

#include "reports/library/ReportLibrary.h"
#include "reports/script/ScriptReader.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace horvik {

class CurrentUser;
class DataModule;
class FormulaRegistry;
class MemTable;
class Tdb;

// A list to choose from ("Select Key from List"...): the texts shown and, for each, what the choice
// inserts into the script; or the refusal that stands in for the list.
struct EditorChoices {
    QString caption;
    QStringList items;
    QStringList inserts;
    QString refusal;
};

// A line of the editor's list page.
struct EditorRow {
    QString group;
    QString description;
    QString lastUpdate;
    QString link;
};

// The report editor ("Reports"): the list of the user-defined reports (or, read-only, the system
// reports), the edit page's report, and the helpers that write script text: Files, Keys, Fields,
// Formulas, Make Export and Import. Saving numbers the reports and grants the saving user the numbers.
class TResoForm {
public:
    enum class Library { UserDefined, System };

    TResoForm(DataModule& data, const MemTable& reso, const FormulaRegistry& formulas, CurrentUser& user,
              Library library);

    [[nodiscard]] Library Kind() const { return m_library; }
    [[nodiscard]] QString Caption() const { return QStringLiteral("Reports"); }
    // Sorted by Description.
    [[nodiscard]] const std::vector<EditorRow>& Rows() const { return m_rows; }
    void Reload();
    // The report of a row, none for a link no longer there.
    [[nodiscard]] std::optional<ReportEntry> Report(const QString& link) const;
    // The groups the report panel shows, for the Group box.
    [[nodiscard]] QStringList Groups() const;
    // Saving needs the user-defined library and the User table's add or edit right.
    [[nodiscard]] bool CanSave() const;

    // The edit page: an empty link adds a report. Returns the saved report or the refusal.
    [[nodiscard]] SaveOutcome Save(const QString& link, const QString& description, const QString& group,
                                   const QString& script);

    // "File&s": every table of the data module as "Per - Employee file"; inserts "Data Per".
    [[nodiscard]] EditorChoices Files() const;
    // "&Keys": the indexes but the first of the script's data table as "name = fields".
    [[nodiscard]] EditorChoices Keys(const QString& script) const;
    // "&Fields": "Per.Name", then "REL.Name" for each relation's table, then "CURLOC.Name"; inserts in
    // square brackets.
    [[nodiscard]] EditorChoices Fields(const QString& script) const;
    // "F&ormulas": the functions with their argument kinds and descriptions, then the global variables.
    [[nodiscard]] EditorChoices Formulas() const;
    // "Import": the panel's reports, the user-defined ones marked " (custom)"; the choice's script.
    [[nodiscard]] EditorChoices ImportChoices() const;
    [[nodiscard]] std::optional<ReportEntry> ImportChoice(int index) const;

    // "Make Export": the export script of a table, with the group and description it gets.
    struct ExportScript {
        QString group;
        QString description;
        QString script;
    };
    [[nodiscard]] std::optional<ExportScript> MakeExport(const QString& tableName) const;

    // The table of the script's first DATA command; none without one or for a table not open.
    [[nodiscard]] const Tdb* DataTable(const QString& script) const;
    // "&Run Selected Report": the report of the row when the user may run it.
    [[nodiscard]] std::optional<ReportEntry> RunnableReport(const QString& link) const;

    // Where the cursor goes after a script error: the 0-based line and column; none without an error.
    struct Place {
        int line = 0;
        int column = 0;
    };
    [[nodiscard]] static std::optional<Place> ErrorPlace(const ScriptError& error);

private:
    [[nodiscard]] const Tdb* TableNamed(const QString& name) const;

    DataModule& m_data;
    const MemTable& m_reso;
    const FormulaRegistry& m_formulas;
    CurrentUser& m_user;
    Library m_library;
    std::vector<EditorRow> m_rows;
};

inline constexpr const char* kNoDatafileSelected = "No datafile selected for report.";
inline constexpr const char* kMakeExportQuestion = "This will clear the current report script.  Continue ?";
inline constexpr const char* kReplaceScriptQuestion = "Replace report script ?";

}  // namespace horvik
