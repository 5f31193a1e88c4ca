/*
 * Replaces the contents of a database with a generated sample set and decides when that may or
 * should happen. BuildDemoData checks that no other connection is open, has a backup made where
 * there is something to keep, then empties and refills the tables in a fixed order, because later
 * records name earlier ones by number and the time records need reloaded caches. One "now" and one
 * random generator seeded from it feed all generated values. FinishStart then brings the running
 * program onto the new data. The free functions at the end guard, refresh or repeat the build and
 * test the database's state.
 */
#include "maintenance/DemoData.h"

#include "access/BuiltInProfiles.h"
#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "core/Link.h"
#include "core/Progress.h"
#include "maintenance/NewDatabase.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/schema/AdminTables.h"
#include "store/schema/IdTable.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/CopySources.h"
#include "timeclock/InTotals.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace horvik {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kDaysOfTimeRecords = 14;
// 14 days times 5 employees times 3 records a day (work, lunch, work) makes 210. It is only the
// length of the progress bar, so it has to follow when one of those factors changes.
constexpr int kTimeRecordCount = 210;
constexpr int kTimeRecordRedraw = 10;
// Minutes since midnight: 510 for 8:30 here and 570 for 9:30 below.
constexpr int kEagerBeforeMinute = 8 * 60 + 30;
constexpr int kLateAfterMinute = 9 * 60 + 30;
constexpr int kWidgetsAbove = 50;
constexpr int kReportPeriodDays = 30;
// In seconds, like LockTimeoutSeconds, which it replaces while no location is chosen.
constexpr int kDefaultLockTimeout = 10;

enum Sex { kUnknownSex = 0, kMale = 1, kFemale = 2 };
enum Marital { kUnknownMarital = 0, kMarried = 1, kSingle = 2 };
enum AcctType { kJob = 0, kPhase = 1 };
enum Priority { kLow = 0, kHigh = 2 };
constexpr int kAnyDay = 0;
constexpr int kSaturday = 7;
constexpr int kBiWeekly = 2;

// The record of a table with the number n in the demo set.
QString DemoLink(int n) { return Link::Make(0, static_cast<std::uint32_t>(n)); }

DateTime TimeOfDay(int hour, int minute) { return DateTime::FromTime(QTime(hour, minute)); }

// The minute must stay below 1440, the end of the day. The latest one MakeWorkDay can draw is 9:59
// + 5:59 + 0:58 + 4:59 = 21:55, so longer shifts there need a look at this limit.
DateTime AtMinute(const QDate& day, int minuteOfDay) {
    return DateTime::FromParts(day.year(), day.month(), day.day(), minuteOfDay / 60, minuteOfDay % 60);
}

// In and out of a time record, the real times equal to them; a new link for the copy of a record.
void SetPeriod(Record& times, const QDate& day, int inMinute, int outMinute) {
    times.Set(Times::Link, QString());
    times.Set(Times::InDate, AtMinute(day, inMinute));
    times.Set(Times::OutDate, AtMinute(day, outMinute));
    times.Set(Times::RealIn, times.Get(Times::InDate));
    times.Set(Times::RealOut, times.Get(Times::OutDate));
}

// The manager is the number of an employee, counted from 1 in kEmployees, while id is the plain
// location number that time records and homeLocation use.
struct DemoLocation {
    int id;
    const char* name;
    const char* addr;
    const char* city;
    const char* state;
    const char* adpCode;
    const char* paychexClient;
    int manager;
    const char* password;
};

// MakeWorkDay draws the location of a time record as 0 to 2, so these ids must stay without gaps
// and the draw must follow when a row is added.
constexpr DemoLocation kLocations[] = {
    {0, "Central Office", "222 Office Road", "New York", "NY", "NY", "000", 1, "CENTRAL"},
    {1, "11th Street Store", "555 Industrial Rd.", "Houston", "TX", "TX", "111", 2, "STORE11"},
    {2, "71st Street Store", "123 Silicon Dr.", "San Jose", "CA", "CA", "222", 3, "STORE71"},
};

// The fields sec, dept, job and phase are record numbers that MakeEmployees turns into links;
// homeLocation is stored as it is.
struct DemoEmployee {
    const char* id;
    const char* name;
    int sec;
    int dept;
    int job;
    int phase;
    int sex;
    int marital;
    int homeLocation;
    double hourlyRate;
    const char* cellular;
    const char* payrollId;
    int teleId;
    int telePin;
};

