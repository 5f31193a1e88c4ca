/*
 * Presents a security profile, whose rights are separate columns of one record, as grouped rows
 * with readable texts. RightRows builds them from four sources in turn: tables, commands, custom
 * reports and built-in reports, matching each to a column by its name. Saving and deleting are
 * handed to the shared profile rules.
 */
#include "access/screens/SecScr.h"

#include "access/ProfileRules.h"
#include "core/CommandCatalogue.h"
#include "store/DataModule.h"
#include "store/schema/AdminTables.h"

#include <QSet>

namespace horvik {

// "&Save" becomes "Save" and "Save && Close" becomes "Save & Close"; a single mark at the very end
// is dropped too.
QString CaptionWithoutMarks(const QString& caption) {
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&')) {
            text += caption.at(i);
        } else if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
            text += QLatin1Char('&');
            ++i;
        }
    }
    return text;
}

TSecScr::TSecScr(DataModule& data, ScreenContext context, std::vector<std::pair<QString, QString>> systemReports)
    : TBrowScr(data.Sp(), std::move(context), QStringLiteral("Security Profiles")),
      m_data(data),
      m_systemReports(std::move(systemReports)) {}

std::vector<TSecScr::RightRow> TSecScr::RightRows() const {
    const TableDef& def = Table().Def();
    std::vector<RightRow> rows;
    // Columns already given a row as file rights, so that a catalogue command naming the same
    // column does not list it twice.
    QSet<int> listed;
    const QString files = QStringLiteral("File Access");
    const std::pair<const char*, const char*> kinds[] = {
        {"FV", "View Records"}, {"FA", "Add Records"}, {"FE", "Change Records"}, {"FD", "Delete Records"}};
    for (const Tdb* table : m_data.Tables()) {
        // The view right decides whether a table appears: without an FV column its add, change and
        // delete rights are not listed either.
        if (table->recordCaption.isEmpty() || def.FieldIndex(QStringLiteral("FV") + table->TableName()) < 0) continue;
        // The heading has no column behind it; code using the rows must test for -1 before reading
        // a field.
        rows.push_back({files, table->recordCaption + QStringLiteral(" File"), -1});
        for (const auto& [prefix, text] : kinds) {
            const int field = def.FieldIndex(QString::fromLatin1(prefix) + table->TableName());
            if (field < 0) continue;
            rows.push_back({files, table->recordCaption + QStringLiteral(" File ") + QString::fromLatin1(text), field});
            listed.insert(field);
        }
    }
    for (const CommandInfo& command : CommandCatalogue()) {
        const int field = def.FieldIndex(QString::fromLatin1(command.name));
        // Commands without a column in the profile table have no right to set and are left out.
        if (field < 0 || listed.contains(field)) continue;
        rows.push_back(
            {QStringLiteral("Other Options"), CaptionWithoutMarks(QString::fromLatin1(command.caption)), field});
        listed.insert(field);
    }
    for (const Record& report : m_data.User().Select(Query().OrderBy(User::SPID))) {
        // A report with SPID 12 is governed by the column USERREPORT12; a report without such a
        // column gets no row.
        const int field = def.FieldIndex(QStringLiteral("USERREPORT") + QString::number(report.Int(User::SPID)));
        if (field >= 0) rows.push_back({QStringLiteral("Custom Reports"), report.Text(User::Description), field});
    }
    for (const auto& [description, link] : m_systemReports) {
        const int field = def.FieldIndex(QStringLiteral("RPT") + link);
        if (field >= 0) rows.push_back({QStringLiteral("Built-in Reports"), description, field});
    }
    return rows;
}

void TSecScr::PrepareImage(Record& image, bool isNew) {
    (void)isNew;
    // Applied to the image about to be stored, for new and existing profiles alike.
    ApplyProfileSaveRules(image);
}

// A returned text refuses the deletion and gives the reason.
std::optional<QString> TSecScr::CheckBeforeDelete(const Record& record) { return ProfileDeleteRefusal(m_data, record); }

}  // namespace horvik
