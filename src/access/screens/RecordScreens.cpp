/*
 * Chooses the record screen for a table name or a catalogue command and hands it the data, rights
 * context and location it needs. OpenCommandScreen maps a command to a screen, partly through
 * MakeTableScreen, and then opens it, while MakeTableScreen leaves opening to its caller. Names
 * are compared without regard to case. The caller owns the screen, which keeps references to the
 * shared data and so must not outlive it.
 */
#include "access/screens/RecordScreens.h"

#include "access/AccessControl.h"
#include "access/CurrentUser.h"
#include "access/screens/EmpScr.h"
#include "access/screens/SecScr.h"
#include "store/DataModule.h"
#include "store/screens/TableScreens.h"

namespace horvik {

// May lead to a log-in, so it suits an action the user has just asked for; HasRight is a plain
// look-up that can be repeated while drawing.
bool AccessScreenRights::CheckRight(const QString& name) { return m_access.CheckRight(name); }

bool AccessScreenRights::HasRight(const QString& name) const { return m_user.IsGranted(name); }

namespace {

bool Is(const QString& a, const char* b) { return a.compare(QString::fromLatin1(b), Qt::CaseInsensitive) == 0; }

}  // namespace

std::unique_ptr<TBrowScr> MakeTableScreen(const QString& tableName, ScreenTables tables, ScreenContext context) {
    DataModule& data = tables.data;
    if (Is(tableName, "Per")) return std::make_unique<TEmpScr>(data, std::move(context), tables.location);
    // The table name alone means jobs; the phase form of the same table is reached through the
    // feAcct command.
    if (Is(tableName, "Acct"))
        return std::make_unique<TAcctScr>(data.Acct(), data.Est(), std::move(context), TAcctScr::Type::Job);
    if (Is(tableName, "Loc")) return std::make_unique<TLocForm>(data.Loc(), std::move(context), tables.location);
    if (Is(tableName, "SP"))
        return std::make_unique<TSecScr>(data, std::move(context), std::move(tables.systemReports));
    if (Is(tableName, "Dept"))
        return std::make_unique<TBrowScr>(data.Dept(), std::move(context), QStringLiteral("Departments"));
    Tdb* table = data.Db().FindTable(tableName);
    // An unknown table name gives null, which callers must check.
    if (table == nullptr) return nullptr;
    return std::make_unique<TBrowScr>(*table, std::move(context), table->recordCaption);
}

std::unique_ptr<TBrowScr> OpenCommandScreen(const QString& command, ScreenTables tables, ScreenContext context) {
    DataModule& data = tables.data;
    std::unique_ptr<TBrowScr> screen;
    if (Is(command, "fvPER")) {
        screen = MakeTableScreen(QStringLiteral("Per"), std::move(tables), std::move(context));
    } else if (Is(command, "fvAcct") || Is(command, "feAcct")) {
        // Both commands edit the Acct table: fvAcct shows it as jobs, feAcct as phases.
        const auto type = Is(command, "fvAcct") ? TAcctScr::Type::Job : TAcctScr::Type::Phase;
        screen = std::make_unique<TAcctScr>(data.Acct(), data.Est(), std::move(context), type);
    } else if (Is(command, "fvSP")) {
        screen = MakeTableScreen(QStringLiteral("SP"), std::move(tables), std::move(context));
    } else if (Is(command, "fvDept")) {
        screen = MakeTableScreen(QStringLiteral("Dept"), std::move(tables), std::move(context));
    } else if (Is(command, "fvLoc") || Is(command, "feLoc")) {
        auto loc = std::make_unique<TLocForm>(data.Loc(), std::move(context), tables.location);
        if (Is(command, "feLoc")) {
            (void)loc->OpenCurrent();
            // Returns early because OpenBrowsing below would open the list instead of the Current
            // location's single record.
            return loc;
        }
        screen = std::move(loc);
    }
    // An unknown command matches no branch and leaves screen null, which is returned as it is.
    if (screen) screen->OpenBrowsing();
    return screen;
}

}  // namespace horvik