// The order counts: the row at position n is addressed elsewhere as DemoLink(n), with the
// administrator first. Managers, mail and the clocked-in rows rely on that, so a new row belongs
// at the end.
constexpr DemoEmployee kEmployees[] = {
    {"ADMIN", "Administrator", 1, 1, 1, 5, kUnknownSex, kUnknownMarital, 0, 10.56, "(918)555-1234", "001", 1001, 1234},
    {"JOHN", "John Baker", 1, 1, 2, 6, kMale, kSingle, 1, 15.00, "(918)555-1111", "002", 1002, 2345},
    {"MARY", "Mary Lindqvist", 3, 2, 3, 7, kFemale, kMarried, 2, 12.50, "(918)555-2222", "003", 1003, 3456},
    {"SUSAN", "Susan Ortega", 3, 2, 4, 7, kFemale, kMarried, 0, 20.25, "(918)555-3333", "004", 1004, 4567},
    {"DAVID", "David Okafor", 3, 2, 1, 5, kMale, kMarried, 0, 25.25, "(918)555-4444", "005", 1005, 5678},
};
constexpr int kEmployeeCount = static_cast<int>(std::size(kEmployees));

struct DemoAccount {
    int type;
    const char* id;
    const char* description;  // null: the ID followed by " Job"
    const char* code;
    int teleId;
    double hoursQuoted;
    bool nonQuoted;
    bool nonproductive;
    int position;
};

// Jobs take the numbers 1 to 4 and phases 5 to 8, by position. The random draws in MakeWorkDay,
// the estimates, the employees' defaults and the clocked-in rows use these numbers, so inserting a
// row in the middle would shift what they point to.
constexpr DemoAccount kAccounts[] = {
    {kJob, "Adams", nullptr, "111", 111, 8.2, false, false, 0},
    {kJob, "Rogers", nullptr, "222", 222, 0, true, false, 0},
    {kJob, "Peters", nullptr, "333", 333, 5, true, false, 0},
    {kJob, "Jones", nullptr, "444", 444, 0, true, false, 0},
    {kPhase, "Research", "Research Phase", "555", 555, 0, true, false, 1},
    {kPhase, "Development", "Development Phase", "556", 556, 0, true, false, 5},
    {kPhase, "Admin", "Administration Phase", "557", 557, 0, true, true, 2},
    {kPhase, "Cleanup", "Cleanup Phase", "558", 558, 0, true, true, 3},
};

// Both job and phase are positions in kAccounts, counted from 1.
struct DemoEstimate {
    int job;
    int phase;
    double hours;
    int position;
};

constexpr DemoEstimate kEstimates[] = {{1, 5, 1.0, 1}, {1, 6, 2.2, 2}, {1, 7, 5.0, 3}, {3, 7, 5.0, 1}};

// Employee, Job account and Phase account of the clocked-in rows.
constexpr int kClockedIn[][3] = {{4, 2, 6}, {2, 3, 5}};

// Bulk work writes neither stamps nor log entries and leaves the in-memory copies to the next reload;
// the switches return to what they were however the work ends.
class BulkSwitches {
public:
    // The old values are read in the initialiser list, before the body turns the switches off.
    explicit BulkSwitches(Database& db)
        : m_db(db), m_stamping(db.auditStamping), m_copySync(db.copySync), m_changeLog(db.changeLog) {
        db.auditStamping = false;
        db.copySync = false;
        db.changeLog = false;
    }
    // Puts back the saved values even where the work changed a switch in between, as BuildDemoData
    // does with copySync.
    ~BulkSwitches() {
        m_db.auditStamping = m_stamping;
        m_db.copySync = m_copySync;
        m_db.changeLog = m_changeLog;
    }
    BulkSwitches(const BulkSwitches&) = delete;
    BulkSwitches& operator=(const BulkSwitches&) = delete;

private:
    Database& m_db;
    bool m_stamping;
    bool m_copySync;
    bool m_changeLog;
};

