/*
 * Brings stored rows up to date after a table definition changed, one function per table. Both
 * judge how the table stood before, return without touching a row when that state needs nothing,
 * and otherwise rewrite rows through PostDirect inside a transaction. The time record pass reads
 * the previous definition and looks departments up in "Per"; the SP pass goes by the stamp text it
 * is given.
 */
#include "store/schema/RestructureHandlers.h"

#include "core/Link.h"
#include "store/Database.h"
#include "store/Tdb.h"
#include "store/schema/AdminTables.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

namespace horvik::schema {

namespace {

constexpr int kCommitEvery = 5000;

void SetRight(Record& profile, const char* right, bool value) { profile.Set(QString::fromLatin1(right), Value(value)); }

}  // namespace

void RestructureTimes(Tdb& times, const QString&) {
    const std::optional<TableDef>& previous = times.PreviousDefinition();
    if (!previous || previous->HasField(QStringLiteral("dept"))) return;
    Database& db = times.Db();
    Tdb* per = db.FindTable(QStringLiteral("Per"));
    if (per == nullptr || !per->IsOpen()) return;

    const std::int64_t total = times.RecordCount();
    Progress& progress = db.TheProgress();
    progress.Show(QStringLiteral("Updating time records"), QString(), static_cast<int>(total));
    // The rows are collected before the first write, because the loop fills the very field this
    // query selects by.
    std::vector<Record> pending = times.Select(Query().Equals(Times::Dept, QString()));
    std::optional<Transaction> tx;
    tx.emplace(db);
    int changed = 0;
    int position = 0;
    for (Record& r : pending) {
        progress.Step(++position, QString());
        const QString emp = r.Text(Times::Emp);
        // A record without an employee, or whose employee is not found, keeps its empty Dept and
        // does not count towards the next commit.
        if (Link::IsEmpty(emp)) continue;
        std::optional<Record> employee = per->First(Query().Equals(Per::Link, emp));
        if (!employee) continue;
        r.Set(Times::Dept, employee->Get(Per::Dept));
        times.PostDirect(r, r.Get(Times::Link));
        if (++changed > kCommitEvery) {
            tx->Commit();
            // emplace destroys the committed transaction before it constructs the next one, so the
            // two do not overlap.
            tx.emplace(db);
            changed = 0;
        }
    }
    tx->Commit();
    progress.End();
}

void RestructureSp(Tdb& sp, const QString& oldStamp) {
    static const char* const kOldestGrants[] = {
        "CMREPORTS",   "CMHELP",         "CMPRINTERSETUP",  "CMLOADREPORT",       "CMPACKFILES",  "CMEXITPROGRAM",
        "CMCHANGEJOBS", "CMPAUSE",       "CMRESUME",        "CMCLOCKIN",          "CMCLOCKOUT",   "CMSHOWTINYTOOLBAR",
        "REPORTSHOWPAYONREPORTS", "ABOUT", "NEXTWINDOW",    "PREVIOUSWINDOW",     "CMCALCULATOR", "CMCALENDAR",
    };
    static const char* const kClockDisplayGrants[] = {"CMSHOWHOURS", "CMSHOWDAYHOURS", "CMSHOWWEEKHOURS"};

    const bool oldest = oldStamp.contains(QStringLiteral("DataDict"));
    bool isNumber = false;
    const double version = oldStamp.trimmed().toDouble(&isNumber);
    // A stamp that is not a number counts as version 0 and so as older: "8.1" leads to the clock
    // display rights, "8.2" ends at the return below.
    const bool beforeClockDisplay = !oldest && (isNumber ? version : 0.0) < 8.2;
    if (!oldest && !beforeClockDisplay) return;

    Transaction tx(sp.Db());
    for (Record& profile : sp.Select(Query())) {
        if (oldest) {
            for (const char* right : kOldestGrants) SetRight(profile, right, true);
            // This profile takes the common grants too and then four settings of its own, of which
            // only ASKPASSWORDFOREMPLREPORTS is switched on.
            if (profile.Text(SP::ID) == QStringLiteral("LOGGEDOUT")) {
                SetRight(profile, "FVMail", false);
                SetRight(profile, "CMCHANGEPASSWORD", false);
                SetRight(profile, "ASKPASSWORDFOREMPLREPORTS", true);
                SetRight(profile, "RPT000000000009", false);
            }
        } else {
            for (const char* right : kClockDisplayGrants) SetRight(profile, right, true);
        }
        sp.PostDirect(profile, sp.KeyOf(profile));
    }
    tx.Commit();
}

}  // namespace horvik::schema
