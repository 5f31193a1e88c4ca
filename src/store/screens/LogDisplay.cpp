/*
 * Turns the raw codes, links and numbers of log entries into the texts that screens show.
 * LogDisplay looks up employees and locations through FindIn, and AddFields hooks those look-ups
 * into a log table as calculated fields. The free functions LogDataLines and LogDetailLines need
 * no tables: they split an entry's Data into lines and arrange them by the entry's code.
 */
#include "store/screens/LogDisplay.h"

#include "core/Link.h"
#include "core/LogCodes.h"
#include "store/MemTable.h"
#include "store/schema/AdminTables.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"

#include <QRegularExpression>

namespace horvik {

namespace {

// A table that is not open gives no record, so callers fall back to their own text. Once an open
// copy exists its answer is final: a miss there does not go on to the table.
std::optional<Record> FindIn(Tdb& table, int field, const Value& value) {
    if (!table.IsOpen()) return std::nullopt;
    if (const auto* copy = dynamic_cast<const MemTable*>(table.ownCopy); copy != nullptr && copy->IsOpen()) {
        if (const Record* r = copy->FindByKey(value)) return *r;
        return std::nullopt;
    }
    return table.First(Query().Equals(field, value));
}

}  // namespace

QString LogDisplay::UserName(const QString& link) const {
    if (!Link::IsEmpty(link)) {
        if (std::optional<Record> e = FindIn(*m_per, Per::Link, Value(link))) {
            return e->Text(Per::ID) + QStringLiteral(" - ") + e->Text(Per::Name);
        }
    }
    return Link::Display(link) + QStringLiteral(" - (user no longer on file)");
}

QString LogDisplay::LocName(std::int64_t number) const {
    QString text = QString::number(number);
    if (std::optional<Record> l = FindIn(*m_loc, Loc::ID, Value(number)))
        text += QStringLiteral(" - ") + l->Text(Loc::Name);
    return text;
}

QString LogDisplay::LogInfo(const Record& entry) const {
    const int code = static_cast<int>(entry.Int(LogTable::Code));
    QString text = LogCodeText(code);
    const QString data = entry.Text(LogTable::Data);
    switch (static_cast<LogCode>(code)) {
        case LogCode::DeleteRecord:
            return text + QStringLiteral(": ") + data;
        case LogCode::ChangeRecord:
        case LogCode::AddRecord:
            // Empty data yields no lines at all, and value(0) then gives an empty string where
            // at(0) would be out of range.
            return text + QStringLiteral(": ") + LogDataLines(data).value(0);
        case LogCode::UserLogin:
        case LogCode::UserLogout:
            return text + QStringLiteral(": ") + UserName(entry.Text(LogTable::Key));
        default:
            return text;
    }
}

void LogDisplay::AddFields(Tdb& log) const {
    // The lambdas hold a copy of this object, so the fields keep working after it is gone; the two
    // tables it points to must still outlive them.
    const LogDisplay self = *this;
    const int addUser = log.AuditStart() + 6;
    const int addLoc = log.AuditStart() + 4;
    log.AddCalcField(QStringLiteral("UserName"), FieldKind::Text,
                     [self, addUser](const Record& r) { return Value(self.UserName(r.Text(addUser))); });
    log.AddCalcField(QStringLiteral("LocName"), FieldKind::Text,
                     [self, addLoc](const Record& r) { return Value(self.LocName(r.Int(addLoc))); });
    log.AddCalcField(QStringLiteral("LogInfo"), FieldKind::Text,
                     [self](const Record& r) { return Value(self.LogInfo(r)); });
}

QStringList LogDataLines(const QString& data) {
    // The pair comes first in the pattern so that CR LF counts as one break and not as two with an
    // empty line between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = data.split(breaks);
    // Just one empty line goes, so an empty last value followed by its break is kept.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

QStringList LogDetailLines(int code, const QString& data) {
    const QStringList lines = LogDataLines(data);
    const auto quoted = [](const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); };
    QStringList out;
    if (code == static_cast<int>(LogCode::ChangeRecord)) {
        for (qsizetype i = 1; i + 2 < lines.size(); i += 3) {
            out << lines.at(i) + QStringLiteral(" changed from ") + quoted(lines.at(i + 1)) + QStringLiteral(" to ") +
                       quoted(lines.at(i + 2));
        }
        return out;
    }
    if (code == static_cast<int>(LogCode::AddRecord) || code == static_cast<int>(LogCode::ManuallyAddTimeRecord)) {
        for (qsizetype i = 1; i + 1 < lines.size(); i += 2) {
            out << lines.at(i) + QStringLiteral(" = ") + quoted(lines.at(i + 1));
        }
        return out;
    }
    return lines;
}

}  // namespace horvik