// One text of the progress window with its own bar; closed on every exit path.
class ProgressPhase {
public:
    // The text is kept because each step has to hand it to the progress window again.
    ProgressPhase(Progress& progress, const char* text, int steps)
        : m_progress(progress), m_text(QString::fromLatin1(text)) {
        m_progress.Show(QString::fromLatin1(kDemoProgressCaption), m_text, steps);
    }
    ~ProgressPhase() { m_progress.End(); }
    ProgressPhase(const ProgressPhase&) = delete;
    ProgressPhase& operator=(const ProgressPhase&) = delete;

    // StepTo leaves m_position alone, so a phase should use either StepTo with its own count or
    // Step, not a mixture.
    void StepTo(int position) { m_progress.Step(position, m_text); }
    void Step() { StepTo(++m_position); }

private:
    Progress& m_progress;
    QString m_text;
    int m_position = 0;
};

// Deletes every record through the write path, unlogged, in one transaction.
void EmptyTable(Tdb& table) {
    Transaction tx(table.Db());
    for (const Record& r : table.Select(Query())) {
        // DeleteLogged is handed no record, so the one to delete has to be made current first.
        table.SetCurrent(r);
        table.DeleteLogged(nullptr, false);
    }
    tx.Commit();
}

}  // namespace

// Both limits are exclusive: 8:30 and 9:30 sharp give no remark, and neither do 50 widgets.
// Clocking in at 7:45 with 72 widgets gives the eager sentence, a line break and the widget
// sentence; at 9:00 with 72 the text starts with the line break, as nothing precedes it.
QString FirstRecordNotes(int minuteOfDay, int production) {
    QString notes;
    if (minuteOfDay < kEagerBeforeMinute) {
        notes = QStringLiteral("I can't wait to start working!");
    } else if (minuteOfDay > kLateAfterMinute) {
        notes = QStringLiteral("Sorry I'm late.  My dog ate my car keys.");
    }
    if (production > kWidgetsAbove) {
        notes += kCrLf + QStringLiteral("Wow, I made ") + QString::number(production) +
                 QStringLiteral(" widgets this shift!");
    }
    return notes;
}

// The record after lunch gets no remark about being early or late, only about more than 50
// widgets.
QString LastRecordNotes(int production) {
    if (production <= kWidgetsAbove) return QString();
    return QStringLiteral("I made ") + QString::number(production) + QStringLiteral(" widgets this shift!");
}

DemoData::DemoData(DataModule& data, CurrentLocation& location, Caches& caches, Interaction& interaction,
                   Progress& progress, DemoHooks hooks)
    : m_data(data),
      m_location(location),
      m_caches(caches),
      m_interaction(interaction),
      m_progress(progress),
      m_hooks(std::move(hooks)) {}

// Looks in the cache, not in the table, so employees written while copySync is off are found only
// after ReloadCaches. The result is a copy and does not depend on the cache's pointer afterwards.
std::optional<Record> DemoData::Employee(const QString& link) {
    const Record* r = m_caches.PerMem().FindByKey(link);
    return r != nullptr ? std::optional<Record>(*r) : std::nullopt;
}

// Gives 0 to n - 1; n must be above zero, as it is the divisor. Each call moves the generator on,
// so an added, dropped or reordered call changes all values drawn after it.
int DemoData::R(int n) { return static_cast<int>(m_random() % static_cast<std::uint64_t>(n)); }

bool DemoData::OnlyCopyOpen() {
    // The hook, where set, replaces the whole test, including the look at the engine.
    if (m_hooks.exclusiveTest) return m_hooks.exclusiveTest();
    // A location not chosen yet has no time-out of its own: the engine's default stands.
    const int lockTimeout =
        m_location.Configuration().IsBound() ? m_location.LockTimeoutSeconds() : kDefaultLockTimeout;
    return IsSoleConnection(m_data.Db().Db(), lockTimeout);
}

