#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace horvik {
class DataModule;
class Record;
class Tdb;
}

namespace horvik::ctl {

struct CtlContext;

// A table of the opened database by name; a usage error that lists the tables otherwise.
[[nodiscard]] Tdb& TableNamed(CtlContext& ctx, const QString& name);

// A date option's value as YYYY-MM-DD; a usage error otherwise.
[[nodiscard]] QDate DateOption(const QString& text, const QString& option);
// The employee with an ID typed in any case; refuses an unknown ID.
[[nodiscard]] Record EmployeeNamed(DataModule& data, const QString& id);
// The employee's link for an ID typed in any case; empty for none given. Refuses an unknown ID.
[[nodiscard]] QString EmployeeLink(DataModule& data, const QString& id);

// Walks "--NAME VALUE" options and "--NAME" switches from args[first] on, handing each to take (a switch
// with an empty value). Anything else is a usage error that begins with unexpected.
void ReadOptions(const QStringList& args, qsizetype first, const QStringList& valued, const QStringList& switches,
                 const QString& unexpected,
                 const std::function<void(const QString& name, const QString& option, const QString& value)>& take);

}  // namespace horvik::ctl
