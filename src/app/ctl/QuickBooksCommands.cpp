/*
 * Runs the QuickBooks import and export from the command line by driving the dialog objects TImpQB
 * and TExpQBForm, with options in place of a user's clicks. Both directions start from the user's
 * stored QBPath setting, and the export writes it back when the dialog ends with another path. The
 * import opens the session itself and prints the records it counted, while the export gets an open
 * session and prints the path it wrote. A refusal by a dialog gives exit code 1, and wrong
 * arguments are thrown as UsageError.
 */
#include "app/ctl/QuickBooksCommands.h"

#include "app/ctl/CtlOptions.h"
#include "core/Csv.h"
#include "core/HorvikError.h"
#include "interchange/quickbooks/QuickBooksExport.h"
#include "interchange/quickbooks/QuickBooksImport.h"
#include "shell/ViewState.h"
#include "store/DataModule.h"
#include "store/schema/TimesTables.h"

#include <QFileInfo>

namespace horvik::ctl {

namespace {

QString QbPathSetting(Session& session) {
    return session.Store().ReadText(SettingsScope::User, QString::fromLatin1(kPathsKey), QStringLiteral("QBPath"));
}

// The department with an ID typed in any case; refuses an unknown ID.
QString DepartmentLink(DataModule& data, const QString& id) {
    QString link;
    // The callback returns true to go on and false to stop, so the first match wins. An empty link
    // afterwards stands for "not found".
    data.Dept().Scan(Query(), [&](const Record& r) {
        if (r.Text(Dept::ID).compare(id, Qt::CaseInsensitive) != 0) return true;
        link = r.Text(Dept::Link);
        return false;
    });
    if (link.isEmpty()) throw HorvikError(QStringLiteral("No department has the ID \"%1\".").arg(id));
    return link;
}

int ImportIif(CtlContext& ctx) {
    QString file;
    bool yes = false;
    for (const QString& a : ctx.args) {
        if (a == QStringLiteral("--yes")) {
            yes = true;
        } else if (file.isEmpty() && !a.startsWith(QStringLiteral("--"))) {
            // The first bare word is the file. With "a.iif b.iif" the second word finds file
            // already set and is refused, as is an unknown word beginning with "--".
            file = a;
        } else {
            throw UsageError{QStringLiteral("unexpected argument for import-iif: ") + a};
        }
    }
    if (file.isEmpty()) throw UsageError{QStringLiteral("import-iif needs a FILE")};
    RequireRight(ctx, "cmImportQuickbooks");
    Session& session = ctx.Open();
    TImpQB dialog(InterchangeContextOf(ctx, session), QbPathSetting(session));
    dialog.SetQbPath(file);
    // Without --yes these four switches are left as the dialog has them.
    if (yes) {
        dialog.SetImpEmp(true);
        dialog.SetImpJobs(true);
        dialog.SetImpPhases(true);
        dialog.SetInactiveJobs(true);
    }
    if (!dialog.Run()) return 1;
    ctx.out << CsvLine(
        {QStringLiteral("Change"), QStringLiteral("Table"), QStringLiteral("Link"), QStringLiteral("ID")});
    for (const ImportedRecord& r : dialog.Records()) {
        ctx.out << CsvLine({ImportChangeText(r.change), r.table, r.link, r.id});
    }
    ctx.out.flush();
    return 0;
}

}  // namespace

int ExportIif(CtlContext& ctx, Session& session, const IifExportChoices& choices) {
    const QString qbPath = QbPathSetting(session);
    TExpQBForm dialog(InterchangeContextOf(ctx, session), choices.from, choices.to, qbPath);
    if (!dialog.CheckStamp()) return 1;
    dialog.SetEmpLookups(choices.employeeLinks);
    if (!choices.deptId.isEmpty()) dialog.SetDeptLookup(DepartmentLink(session.Data(), choices.deptId));
    // The options are worded as exclusions and the dialog as inclusions, hence the negation:
    // newOnly false gives SetIncAlready(true).
    dialog.SetIncAlready(!choices.newOnly);
    dialog.SetIncZero(!choices.noZero);
    dialog.SetNotBillable(choices.notBillable);
    // Nobody looks at the file here.
    dialog.SetViewAfter(false);
    // Validate must follow the setters above, because it judges the choices they made.
    if (const auto refusal = dialog.Validate()) {
        ctx.interaction->ShowError(*refusal);
        return 1;
    }
    const QString path = choices.out.isEmpty() ? dialog.SaveChoice().defaultPath : choices.out;
    // The save dialog's own question, which takes its default here.
    if (QFileInfo::exists(path) &&
        !ctx.interaction->Question(QStringLiteral("Overwrite ") + path + QStringLiteral(" ?"), false)) {
        return 1;
    }
    const ExportOutcome outcome = dialog.Export(path);
    // This comes before the outcome is tested, so a path changed in the dialog is kept even when
    // the export was not written.
    if (dialog.QBPath() != qbPath) {
        session.Store().Write(SettingsScope::User, QString::fromLatin1(kPathsKey), QStringLiteral("QBPath"),
                              dialog.QBPath());
    }
    if (outcome != ExportOutcome::Written) return 1;
    ctx.out << path << Qt::endl;
    return 0;
}

void AddQuickBooksCommands(std::vector<CtlCommand>& commands) {
    commands.push_back(
        {"import-iif", "import-iif FILE [--yes]",
         "reads a QuickBooks timer list (IIF) into employees, jobs and phases and the company stamp into the "
         "location; prints the counts message, then Change,Table,Link,ID for each counted record; --yes also "
         "imports inactive employees, jobs and phases, without it only new active ones are added (needs "
         "cmImportQuickbooks)",
         ImportIif, "horvikctl --data DIR --user ADMIN import-iif timer.iif --yes", CtlDatabase::Existing});
}

}  // namespace horvik::ctl
