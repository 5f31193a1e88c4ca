#pragma once

#include "store/Record.h"

#include <QString>

#include <optional>
#include <vector>

namespace horvik {

class CurrentUser;
class DataModule;

// Saving the LOGGEDOUT profile keeps what nobody must have: no mail, no password change, only the
// current employee on reports, not the system report 9.
void ApplyProfileSaveRules(Record& profile);

// Why a profile cannot be deleted: it is built in (its ID occurs, ignoring case, within
// "ADMIN,DEFAULT,LOGGEDOUT", so "OUT" is refused too), or an employee's Sec names it. nullopt allows.
[[nodiscard]] std::optional<QString> ProfileDeleteRefusal(DataModule& data, const Record& profile);

// Gives every user report with SPID 0, or with an SPID an earlier report holds, the lowest free number
// from 1 to 50 (as long as one is free) and grants the current user's profile the rights of the new
// numbers, in the table and in memory; every change is logged. Returns the new numbers.
std::vector<int> NumberUserReports(DataModule& data, CurrentUser& user);

}  // namespace horvik
