#pragma once

#include "app/ctl/CtlContext.h"
#include "interchange/payroll/PayrollExport.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace horvik::ctl {

// What an interchange model is given by a run: the session's data and copies, the run's console and no
// viewer.
[[nodiscard]] PayrollContext InterchangeContextOf(CtlContext& ctx, Session& session);

// The export iif choices as the command line gives them.
struct IifExportChoices {
    QDate from;
    QDate to;
    QString out;
    QStringList employeeLinks;
    QString deptId;
    bool newOnly = false;
    bool noZero = false;
    bool notBillable = false;
};

// The QuickBooks export of "export iif": the dialog's refusals, the file and the marks.
int ExportIif(CtlContext& ctx, Session& session, const IifExportChoices& choices);

}  // namespace horvik::ctl