// The two refusals return before anything is deleted, and they have already shown their message.
// Location 0 is the context for the whole build; a refusal puts the previous one back, while a
// finished build leaves the choice to FinishStart.
DemoBuild DemoData::BuildDemoData() {
    Database& db = m_data.Db();
    {
        BulkSwitches switches(db);
        const std::uint16_t previousLocation = db.Context().location;
        db.Context().location = 0;
        // The engine opens tables by statement, not by file: the exclusive open of Loc becomes the
        // question whether any other connection is open on the database.
        if (!OnlyCopyOpen()) {
            db.Context().location = previousLocation;
            m_interaction.ShowError(QString::fromLatin1(kOtherCopiesOpenText));
            return DemoBuild::OtherCopiesOpen;
        }
        // The first build on a new sample database has nothing to keep.
        if (m_hooks.backUp && !HoldsNothingEntered(m_data)) {
            try {
                m_hooks.backUp(m_progress);
            } catch (const HorvikError& e) {
                db.Context().location = previousLocation;
                m_interaction.ShowError(QStringLiteral("Backup error: ") + e.TextWithCode());
                return DemoBuild::BackupFailed;
            }
        }
        // Read once, after the backup, and used for the seed, the days of the time records and the
        // clock-in times, so that these agree however long the build takes.
        m_now = db.CurrentTime();
        // Seeded once, before the first random number (the mail), so that one "now" gives one data set.
        m_random.seed(
            static_cast<std::uint64_t>(std::llround(m_now.Days() * static_cast<double>(DateTime::kMsPerDay))));

        // The locations go first because MakeLocations also resets the counters that give the
        // records their numbers. The support files follow the employees, since the welcome mails
        // in them need the employees' names.
        MakeLocations();
        MakeEmployees();
        MakeSupportFiles();
        // The built-in profiles are made anew here; the employees written above already refer to
        // them by number, 1 and 3.
        EmptyTable(m_data.Sp());
        (void)EnsureBuiltInProfiles(m_data.Sp());
        for (Tdb* table : {&m_data.In(), &m_data.Times(), &m_data.Sent(), &m_data.User()}) EmptyTable(*table);

        const DateTime today = m_now.DatePart();
        if (m_hooks.setReportPeriod) m_hooks.setReportPeriod(today.AddDays(-kReportPeriodDays), today);
        // With copySync off the caches still hold the old data. MakeTimeRecords reads the
        // employees and MakeClockedInRows the phase estimates from them, so the reload must come
        // before both.
        m_caches.ReloadCaches();

        // Time records and clocked-in rows are committed together, so the one set is not stored
        // without the other.
        Transaction tx(db);
        MakeTimeRecords();
        // Switched on again just for the clocked-in rows, so that their inserts reach the
        // in-memory copies.
        db.copySync = true;
        MakeClockedInRows();
        tx.Commit();
        // Emptied last, so that entries the earlier steps may have written disappear as well.
        EmptyTable(m_data.Log());
    }
    // Called after the block has closed, so the configuration and log-in run with the switches as
    // they were before the build.
    FinishStart();
    return DemoBuild::Built;
}

void DemoData::MakeLocations() {
    ProgressPhase phase(m_progress, "Location Records", static_cast<int>(std::size(kLocations)));
    // Has to come before the first demo insert, because DemoLink names records by the number they
    // are going to get.
    schema::RebuildIdCounters(m_data.Db(), true);
    Tdb& loc = m_data.Loc();
    EmptyTable(loc);
    for (const DemoLocation& d : kLocations) {
        Record r;
        m_location.FillNewDefaults(r);
        r.Set(Loc::ID, d.id);
        // Only location 0 is marked as current, which leaves exactly one.
        r.Set(Loc::Current, d.id == 0);
        r.Set(Loc::Name, d.name);
        r.Set(Loc::Addr, d.addr);
        r.Set(Loc::City, d.city);
        r.Set(Loc::State, d.state);
        r.Set(Loc::ADPCode, d.adpCode);
        r.Set(Loc::PayChexClientID, d.paychexClient);
        r.Set(Loc::Manager, DemoLink(d.manager));
        const QString password = QString::fromLatin1(d.password);
        r.Set(Loc::Password, ScramblePassword(password, m_hooks.passwords.scrambleKey));
        for (int field : {Loc::BoClkInJob, Loc::BoClkInPhase, Loc::BoClkOutProd, Loc::WizardDone}) r.Set(field, true);
        loc.InsertImage(r);
        phase.Step();
    }
}

