#pragma once

#include "core/DateTime.h"
#include "core/Interaction.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace horvik {

class Folders;
struct DatabaseLocation;

// The data location named on the command line: "demo" (the sample folder) or D with a folder or a
// server name (a value holding an at sign).
struct LocationParameter {
    enum class Kind { Sample, Folder, Server };
    Kind kind = Kind::Sample;
    QString value;
};

// L: log in as this employee at start-up.
struct LoginParameter {
    QString employeeId;
    QString password;
};

// R with kind "datatel": the DataTel export of the 14 days ending on the date, then the program ends.
struct DataTelParameter {
    QString payCycle;
    DateTime startDate;
    DateTime endDate;
    QString file;
};

// What the command line asks of start-up. Parameters later on the line replace earlier ones of the
// same kind.
struct StartupPlan {
    bool rebuild = false;
    bool skipDuplicateCheck = false;
    std::optional<LocationParameter> location;
    bool backup = false;
    std::optional<LoginParameter> login;
    std::optional<DataTelParameter> dataTel;
    std::optional<QString> temporaryFolder;
};

// A run that ends by itself once its action is done (BACKUP, the DataTel export, the repair utility):
// nobody waits at the screen for it.
[[nodiscard]] bool EndsByItself(const StartupPlan& plan);
// The same, read from the parameters without a word about the ones that are wrong.
[[nodiscard]] bool EndsByItself(const QStringList& arguments);

// "--help" or "-h" anywhere on the line: the desktop program prints DesktopUsage() and ends.
[[nodiscard]] bool HasHelpParameter(const QStringList& arguments);
// The desktop program's command line, one parameter a line, for standard output.
[[nodiscard]] QString DesktopUsage();

// "rebuild" anywhere on the line, in any case.
[[nodiscard]] bool HasRebuildParameter(const QStringList& arguments);
// NODUPCHECK as the first parameter, in any case.
[[nodiscard]] bool HasNoDupCheckParameter(const QStringList& arguments);

// Reads the parameters (the program's own name not included) from the first on. Names are compared
// upper-cased, values are kept as typed. An unknown parameter, a parameter short of its values and an
// R date that is not mmddyyyy are each shown as an error and reading goes on with the next parameter.
// Reading stops as soon as isEnding answers true.
[[nodiscard]] StartupPlan ParseCommandLine(const QStringList& arguments, Interaction& interaction,
                                           const std::function<bool()>& isEnding = {});

// The D or demo choice applied to the location read from the settings.
void ApplyLocationParameter(const StartupPlan& plan, const Folders& folders, DatabaseLocation& location);

}  // namespace horvik
