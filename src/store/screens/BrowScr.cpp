#include "store/screens/BrowScr.h"

#include "core/HorvikError.h"

namespace horvik {

TBrowScr::TBrowScr(Tdb& table, ScreenContext context, QString caption)
    : TBaseScr(table, std::move(context), std::move(caption)) {}

bool TBrowScr::Run(const std::function<bool()>& command) {
    try {
        return command();
    } catch (const HorvikError& e) {
        TheInteraction().ShowError(e.Text());
        return false;
    }
}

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

void TBrowScr::ReloadRows() {
    const QString selected = m_row >= 0 && m_row < static_cast<int>(m_rows.size())
                                 ? KeyText(m_rows[static_cast<std::size_t>(m_row)])
                                 : QString();
    m_rows = LoadRows();
    m_row = m_rows.empty() ? -1 : 0;
    const QString keep = IsEditing() ? Key() : selected;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (!keep.isEmpty() && KeyText(m_rows[i]).compare(keep, Qt::CaseInsensitive) == 0) m_row = static_cast<int>(i);
    }
}

void TBrowScr::OpenBrowsing() {
    m_single = false;
    m_closed = false;
    ReloadRows();
}

bool TBrowScr::OpenSingle(const QString& key) {
    m_single = true;
    m_closed = false;
    return Run([&] {
        StartEdit(key);
        return true;
    });
}

void TBrowScr::SelectRow(int row) {
    if (row >= 0 && row < static_cast<int>(m_rows.size())) m_row = row;
}

QString TBrowScr::CurrentKey() const {
    if (IsEditing()) return Key();
    if (m_row < 0 || m_row >= static_cast<int>(m_rows.size())) return QString();
    return KeyText(m_rows[static_cast<std::size_t>(m_row)]);
}

bool TBrowScr::MoveTo(int row) {
    if (m_rows.empty() || m_single) return false;
    return Run([&] {
        if (IsEditing() && !Post()) return false;
        ReloadRows();
        SelectRow(std::clamp(row, 0, static_cast<int>(m_rows.size()) - 1));
        if (IsEditing()) StartEdit(KeyText(m_rows[static_cast<std::size_t>(m_row)]));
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

bool TBrowScr::Delete() {
    return Run([&] {
        if (!Check(QStringLiteral("FD"))) return false;
        const QString key = CurrentKey();
        if (key.isEmpty()) return false;
        std::optional<Record> record = FindByKey(key);
        if (!record) throw HorvikError(QStringLiteral("Record with key: \"") + key + QStringLiteral("\" not found"));
        if (std::optional<QString> refusal = CheckBeforeDelete(*record)) {
            TheInteraction().ShowError(*refusal);
            return false;
        }
        if (!TheInteraction().Question(QString::fromLatin1(kDeleteQuestion), false)) return false;
        Table().LocateForEdit(KeyValue(key));
        Table().DeleteLogged(ScreenCopy());
        if (IsEditing()) {
            EndEdit();
            LeaveEditPage();
        } else {
            ReloadRows();
        }
        return true;
    });
}

bool TBrowScr::Edit() {
    return Run([&] {
        if (IsEditing()) return true;
        if (!Check(QStringLiteral("FE"))) return false;
        const QString key = CurrentKey();
        if (key.isEmpty()) {
            TheInteraction().ShowInformation(QString::fromLatin1(kNoRecordToEdit));
            return false;
        }
        StartEdit(key);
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