void DemoData::MakeEmployees() {
    // One step per employee; the loop index is also what tells the administrator, row 0, from the
    // others when the password is chosen.
    ProgressPhase phase(m_progress, "Employee Records", kEmployeeCount);
    Tdb& per = m_data.Per();
    EmptyTable(per);
    for (int i = 0; i < kEmployeeCount; ++i) {
        const DemoEmployee& d = kEmployees[i];
        Record r = per.NewImage();
        const QString id = QString::fromLatin1(d.id);
        r.Set(Per::ID, id);
        r.Set(Per::Name, d.name);
        r.Set(Per::Active, true);
        r.Set(Per::Sec, DemoLink(d.sec));
        r.Set(Per::Dept, DemoLink(d.dept));
        r.Set(Per::DefaultJob, DemoLink(d.job));
        r.Set(Per::DefaultPhase, DemoLink(d.phase));
        r.Set(Per::Sex, d.sex);
        r.Set(Per::Marital, d.marital);
        r.Set(Per::HomeLocation, d.homeLocation);
        r.Set(Per::HourlyRate, Money::FromDouble(d.hourlyRate));
        r.Set(Per::CellularPhone, d.cellular);
        // One payroll ID serves all three fields.
        for (int field : {Per::ADPID, Per::PayChexID, Per::SharpID}) r.Set(field, d.payrollId);
        r.Set(Per::TeleID, d.teleId);
        r.Set(Per::TelePIN, d.telePin);
        // Demo users are told that the passwords are the IDs; the administrator starts as any new one does.
        r.Set(Per::Password, HashPassword(i == 0 ? m_hooks.passwords.initialAdminPassword : id));
        r.Set(Per::OvertimeTH, 40.0);
        r.Set(Per::DoubleTimeTH, 60.0);
        r.Set(Per::HoursToWork, 8.0);
        r.Set(Per::PayPeriod, kBiWeekly);
        r.Set(Per::OTRate, Money::FromDouble(1.5));
        r.Set(Per::MultiplyOT, true);
        r.Set(Per::DTRate, Money::FromDouble(2.0));
        r.Set(Per::MultiplyDT, true);
        r.Set(Per::RecordBreaks, true);
        r.Set(Per::ClockInBy, TimeOfDay(9, 0));
        r.Set(Per::ClockOutBy, TimeOfDay(18, 0));
        r.Set(Per::VacInterval, 40.0);
        r.Set(Per::VactoAccrue, 1.6);
        r.Set(Per::SickInterval, 40.0);
        r.Set(Per::SicktoAccrue, 0.8);
        per.InsertImage(r);
        phase.Step();
    }
}

void DemoData::MakeSupportFiles() {
    // The bar counts 2 departments and 8 accounts, 10 steps in all; estimates and mail take none.
    ProgressPhase phase(m_progress, "Support Files", 2 + static_cast<int>(std::size(kAccounts)));
    Tdb& dept = m_data.Dept();
    EmptyTable(dept);
    // Legal becomes number 1 and Sales number 2, the numbers the dept column of kEmployees uses.
    for (const auto& [id, manager] : {std::pair{"Legal", 1}, std::pair{"Sales", 3}}) {
        Record r = dept.NewImage();
        r.Set(Dept::ID, id);
        r.Set(Dept::Manager, DemoLink(manager));
        r.Set(Dept::SD1StartDay, kSaturday);
        r.Set(Dept::SD1StartTime, TimeOfDay(15, 0));
        r.Set(Dept::SD1EndTime, TimeOfDay(19, 0));
        r.Set(Dept::SD1Rate, Money::FromDouble(10.0));
        r.Set(Dept::SD2StartDay, kAnyDay);
        // This span runs over midnight, from 20:00 to 4:00, so its end is an earlier time of day
        // than its start.
        r.Set(Dept::SD2StartTime, TimeOfDay(20, 0));
        r.Set(Dept::SD2EndTime, TimeOfDay(4, 0));
        r.Set(Dept::SD2Rate, Money::FromDouble(5.0));
        dept.InsertImage(r);
        phase.Step();
    }

    Tdb& acct = m_data.Acct();
    EmptyTable(acct);
    for (const DemoAccount& d : kAccounts) {
        Record r = acct.NewImage();
        const QString id = QString::fromLatin1(d.id);
        r.Set(Acct::AcctType, d.type);
        r.Set(Acct::Active, true);
        r.Set(Acct::ID, id);
        // A null description falls back to the ID, so Adams gets "Adams Job".
        r.Set(Acct::Description,
              d.description != nullptr ? QString::fromLatin1(d.description) : id + QStringLiteral(" Job"));
        r.Set(Acct::ADPDescr, d.code);
        r.Set(Acct::PaychexJobID, d.code);
        r.Set(Acct::TeleID, d.teleId);
        r.Set(Acct::HoursQuoted, d.hoursQuoted);
        r.Set(Acct::NonQuoted, d.nonQuoted);
        r.Set(Acct::Nonproductive, d.nonproductive);
        r.Set(Acct::Position, d.position);
        acct.InsertImage(r);
        phase.Step();
    }

    Tdb& est = m_data.Est();
    EmptyTable(est);
    for (const DemoEstimate& d : kEstimates) {
        Record r = est.NewImage();
        r.Set(Est::Job, DemoLink(d.job));
        r.Set(Est::Phase, DemoLink(d.phase));
        r.Set(Est::Hours, d.hours);
        r.Set(Est::Position, d.position);
        r.Set(Est::Enabled, true);
        est.InsertImage(r);
    }
    MakeMail();
}

