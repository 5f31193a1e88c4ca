#pragma once

#include "access/Passwords.h"
#include "core/DateTime.h"
#include "store/Record.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>

namespace horvik {

class Caches;
class CurrentLocation;
class DataModule;
class Engine;
class Interaction;
class Progress;
class Tdb;

inline constexpr const char* kOtherCopiesOpenText = "Must shut down other copies of Horvik before creating demo data.";
inline constexpr const char* kNotDemoDatabaseText =
    "You are not using the demo database. Close Horvik and launch using the demo shortcut";
inline constexpr const char* kReplaceDemoDataQuestion =
    "Warning!  This will replace all data in the demo database.  Continue? ";
inline constexpr const char* kDemoDataFinishedText = "Finished making demo data.";
inline constexpr const char* kDemoProgressCaption = "Creating Sample Data";
// The employee the build logs in: the administrator, the first employee of the set.
inline constexpr const char* kDemoAdministratorLink = "000000000001";
// Sample data whose earliest time record lies more than this many days before today is rebuilt at start.
inline constexpr int kSampleDataMaxAgeDays = 21;

// What the build needs of the program around it. Start-up and horvikctl fill what they have; a hook
// left empty is skipped, except where its comment names what happens instead.
struct DemoHooks {
    // The scrambling key of location passwords and the password the administrator starts with.
    PasswordSettings passwords;
    // The three pay rates of a time record for the employee.
    std::function<void(Record& times, const Record& employee)> setPayRates;
    // The report period variables sdate and edate.
    std::function<void(DateTime sdate, DateTime edate)> setReportPeriod;
    // The configuration applied to the program; without it, to the database only.
    std::function<void()> applyConfiguration;
    // Logs the employee in; without it only the audit stamps name the employee.
    std::function<void(const QString& link)> logIn;
    // Closes every open screen before the data under them is replaced.
    std::function<void()> closeAllScreens;
    // Whether this program holds the only open connection to the database; without it the engine is asked.
    std::function<bool()> exclusiveTest;
    // The full backup of the data about to be replaced; fails with the reason, and then nothing is built.
    std::function<void(Progress& progress)> backUp;
};

enum class DemoBuild { Built, OtherCopiesOpen, BackupFailed };

// The sample database's fixed small company: three locations, five employees, two departments, four
// jobs with four phases and their estimates, mail, the built-in profiles, two weeks of time records and
// two employees clocked in. Every build replaces every table's contents; all records belong to
// location 0 and receive the links 000000000001 onwards in insertion order, which the records use to
// refer to one another. The time records follow a random rule seeded from "now", so one clock gives one
// data set.
class DemoData {
public:
    // caches: the program's in-memory copies, reloaded where the build needs them.
    DemoData(DataModule& data, CurrentLocation& location, Caches& caches, Interaction& interaction, Progress& progress,
             DemoHooks hooks);

    // Stops before touching anything, with its message, when another copy of the program has the
    // database open or the backup of the data there fails ("Backup error: " + the reason). Audit
    // stamping, copy synchronisation and the change log are off while the tables are filled and
    // restored however the build ends.
    DemoBuild BuildDemoData();

    [[nodiscard]] const DemoHooks& Hooks() const { return m_hooks; }

private:
    void MakeLocations();
    void MakeEmployees();
    void MakeSupportFiles();
    void MakeMail();
    void MakeTimeRecords();
    using TimesInsert = std::function<void(Record& times, const QString& notes)>;
    // An employee's three records of a day: work before lunch, lunch, work after lunch.
    void MakeWorkDay(const Record& employee, const QDate& day, const TimesInsert& insert);
    void SetPayRates(Record& times, const Record& employee);
    void MakeClockedInRows();
    void FinishStart();
    // The employee as the in-memory copy of Per holds it.
    [[nodiscard]] std::optional<Record> Employee(const QString& link);
    [[nodiscard]] bool OnlyCopyOpen();
    // A whole number from 0 to n - 1.
    [[nodiscard]] int R(int n);

    DataModule& m_data;
    CurrentLocation& m_location;
    Caches& m_caches;
    Interaction& m_interaction;
    Progress& m_progress;
    DemoHooks m_hooks;
    std::mt19937_64 m_random;
    DateTime m_now;
};

// The notes of a day's first record: eager before 08:30, late after 09:30, and the widgets line
// appended when production is above 50. minuteOfDay counts from midnight.
[[nodiscard]] QString FirstRecordNotes(int minuteOfDay, int production);
// The notes of a day's last record.
[[nodiscard]] QString LastRecordNotes(int production);

// Whether the earliest time record by In Date lies more than 21 days before the day of now. An empty
// Times table is not old.
[[nodiscard]] bool IsSampleDataOld(Tdb& times, DateTime now);

// At start-up on the sample database: rebuilds old sample data. Returns whether it was rebuilt, in which
// case the administrator is logged in.
bool RefreshOldSampleData(DemoData& demo, Tdb& times, DateTime now, bool sampleDatabase);

// Where the demo data may replace what a database holds: the sample database, or a database that
// holds nothing anybody entered (no time records, clocked-in rows, jobs, departments, estimates, mail or
// reports, no employee but the administrator, one location). Both front ends ask this.
[[nodiscard]] bool IsDemoDataAllowed(DataModule& data);
// Whether the database holds nothing anybody entered, in the sense above: a backup of it saves nothing.
[[nodiscard]] bool HoldsNothingEntered(DataModule& data);

enum class RecreateDemo { NotDemoDatabase, Declined, OtherCopiesOpen, BackupFailed, Built };

// The command "Recreate Demo Data": refused where the demo data is not allowed (IsDemoDataAllowed),
// asked first, then the screens are closed, the data backed up and rebuilt and "Finished making demo
// data." shown.
RecreateDemo RecreateDemoData(DemoData& demo, Interaction& interaction, bool allowed);

// Whether the connection is the only one open on its database. Waits for no lock; lockTimeoutSeconds
// is the request time-out restored afterwards.
[[nodiscard]] bool IsSoleConnection(Engine& engine, int lockTimeoutSeconds);

}  // namespace horvik
