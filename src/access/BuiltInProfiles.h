#pragma once

#include "store/Record.h"

#include <QString>
#include <QStringList>

namespace horvik {

class Tdb;

enum class BuiltInProfile { Admin, Manager, Default, LoggedOut };

inline constexpr const char* kAdminProfileId = "ADMIN";
inline constexpr const char* kManagerProfileId = "MANAGER";
inline constexpr const char* kDefaultProfileId = "DEFAULT";
inline constexpr const char* kLoggedOutProfileId = "LOGGEDOUT";

[[nodiscard]] QString BuiltInProfileId(BuiltInProfile profile);
[[nodiscard]] QString BuiltInProfileDescription(BuiltInProfile profile);

// The links of the built-in profiles once they are known (empty when a profile is missing).
struct BuiltInProfiles {
    QString admin;
    QString manager;
    QString defaultProfile;
    QString loggedOut;
};

// The rights a built-in profile holds, by the profile's definition: ADMIN every Boolean right but seven,
// the others their fixed lists. Names the definition lacks are left out.
[[nodiscard]] QStringList BuiltInRights(const TableDef& sp, BuiltInProfile profile);
// Gives the image the profile's ID, description and exactly its rights; every other right false.
void FillBuiltInProfile(Record& image, BuiltInProfile profile);

// At start-up: ADMIN is rebuilt (written, and logged, only when it differs from the stored record);
// MANAGER, DEFAULT and LOGGEDOUT are made when missing. Returns the links of all four.
BuiltInProfiles EnsureBuiltInProfiles(Tdb& sp);
// The profile with that ID, made with its built-in rights when it is missing.
Record EnsureBuiltInProfile(Tdb& sp, BuiltInProfile profile);
// The links of the built-in profiles as they stand, without writing anything.
[[nodiscard]] BuiltInProfiles FindBuiltInProfiles(Tdb& sp);

}  // namespace horvik