// Writes 8 mails: a welcome from the administrator to each of employees 2 to 5, then a request
// from each of them back to the administrator.
void DemoData::MakeMail() {
    Tdb& mail = m_data.Mail();
    EmptyTable(mail);
    const QString administrator = DemoLink(1);
    auto insert = [&mail](const QString& from, const QString& to, int priority, const QString& subject,
                          const QString& text) {
        Record r = mail.NewImage();
        r.Set(Mail::From, from);
        r.Set(Mail::To, to);
        r.Set(Mail::Priority, priority);
        r.Set(Mail::Subject, subject);
        r.Set(Mail::Private, true);
        // The message text is passed beside the record, under the name of its field; the notes of
        // the time records are handed over in the same way.
        mail.InsertImage(r, {{QStringLiteral("Msg"), text}});
    };
    for (int e = 2; e <= kEmployeeCount; ++e) {
        // Read from the table itself, because the caches are reloaded only after the support files
        // are written. An employee who is not found gets a welcome without a name.
        std::optional<Record> recipient = m_data.Per().First(Query().Equals(Per::Link, DemoLink(e)));
        const QString name = recipient ? recipient->Text(Per::Name) : QString();
        insert(administrator, DemoLink(e), kLow, QStringLiteral("Welcome to Horvik !!"),
               kCrLf + kCrLf + QStringLiteral("Welcome to Horvik email ") + name + QStringLiteral(".") + kCrLf);
    }
    for (int e = 2; e <= kEmployeeCount; ++e) {
        // Between 200 and 1199. These four draws are the first of the build, so a change in the
        // number of requests also changes every time record.
        const int amount = 200 + R(1000);
        insert(DemoLink(e), administrator, kHigh, QStringLiteral("Paycheck advance"),
               kCrLf + QStringLiteral("Dear boss,") + kCrLf +
                   QStringLiteral("Since I'm such a good employee can you advance me $") + QString::number(amount) +
                   QStringLiteral(" ??"));
    }
}

// Employees are fetched once, before the loops; one missing from the cache is skipped, and the set
// then has fewer than 210 records.
void DemoData::MakeTimeRecords() {
    ProgressPhase phase(m_progress, "Time Records", kTimeRecordCount);
    std::vector<Record> employees;
    for (int e = 1; e <= kEmployeeCount; ++e) {
        if (std::optional<Record> r = Employee(DemoLink(e))) employees.push_back(*r);
    }
    int made = 0;
    // Holds references to this method's phase and counter, so it must not outlive the call. The
    // bar is redrawn at every tenth record only.
    const TimesInsert insert = [this, &phase, &made](Record& r, const QString& notes) {
        m_data.Times().InsertImage(r, {{QStringLiteral("Notes"), notes}});
        if (++made % kTimeRecordRedraw == 0) phase.StepTo(made);
    };
    // From 14 days ago up to yesterday, oldest day first. Today is left out; it belongs to the
    // clocked-in rows.
    for (int back = kDaysOfTimeRecords; back >= 1; --back) {
        const QDate day = m_now.Date().addDays(-back);
        for (const Record& employee : employees) MakeWorkDay(employee, day, insert);
    }
}

