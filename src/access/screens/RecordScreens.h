#pragma once

#include "store/screens/BrowScr.h"

#include <memory>

namespace horvik {

class AccessControl;
class CurrentLocation;
class CurrentUser;
class DataModule;

// The rights of the person at the workstation as the record screens ask them: the check offers to log
// in, the look-up reads the current profile.
class AccessScreenRights final : public ScreenRights {
public:
    AccessScreenRights(AccessControl& access, const CurrentUser& user) : m_access(access), m_user(user) {}
    bool CheckRight(const QString& name) override;
    bool HasRight(const QString& name) const override;

private:
    AccessControl& m_access;
    const CurrentUser& m_user;
};

struct ScreenTables {
    DataModule& data;
    CurrentLocation& location;
    std::vector<std::pair<QString, QString>> systemReports;  // (description, link)
};

// The record screen of a table (Per, Acct as jobs, Dept, Loc, SP; any other table gets the plain
// screen with its record caption), not opened yet.
[[nodiscard]] std::unique_ptr<TBrowScr> MakeTableScreen(const QString& tableName, ScreenTables tables,
                                                        ScreenContext context);
// The screen a catalogue command opens: fvPER, fvAcct, feAcct, fvSP, fvDept, fvLoc, feLoc (the Current
// location's record alone); opened. Null for another command.
[[nodiscard]] std::unique_ptr<TBrowScr> OpenCommandScreen(const QString& command, ScreenTables tables,
                                                          ScreenContext context);

}  // namespace horvik
