#pragma once

#include <QString>
#include <QTextStream>

namespace horvik {
class DataModule;
class TimeClockStation;
}

namespace horvik::ctl {

struct CtlContext;

// The employee's mail list as "mail list" prints it.
void PrintInbox(QTextStream& out, DataModule& data, const QString& employee);
// The punches' mail: a Yes to the new-mail question prints the employee's mail list, after his password
// (HORVIK_PASSWORD) where the punch asked none and log-in asks one.
void ConnectCtlMail(CtlContext& ctx, TimeClockStation& station);

}  // namespace horvik::ctl