// Makes three adjoining records from 14 draws: work, lunch, work. For example, in at 8:20 (500), 4
// hours and 15 minutes later out at 12:35 (755), a lunch of 29 + 11 = 40 minutes to 13:15 (795),
// then 3 hours and 20 minutes to 16:35 (995).
void DemoData::MakeWorkDay(const Record& employee, const QDate& day, const TimesInsert& insert) {
    // One draw a statement: the order of the draws is part of the data set.
    Record first = m_data.Times().NewImage();
    first.Set(Times::Location, R(3));
    // The start falls between 7:00 and 9:59, on both sides of the limits in FirstRecordNotes, so
    // all its variants can occur.
    int inMinute = (7 + R(3)) * 60;
    inMinute += R(60);
    int outMinute = inMinute + (3 + R(3)) * 60;
    outMinute += R(60);
    SetPeriod(first, day, inMinute, outMinute);
    first.Set(Times::Job, DemoLink(1 + R(4)));
    first.Set(Times::Phase, DemoLink(5 + R(4)));
    first.Set(Times::Emp, employee.Text(Per::Link));
    first.Set(Times::Dept, employee.Text(Per::Dept));
    const int production = R(100);
    first.Set(Times::Production, production);
    first.Set(Times::OutWS, m_data.Db().Context().workstation);
    first.Set(Times::TimeHT, static_cast<int>(HoursType::Regular));
    SetPayRates(first, employee);
    // Copied before the insert, which takes the record by reference, so nothing the insert may
    // write into it is carried over. Employee, department, location and workstation pass on to
    // lunch and from there to the last record.
    Record lunch = first;
    insert(first, FirstRecordNotes(inMinute, production));

    lunch.Set(Times::TimeHT, static_cast<int>(HoursType::Lunch));
    const int lunchEnd = outMinute + 29 + R(30);
    SetPeriod(lunch, day, outMinute, lunchEnd);
    // Lunch carries neither pay rates nor production; the copied values of the work record have to
    // be cleared.
    for (int field : {Times::PayRate, Times::OTRate, Times::DTRate}) lunch.Set(field, Money());
    lunch.Set(Times::Production, 0);
    Record last = lunch;
    insert(lunch, QString());

    // The copy comes from the lunch record, so hours type, production and pay rates must all be
    // set again for work.
    last.Set(Times::TimeHT, static_cast<int>(HoursType::Regular));
    int lastOut = lunchEnd + (2 + R(3)) * 60;
    lastOut += R(60);
    SetPeriod(last, day, lunchEnd, lastOut);
    last.Set(Times::Job, DemoLink(1 + R(4)));
    // Only phases 5 and 6 here, while the first record draws from 5 to 8.
    last.Set(Times::Phase, DemoLink(5 + R(2)));
    const int lastProduction = R(100);
    last.Set(Times::Production, lastProduction);
    SetPayRates(last, employee);
    insert(last, LastRecordNotes(lastProduction));
}

// Without the hook the rates stay as they are, which for the record after lunch means the zeros
// copied from lunch.
void DemoData::SetPayRates(Record& times, const Record& employee) {
    if (m_hooks.setPayRates) m_hooks.setPayRates(times, employee);
}

// Needs the time records in place, as the totals are built over the Times table, and the reloaded
// caches for the phase estimates. The first row is employee 4, Susan Ortega, on job 2, Rogers, and
// phase 6, Development.
void DemoData::MakeClockedInRows() {
    Tdb& in = m_data.In();
    const InTotals totals(m_data.Times(), m_location.Configuration(), CopyPhaseEstimates(m_caches));
    for (const auto& [employee, job, phase] : kClockedIn) {
        std::optional<Record> person = Employee(DemoLink(employee));
        Record r = in.NewImage();
        r.Set(In::InDate, m_now);
        r.Set(In::InHT, static_cast<int>(HoursType::Regular));
        r.Set(In::Location, 0);
        r.Set(In::Emp, DemoLink(employee));
        r.Set(In::Job, DemoLink(job));
        r.Set(In::Phase, DemoLink(phase));
        r.Set(In::Dept, person ? person->Text(Per::Dept) : QString());
        // The totals go into the record before it is inserted, so the row is stored complete.
        totals.RefreshInTotals(DemoLink(employee), r);
        in.InsertImage(r);
    }
}

// The order matters: the location is chosen first because its configuration is applied next, and
// the caches are reloaded before the log-in so that it meets the new records. Without a log-in
// hook only the user link in the context is set.
void DemoData::FinishStart() {
    m_location.Choose();
    if (m_hooks.applyConfiguration) {
        m_hooks.applyConfiguration();
    } else {
        m_location.Apply();
    }
    schema::RebuildIdCounters(m_data.Db(), false);
    m_caches.ReloadCaches();
    const QString administrator = QString::fromLatin1(kDemoAdministratorLink);
    if (m_hooks.logIn) {
        m_hooks.logIn(administrator);
    } else {
        m_data.Db().Context().userLink = administrator;
    }
}

