/*
 * Helpers that turn the text arguments of subcommands into dates, employees, tables and options. A
 * malformed argument or an unknown table ends in a UsageError, an unknown employee in a
 * HorvikError, so RunCtl gives exit code 2 for the former and 1 for the latter.
 */
#include "app/ctl/CtlOptions.h"

#include "access/IdentifyDialog.h"
#include "access/Lookups.h"
#include "app/ctl/CtlContext.h"
#include "core/HorvikError.h"
#include "store/schema/PerTable.h"

namespace horvik::ctl {

QDate DateOption(const QString& text, const QString& option) {
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) throw UsageError{option + QStringLiteral(" expects YYYY-MM-DD: ") + text};
    return d;
}

Record EmployeeNamed(DataModule& data, const QString& id) {
    for (Record& e : AllEmployees(data)) {
        if (e.Text(Per::ID).compare(id, Qt::CaseInsensitive) == 0) return std::move(e);
    }
    throw HorvikError(QString::fromLatin1(kNoEmployeeWithId).arg(id));
}

QString EmployeeLink(DataModule& data, const QString& id) {
    // No ID is a valid input here, unlike in EmployeeNamed, which would refuse it.
    if (id.isEmpty()) return {};
    return EmployeeNamed(data, id).Text(Per::Link);
}

// Opens the database if the run has not done so yet.
Tdb& TableNamed(CtlContext& ctx, const QString& name) {
    Session& session = ctx.Open();
    Tdb* table = session.Db().FindTable(name);
    if (table == nullptr) {
        throw UsageError{QStringLiteral("unknown table ") + name + QStringLiteral("; the tables are ") +
                         session.Data().TableNames().join(QStringLiteral(", "))};
    }
    return *table;
}

void ReadOptions(const QStringList& args, qsizetype first, const QStringList& valued, const QStringList& switches,
                 const QString& unexpected,
                 const std::function<void(const QString& name, const QString& option, const QString& value)>& take) {
    for (qsizetype i = first; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Words without the two dashes, and the bare dashes alone, give an empty name and are
        // refused below.
        const QString name = a.startsWith(QStringLiteral("--")) ? a.mid(2) : QString();
        if (!name.isEmpty() && switches.contains(name)) {
            take(name, a, QString());
            continue;
        }
        if (name.isEmpty() || !valued.contains(name)) throw UsageError{unexpected + a};
        // The next word is the value whatever it looks like, so "--path --dbase" sets the path to
        // "--dbase".
        if (i + 1 >= args.size()) throw UsageError{a + QStringLiteral(" needs a value")};
        take(name, a, args.at(++i));
    }
}

}  // namespace horvik::ctl
