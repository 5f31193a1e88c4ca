#pragma once

#include "core/Clock.h"
#include "core/DateTime.h"
#include "core/Interaction.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/Tdb.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace horvik::bench {

// The person at a benchmark's workstation: sees no message, answers every question with its default.
class SilentInteraction final : public Interaction {
public:
    explicit SilentInteraction(ReadyCounter& ready) : Interaction(ready) {}

protected:
    void DoShowMessage(const MessageRequest&) override {}
    bool DoQuestion(const QString&, bool defaultYes) override { return defaultYes; }
};

// Writes count time records straight into the Times table with one prepared statement in one
// transaction: an 8-hour Regular record a day for each employee in turn, from start on, the links of
// location 0 counting from 1. noteEvery > 0 gives every noteEvery-th record a note.
void FillTimeRecords(Database& db, const Tdb& times, const std::vector<QString>& employees, int count,
                     DateTime start, int noteEvery = 0);

// Writes count employees through the framework in one transaction, IDs "E0", "E1" ... and names
// "Employee 0" ..., each shaped further by more when given; returns their links in that order.
std::vector<QString> AddEmployees(Database& db, Tdb& per, int count, const std::function<void(Record&)>& more = {});

// The program's tables in a SQLite folder with their in-memory copies, location 0 Current, at a fixed
// clock in December 2026.
struct BenchOffice {
    BenchOffice(const QString& folder, const QString& workstation);
    ~BenchOffice();
    BenchOffice(const BenchOffice&) = delete;
    BenchOffice& operator=(const BenchOffice&) = delete;

    FixedClock clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 14), QTime(6, 0)));
    std::unique_ptr<Database> db;
    std::unique_ptr<DataModule> data;
    std::unique_ptr<CurrentLocation> location;
    std::unique_ptr<Caches> caches;
};

// The office of the folder, kept for the whole run; built afresh by fill when the folder does not hold
// exactly that many employees and time records.
BenchOffice& PreparedOffice(const QString& folder, const QString& workstation, int employees, int timeRecords,
                            const std::function<void(BenchOffice&)>& fill);

// Writes count messages to the first employee, from the next senders in turn, through the framework
// without log entries in one transaction: every other one private, every fifth anonymous when asked.
void FillInbox(BenchOffice& office, const std::vector<QString>& employees, int count, int senders,
               bool someAnonymous = false);

// The mail list's rows and columns read by a raw prepared SELECT on the Recv index, each row's values
// made into strings: the baseline of the mail list benchmarks.
class RawInboxSelect {
public:
    RawInboxSelect(const QString& folder, const QString& owner);
    ~RawInboxSelect();
    RawInboxSelect(const RawInboxSelect&) = delete;
    RawInboxSelect& operator=(const RawInboxSelect&) = delete;
    // The rows read.
    std::size_t Read();

private:
    struct Handles;
    std::unique_ptr<Handles> m_handles;
    QByteArray m_owner;
};

}  // namespace horvik::bench