// Judged by the oldest clock-in, in calendar days. A fresh set already starts 14 days back, so
// kSampleDataMaxAgeDays must not be below 14, or every check would ask for a rebuild. An empty
// table does not count as old.
bool IsSampleDataOld(Tdb& times, DateTime now) {
    std::optional<Record> first = times.First(Query().OrderBy(Times::InDate));
    if (!first) return false;
    return first->Date(Times::InDate).Date().daysTo(now.Date()) > kSampleDataMaxAgeDays;
}

// True only when the data was really rebuilt; a refusal or a failed backup gives false, the same
// as data that is still fresh.
bool RefreshOldSampleData(DemoData& demo, Tdb& times, DateTime now, bool sampleDatabase) {
    if (!sampleDatabase || !IsSampleDataOld(times, now)) return false;
    return demo.BuildDemoData() == DemoBuild::Built;
}

// Either the database is a sample one, or there is nothing entered that the build would replace.
bool IsDemoDataAllowed(DataModule& data) {
    return IsSampleDatabase(data.Db().Db()) || HoldsNothingEntered(data);
}

bool HoldsNothingEntered(DataModule& data) {
    // Asked at every log-in: a look at the first records only, never a count of the time records.
    for (Tdb* entered : {&data.Times(), &data.In(), &data.Acct(), &data.Dept(), &data.Est(), &data.Mail(), &data.Sent(),
                         &data.User()}) {
        if (entered->First(Query())) return false;
    }
    // One employee and one location may exist without counting as entered. Fetching two records is
    // enough to tell one from several.
    return data.Per().Select(Query().Limit(2)).size() <= 1 && data.Loc().Select(Query().Limit(2)).size() <= 1;
}

// The check, the question and the closing of the screens come in this order, so a refusal or a
// "no" leaves the user's screens open. BuildDemoData has shown its own errors, so those outcomes
// are only passed on and the closing message appears after a finished build alone.
RecreateDemo RecreateDemoData(DemoData& demo, Interaction& interaction, bool allowed) {
    if (!allowed) {
        interaction.ShowInformation(QString::fromLatin1(kNotDemoDatabaseText));
        return RecreateDemo::NotDemoDatabase;
    }
    if (!interaction.Question(QString::fromLatin1(kReplaceDemoDataQuestion), false)) return RecreateDemo::Declined;
    if (demo.Hooks().closeAllScreens) demo.Hooks().closeAllScreens();
    switch (demo.BuildDemoData()) {
        case DemoBuild::OtherCopiesOpen:
            return RecreateDemo::OtherCopiesOpen;
        case DemoBuild::BackupFailed:
            return RecreateDemo::BackupFailed;
        case DemoBuild::Built:
            break;
    }
    interaction.ShowInformation(QString::fromLatin1(kDemoDataFinishedText));
    return RecreateDemo::Built;
}

bool IsSoleConnection(Engine& engine, int lockTimeoutSeconds) {
    // Counts the other sessions on the same database, leaving out the one that asks; a query
    // without a row counts as not alone.
    if (engine.EngineName() == QStringLiteral("postgresql")) {
        std::unique_ptr<Statement> s = engine.Prepare(QStringLiteral(
            "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()"));
        return s->Step() && s->Int64(0) == 0;
    }
    // For an engine that is neither of the two no test is made, and the answer is true.
    if (engine.EngineName() != QStringLiteral("sqlite")) return true;
    // Leaving the shared-memory journal needs the only connection to the file; the mode is put back.
    engine.SetLockTimeout(0);
    bool sole = true;
    try {
        // Must run outside a transaction, because SQLite does not leave WAL mode inside one. The
        // time-out of 0 set above makes a second connection show as an immediate error instead of
        // a wait.
        engine.Execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (const HorvikError&) {
        sole = false;
    }
    // Runs after success and failure alike, so that the file does not stay in DELETE mode; only
    // then does the lock time-out get the caller's value.
    engine.Execute(QStringLiteral("PRAGMA journal_mode=WAL"));
    engine.SetLockTimeout(lockTimeoutSeconds);
    return sole;
}

}  // namespace horvik
