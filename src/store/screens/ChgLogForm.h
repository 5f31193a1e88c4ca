#pragma once

#include "core/DateTime.h"
#include "store/Tdb.h"
#include "store/screens/LogDisplay.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace horvik {

inline constexpr const char* kNoRecordLogEntries =
    "No change log entries for the current record.  Showing all change log entries.";

// The system log viewer: a file box (every entry, or one table's), a type box (every code, or one), the
// list of entries oldest to newest with the newest current, and the text of the current entry. Opened for
// one record it shows that record's entries, or every entry with a notice when it has none.
class TChgLogForm {
public:
    static constexpr int kRefreshSeconds = 30;

    // tables: the data module's tables, in its order.
    TChgLogForm(Tdb& log, std::vector<const Tdb*> tables, LogDisplay display);

    [[nodiscard]] static QString Caption() { return QStringLiteral("System Log"); }
    [[nodiscard]] QStringList FileItems() const;
    [[nodiscard]] static QStringList TypeItems();
    [[nodiscard]] static QStringList Columns();

    // Every entry (no table), or the record's; the notice to show when the record has none.
    [[nodiscard]] std::optional<QString> ShowRecordLog(const QString& table, const QString& key);
    // 0 is "All Files" / "All Types".
    void SelectFile(int item);
    void SelectType(int item);
    [[nodiscard]] int FileItem() const { return m_file; }
    [[nodiscard]] int TypeItem() const { return m_type; }
    // Bounds on the entries' Add Date (either may be open), for the headless door.
    void SetAddDateRange(std::optional<DateTime> from, std::optional<DateTime> to);

    // Reads the entries again, keeping the current one where it still is.
    void Refresh();
    [[nodiscard]] const std::vector<Record>& Entries() const { return m_entries; }
    [[nodiscard]] int CurrentRow() const { return m_row; }
    void SelectRow(int row);
    // A row's column texts, and the detail lines of an entry.
    [[nodiscard]] QStringList RowTexts(int row) const;
    [[nodiscard]] QStringList DetailLines(int row) const;
    [[nodiscard]] const LogDisplay& Display() const { return m_display; }

private:
    [[nodiscard]] Query MakeQuery() const;

    Tdb& m_log;
    std::vector<const Tdb*> m_tables;
    LogDisplay m_display;
    int m_file = 0;
    int m_type = 0;
    QString m_recordKey;  // set while the list is one record's
    std::optional<DateTime> m_from;
    std::optional<DateTime> m_to;
    std::vector<Record> m_entries;
    int m_row = -1;
};

}  // namespace horvik
