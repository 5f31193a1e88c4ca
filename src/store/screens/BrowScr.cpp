/*
 * Runs the commands of a record screen that switches between a list of rows and the edit page kept
 * by TBaseScr. Nearly every command passes through Run, so a HorvikError thrown inside becomes a
 * shown message and a false result. IsEditing decides what a command does, and m_single decides
 * whether leaving the edit page closes the screen or reloads the list. Rows are found again by key
 * after a reload, since their positions may shift.
 */
#include "store/screens/BrowScr.h"

#include "core/HorvikError.h"

namespace horvik {

TBrowScr::TBrowScr(Tdb& table, ScreenContext context, QString caption)
    : TBaseScr(table, std::move(context), std::move(caption)) {}

// Only HorvikError is caught; any other exception reaches the caller. Nothing is rolled back, so
// state a command changed before the throw stays changed.
bool TBrowScr::Run(const std::function<bool()>& command) {
    try {
        return command();
    } catch (const HorvikError& e) {
        TheInteraction().ShowError(e.Text());
        return false;
    }
}

// The right's name is the prefix joined to the table name: "FA" on a table named Users asks for
// "FAUsers".
bool TBrowScr::Check(const QString& prefix) { return Rights().CheckRight(prefix + Table().TableName()); }

std::vector<Record> TBrowScr::LoadRows() {
    Query query;
    const int id = Table().Def().FieldIndex(QStringLiteral("ID"));
    if (id >= 0) {
        query.OrderBy(id);
    } else if (Table().KeyPosition() >= 0) {
        query.OrderBy(Table().KeyPosition());
    }
    return Table().Select(query);
}

// The selected key must be read before LoadRows replaces the rows. With rows A, B, C and C
// selected at 2, losing A puts C at 1, and the loop finds it there. During an edit the edited key
// is looked for instead. An empty or vanished key leaves row 0, and an empty list gives -1.
void TBrowScr::ReloadRows() {
    const QString selected = m_row >= 0 && m_row < RowCount() ? RowKey(m_row) : QString();
    m_rows = LoadRows();
    const int count = RowCount();
    m_row = count == 0 ? -1 : 0;
    const QString keep = IsEditing() ? Key() : selected;
    for (int i = 0; i < count && !keep.isEmpty(); ++i) {
        if (RowKey(i).compare(keep, Qt::CaseInsensitive) == 0) {
            m_row = i;
            break;
        }
    }
}

void TBrowScr::OpenBrowsing() {
    m_single = false;
    m_closed = false;
    ReloadRows();
}

// The list is not loaded here. An empty key starts a new record.
bool TBrowScr::OpenSingle(const QString& key) {
    m_single = true;
    m_closed = false;
    return Run([&] {
        StartEdit(key);
        return true;
    });
}

void TBrowScr::SelectRow(int row) {
    if (row >= 0 && row < RowCount()) m_row = row;
}

QString TBrowScr::CurrentKey() const {
    if (IsEditing()) return Key();
    if (m_row < 0 || m_row >= RowCount()) return QString();
    return RowKey(m_row);
}

bool TBrowScr::MoveTo(int row) {
    if (RowCount() == 0 || m_single) return false;
    return Run([&] {
        // An open edit is posted before moving; a refused post leaves the person on the same
        // record.
        if (IsEditing() && !Post()) return false;
        ReloadRows();
        if (RowCount() == 0) return false;
        // The row was computed against the list before the reload, so it is clamped: Next on the
        // last of 5 rows asks for 5 and gets 4. std::clamp needs its upper bound not below the
        // lower, hence the empty check above.
        SelectRow(std::clamp(row, 0, RowCount() - 1));
        if (IsEditing()) StartEdit(RowKey(m_row));
        return true;
    });
}

bool TBrowScr::Add() {
    return Run([&] {
        if (!Check(QStringLiteral("FA"))) return false;
        if (IsEditing() && !Post()) return false;
        StartEdit(QString());
        return true;
    });
}

Record TBrowScr::StoredOrThrow(const QString& key) const {
    std::optional<Record> record = FindByKey(key);
    if (!record) throw HorvikError(QStringLiteral("Record with key: \"") + key + QStringLiteral("\" not found"));
    return *record;
}

bool TBrowScr::DeleteKey(const QString& key) {
    return Run([&] {
        if (!Check(QStringLiteral("FD"))) return false;
        if (key.isEmpty()) return false;
        const Record record = StoredOrThrow(key);
        // Right, key, existence and the screen's own check all come before the question, so the
        // person confirms only a delete that has passed them.
        if (std::optional<QString> refusal = CheckBeforeDelete(record)) {
            TheInteraction().ShowError(*refusal);
            return false;
        }
        if (!TheInteraction().Question(QString::fromLatin1(kDeleteQuestion), false)) return false;
        // DeleteLogged takes no key, so the record must be located first.
        Table().LocateForEdit(KeyValue(key));
        Table().DeleteLogged(ScreenCopy());
        AfterDelete(record);
        // When the deleted record is the one being edited, the edit ends without a post. While
        // another record is edited the list is left alone.
        if (IsEditing() && Key().compare(key, Qt::CaseInsensitive) == 0) {
            EndEdit();
            LeaveEditPage();
        } else if (!IsEditing()) {
            ReloadRows();
        }
        return true;
    });
}

bool TBrowScr::Edit() {
    if (IsEditing()) return true;
    return EditKey(CurrentKey());
}

bool TBrowScr::EditKey(const QString& key) {
    return Run([&] {
        if (!Check(QStringLiteral("FE"))) return false;
        if (key.isEmpty()) {
            TheInteraction().ShowInformation(QString::fromLatin1(kNoRecordToEdit));
            return false;
        }
        Record stored = StoredOrThrow(key);
        if (std::optional<QString> refusal = CheckBeforeEdit(stored)) {
            TheInteraction().ShowError(*refusal);
            return false;
        }
        StartEdit(key, std::move(stored));
        return true;
    });
}

bool TBrowScr::PostEdit() {
    return Run([&] {
        if (!IsEditing() || !Post()) return false;
        EndEdit();
        LeaveEditPage();
        return true;
    });
}

bool TBrowScr::EditOrPost() { return IsEditing() ? PostEdit() : Edit(); }

void TBrowScr::LeaveEditPage() {
    if (m_single) {
        Close();
        return;
    }
    ReloadRows();
}

void TBrowScr::Close() {
    // The edit is ended and m_closed set before the callback, so a listener already sees the final
    // state.
    EndEdit();
    m_closed = true;
    if (closed) closed();
}

bool TBrowScr::CancelOrClose() {
    return Run([&] {
        if (!IsEditing()) {
            Close();
            return true;
        }
        if (!CancelEdit()) return false;
        LeaveEditPage();
        return true;
    });
}

bool TBrowScr::ChangeLog() {
    return Run([&] {
        if (!Rights().CheckRight(QStringLiteral("FVLog"))) return false;
        if (showRecordLog) showRecordLog(Table().TableName(), CurrentKey());
        return true;
    });
}

bool TBrowScr::Print() {
    return Run([&] {
        if (!Rights().CheckRight(QStringLiteral("PRINTREPORTS"))) return false;
        if (IsEditing()) {
            if (printScreen) printScreen();
        } else if (runReport) {
            runReport(Table().TableName());
        }
        return true;
    });
}

bool TBrowScr::RefreshData() {
    if (IsEditing()) {
        TheInteraction().ShowInformation(QString::fromLatin1(kReturnToBrowse));
        return false;
    }
    return Run([&] {
        ReloadRows();
        return true;
    });
}

// Navigation and refresh need the browse list, so single-record use and editing switch them off.
// Add and delete follow the table's rights in either mode, and save needs just one of add or edit.
ScreenButtons TBrowScr::Buttons() const {
    ScreenButtons b;
    const bool browsing = !IsEditing();
    b.navigation = browsing && !m_single;
    b.refresh = browsing && !m_single;
    b.add = Table().rights.add;
    b.del = Table().rights.del;
    b.changeLog = Rights().HasRight(QStringLiteral("FVLOG"));
    b.save = IsEditing() && (Table().rights.add || Table().rights.edit);
    b.cancelCaption = IsEditing() ? QStringLiteral("Cancel") : QStringLiteral("Close");
    return b;
}

}  // namespace horvik
