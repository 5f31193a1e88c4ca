/*
 * Lists change log entries narrowed by file, record key, type and add date. Each filter setter
 * stores its value and calls Refresh, which queries the log again with all filters together and
 * then picks the current row. Item 0 of the file and type choices means no filter, so file item n
 * stands for m_tables[n - 1]. RowTexts and DetailLines turn a listed entry into display text.
 */
#include "store/screens/ChgLogForm.h"

#include "core/LogCodes.h"
#include "store/Database.h"
#include "store/schema/AdminTables.h"

namespace horvik {

namespace {

// The audit block's Add Date, which the list shows as the entry's date.
int AddDateField(const Tdb& log) { return log.AuditStart() + 5; }
// MakeQuery sorts by this field, while the date range tests the Add Date.
int UpdDateField(const Tdb& log) { return log.AuditStart() + 1; }

}  // namespace

// The table pointers are kept without ownership, so the tables must outlive the form.
TChgLogForm::TChgLogForm(Tdb& log, std::vector<const Tdb*> tables, LogDisplay display)
    : m_log(log), m_tables(std::move(tables)), m_display(display) {}

QStringList TChgLogForm::FileItems() const {
    QStringList items{QStringLiteral("All Files")};
    for (const Tdb* t : m_tables) items << t->TableName() + QStringLiteral(" - ") + t->recordCaption;
    return items;
}

QStringList TChgLogForm::TypeItems() {
    QStringList items{QStringLiteral("All Types")};
    // A code's position in the list equals the code, which lets SelectType's item go straight into
    // the query. The limit of 29 there must match this one.
    for (int code = 1; code <= 29; ++code) items << LogCodeText(code);
    return items;
}

// The order must match the values RowTexts returns.
QStringList TChgLogForm::Columns() {
    return {QStringLiteral("Log Event"), QStringLiteral("File"), QStringLiteral("Location"),
            QStringLiteral("Date"),      QStringLiteral("User"), QStringLiteral("Workstation")};
}

// Returns no text when the record's entries are listed, otherwise a message, with the list widened
// to all files. An empty table name simply shows all files. Type and date filters stay in force
// throughout.
std::optional<QString> TChgLogForm::ShowRecordLog(const QString& table, const QString& key) {
    m_file = 0;
    m_recordKey.clear();
    if (table.isEmpty()) {
        Refresh();
        return std::nullopt;
    }
    int item = 0;
    for (std::size_t i = 0; i < m_tables.size(); ++i) {
        if (m_tables[i]->TableName().compare(table, Qt::CaseInsensitive) == 0) item = static_cast<int>(i) + 1;
    }
    m_file = item;
    m_recordKey = key;
    Refresh();
    // With an unknown table item is 0, and MakeQuery then ignores the key too, so entries found
    // would not be this record's.
    if (!m_entries.empty() && item > 0) return std::nullopt;
    m_file = 0;
    m_recordKey.clear();
    Refresh();
    return QString::fromLatin1(kNoRecordLogEntries);
}

void TChgLogForm::SelectFile(int item) {
    m_file = item >= 0 && item <= static_cast<int>(m_tables.size()) ? item : 0;
    // Choosing a file by hand drops the single-record filter; choosing a type keeps it.
    m_recordKey.clear();
    Refresh();
}

void TChgLogForm::SelectType(int item) {
    m_type = item >= 0 && item <= 29 ? item : 0;
    Refresh();
}

void TChgLogForm::SetAddDateRange(std::optional<DateTime> from, std::optional<DateTime> to) {
    m_from = from;
    m_to = to;
    Refresh();
}

Query TChgLogForm::MakeQuery() const {
    Query query;
    if (m_file > 0) {
        // The "Rec" order: file, key, time of the entry.
        query.Equals(LogTable::FileID, Value(m_tables[static_cast<std::size_t>(m_file - 1)]->TableName().toUpper()));
        // The key narrows only within a file. An empty key lists the whole file, grouped by key
        // and then by time.
        if (!m_recordKey.isEmpty()) query.Equals(LogTable::Key, Value(m_recordKey));
        query.OrderBy(LogTable::FileID).OrderBy(LogTable::Key);
    }
    if (m_type > 0) query.Equals(LogTable::Code, Value(m_type));
    if (m_from) query.Where(AddDateField(m_log), CompareOp::GreaterOrEqual, Value(*m_from));
    // Both bounds are inclusive, and either may be absent.
    if (m_to) query.Where(AddDateField(m_log), CompareOp::LessOrEqual, Value(*m_to));
    query.OrderBy(UpdDateField(m_log)).OrderBy(LogTable::Link);
    return query;
}

void TChgLogForm::Refresh() {
    const QString current = m_row >= 0 && m_row < static_cast<int>(m_entries.size())
                                ? m_entries[static_cast<std::size_t>(m_row)].Text(LogTable::Link)
                                : QString();
    // Taken before the entries are replaced. From row 9 of 10, one more entry moves the selection
    // to row 10; from row 4 the same entry is sought by its Link, wherever it now stands. An empty
    // result gives -1.
    const bool atEnd = m_row < 0 || m_row == static_cast<int>(m_entries.size()) - 1;
    m_entries = m_log.Select(MakeQuery());
    // The newest entry is current, unless the person had moved to another that is still listed.
    m_row = static_cast<int>(m_entries.size()) - 1;
    if (atEnd || current.isEmpty()) return;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].Text(LogTable::Link) == current) m_row = static_cast<int>(i);
    }
}

void TChgLogForm::SelectRow(int row) {
    if (row >= 0 && row < static_cast<int>(m_entries.size())) m_row = row;
}

QStringList TChgLogForm::RowTexts(int row) const {
    // at() throws std::out_of_range for a bad row, including a negative one, which the cast turns
    // into a huge index.
    const Record& e = m_entries.at(static_cast<std::size_t>(row));
    const int a = m_log.AuditStart();
    return {m_display.LogInfo(e),
            e.Text(LogTable::FileID),
            m_display.LocName(e.Int(a + 4)),
            m_log.Db().Formats().DateAndTime(e.Date(a + 5)),
            m_display.UserName(e.Text(a + 6)),
            e.Text(a + 7)};
}

QStringList TChgLogForm::DetailLines(int row) const {
    const Record& e = m_entries.at(static_cast<std::size_t>(row));
    return LogDetailLines(static_cast<int>(e.Int(LogTable::Code)), e.Text(LogTable::Data));
}

}  // namespace horvik
