/*
 * Moves changed records from one location's database to another's through a zip archive and checks
 * both ends. Station a exports a range of days with the export form; station b merges the archive
 * table by table and reports its progress as lines of an update status. Both stations read one
 * fixed clock, which stamps the records made in the setup with 16 December 2026. The tests go
 * through date ranges, overwriting, a full round trip, deletions, damaged archives and cancelling,
 * and the last one drives the status window alone.
 */
#include "core/LogCodes.h"
#include "core/Progress.h"
#include "core/Version.h"
#include "core/ReadyCounter.h"
#include "core/Zip.h"
#include "interchange/ChangeExchange.h"
#include "store/TableFile.h"
#include "store/schema/AdminTables.h"
#include "store/schema/TimesTables.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "ExchangeSites.h"
#include "support/ScriptedInteraction.h"

namespace horvik::test {
namespace {

// A moment in December 2026, the month all the records and ranges here are built around.
DateTime At(int day, int hour, int minute = 0) { return DateTime::FromParts(2026, 12, day, hour, minute); }

// One location's side of an archive exchange: its database, its doors and folders.
struct Station {
    Station(std::uint16_t location, const Clock& clock) : site(location, clock) {}
    // Built anew for each form or import. It refers to the station's own members and its switch
    // captures this, so the station must stay in place for as long as the context is in use.
    ChangeExchangeContext Context() {
        return ChangeExchangeContext{
            DataExchangeContext{site.Data(), site.Location(), site.Copies(), ui, progress, out.Path(), QDate(2026, 12, 16)},
            temp.Path(), [this](bool on) { background << on; }};
    }
    ExchangeSite site;
    // Stands before the interaction, which is constructed on it.
    ReadyCounter ready;
    ScriptedInteraction ui{ready};
    NoProgress progress;
    TempDir out;
    TempDir temp;
    // The values passed to the background switch, in the order they came.
    QList<bool> background;
};

class ChangeArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tdb& per = a.site.Data().Per();
        Record ann = per.NewImage();
        ann.Set(Per::ID, QStringLiteral("ANN"));
        ann.Set(Per::Name, QStringLiteral("Ann Able"));
        ann.Set(Per::Active, true);
        per.InsertImage(ann);
        m_ann = ann.Text(Per::Link);
        // Makes three records, worked on the 1st, 8th and 15th. These are working days only: the
        // export chooses by the time a record was last changed, and that is the clock's time for
        // all three.
        for (int day = 1; day <= 15; day += 7) {
            Record t = a.site.Data().Times().NewImage();
            t.Set(Times::Emp, m_ann);
            t.Set(Times::InDate, At(day, 8));
            t.Set(Times::OutDate, At(day, 16));
            a.site.Data().Times().InsertImage(t);
            m_times << t.Text(Times::Link);
        }
        Record mail = a.site.Data().Mail().NewImage();
        mail.Set(Mail::To, m_ann);
        mail.Set(Mail::Subject, QStringLiteral("Hello"));
        mail.Set(Mail::Msg, QString(600, QLatin1Char('m')));
        a.site.Data().Mail().InsertImage(mail);
    }

    // Exports A's changes of December through the dialog model; the archive's path, empty when none.
    QString Export(Station& from, QDate first = QDate(2026, 12, 1), QDate last = QDate(2026, 12, 16)) {
        TExpChgForm form(from.Context(), QDate(2026, 12, 1));
        form.SetStartDate(first);
        form.SetEndDate(last);
        // The click succeeds even when the range holds no changes and no file is made, so its
        // result alone does not tell whether there is an archive; ExportWritten does.
        EXPECT_TRUE(form.BitBtn1Click());
        return form.ExportWritten() ? form.FileEdit() : QString();
    }
    bool Import(Station& into, const QString& path, UpdateStatus& status) {
        return ImportChanged(into.Context()).Import(path, &status);
    }
    // The time for the lines comes from the station's database through a reference, so the status
    // must not outlive the station.
    UpdateStatus StatusOf(Station& s) {
        return UpdateStatus(s.site.Db().Formats(), [&s] { return s.site.Db().CurrentTime(); });
    }
    // Cuts the time off each line at the first double blank and keeps the rest with its own
    // indent. From "16/12/2026 10:15:20", two blanks and "  5 new" it returns "  5 new", because
    // the later double blank stays part of the text.
    static QStringList Messages(const UpdateStatus& status) {
        QStringList texts;
        // Each line: date, a blank, time, two blanks, the message.
        for (const QString& line : status.Lines()) texts << line.section(QStringLiteral("  "), 1);
        return texts;
    }
    // Sets of keys can be subtracted from each other, which is how the round trip finds the one
    // log entry the import added.
    static QSet<QString> Links(Tdb& table) {
        QSet<QString> links;
        for (const Record& r : table.Select(Query())) links << table.KeyOf(r).ToString();
        return links;
    }

    // Declared before the two stations, which are constructed on it. Moving it forward in a test
    // moves the time for both of them.
    FixedClock clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 16), QTime(10, 15, 20)));
    Station a{1, clock};
    Station b{2, clock};
    QString m_ann;
    QStringList m_times;
};

TEST_F(ChangeArchiveTest, ArchiveHoldsTheChangedTablesInExportOrderWithItsComment) {
    const QString path = Export(a);
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Changed Data 2026-12-01 thru 2026-12-16.Zip"));
    EXPECT_EQ(a.ui.Messages().back().text, QStringLiteral("Export complete to ") + path);
    const ZipReader zip(path);
    // The order checked is the one in which the export wrote the tables. The import does not
    // follow it: its status lines start with the log, then Per, Times and Mail.
    QStringList entries;
    for (int i = 0; i < zip.EntryCount(); ++i) entries << zip.EntryName(i);
    // Loc's record was written unstamped and lies outside every range.
    EXPECT_EQ(entries, (QStringList{"Times.hvt", "Log.hvt", "Per.hvt", "Mail.hvt"}));
    EXPECT_EQ(zip.Comment(), QStringLiteral("Changed data 20261201 20261216"));
    // Nothing is left in the temporary folder.
    EXPECT_TRUE(QDir(a.temp.Path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

TEST_F(ChangeArchiveTest, RangeTakesEveryMomentOfItsLastDayAndNothingAfter) {
    struct Case {
        const char* id;
        DateTime updated;
        bool travels;
    };
    // The range is the 10th to the 15th, both included. 23:59:59.9 on the 15th still travels and
    // midnight a tenth of a second later does not; at the other end midnight of the 10th is in and
    // a tenth of a second before it is out.
    const Case cases[] = {
        {"FIRST", At(10, 0), true},
        {"LAST", At(15, 23, 59).AddSeconds(59.9), true},
        {"BEFORE", At(9, 23, 59).AddSeconds(59.9), false},
        {"AFTER", At(16, 0), false},
    };
    // Gives each employee the change time of its case in place of the clock's.
    for (const Case& c : cases) a.site.Employee(QString::fromLatin1(c.id), QStringLiteral("x"), c.updated);
    UpdateStatus status = StatusOf(b);
    ASSERT_TRUE(Import(b, Export(a, QDate(2026, 12, 10), QDate(2026, 12, 15)), status));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(b.site.Data().Per().First(Query().Equals(Per::ID, QString::fromLatin1(c.id))).has_value(), c.travels);
    }
}

TEST_F(ChangeArchiveTest, RangeWithoutChangesWritesAndShowsNothing) {
    // The setup's records are stamped in December, so November is empty. The helper still expects
    // the click to succeed; only the path it returns is empty.
    EXPECT_TRUE(Export(a, QDate(2026, 11, 1), QDate(2026, 11, 30)).isEmpty());
    EXPECT_TRUE(a.ui.Messages().empty());
    EXPECT_TRUE(QDir(a.out.Path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

TEST_F(ChangeArchiveTest, ExistingArchiveIsReplacedOnlyWhenTheAnswerSaysSo) {
    const QString path = Export(a);
    // Cut down to 10 bytes to mark the old file: the size stays 10 as long as it is kept and grows
    // once a new archive takes its place.
    QFile::resize(path, 10);
    TExpChgForm form(a.Context(), QDate(2026, 12, 1));
    // The end date is left alone and starts as the 16th, so the form arrives at the same file name
    // as the first export and has to ask.
    form.SetStartDate(QDate(2026, 12, 1));
    a.ui.QueueFour(FourAnswer::No);
    // Answering No is not a failure of the click. It returns true as after an export, and
    // ExportAborted tells the two apart.
    EXPECT_TRUE(form.BitBtn1Click());
    EXPECT_TRUE(form.ExportAborted());
    EXPECT_EQ(a.ui.FourQuestions().back().text, QStringLiteral("Overwrite ") + QFileInfo(path).fileName() + " ?");
    EXPECT_EQ(a.ui.Messages().back().text, QStringLiteral("Export aborted."));
    EXPECT_EQ(QFileInfo(path).size(), 10);
    // The same form can be used again after an aborted export, and it asks again.
    a.ui.QueueFour(FourAnswer::Yes);
    EXPECT_TRUE(form.BitBtn1Click());
    EXPECT_TRUE(form.ExportWritten());
    EXPECT_GT(QFileInfo(path).size(), 10);
}

TEST_F(ChangeArchiveTest, FolderThatCannotBeMadeKeepsTheDialogOpen) {
    // A plain file stands where the path needs a folder, so the folder cannot be made whatever
    // rights the user has.
    const QString blocker = a.out.Path() + QStringLiteral("file");
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TExpChgForm form(a.Context(), QDate(2026, 12, 1));
    form.SetFileEdit(blocker + QStringLiteral("/sub/x.Zip"));
    // False is what keeps the dialog open, so that the user can correct the path.
    EXPECT_FALSE(form.BitBtn1Click());
    EXPECT_EQ(a.ui.Messages().back().text,
              QStringLiteral("Invalid folder path: ") + blocker + QStringLiteral("/sub/x.Zip"));
}

TEST_F(ChangeArchiveTest, StartsAtLastSyncOnceTheLocationHasExchanged) {
    // Without an exchange so far, the date handed to the form is the start.
    EXPECT_EQ(TExpChgForm(a.Context(), QDate(2026, 12, 1)).StartDate(), QDate(2026, 12, 1));
    ASSERT_TRUE(SaveLastSync(a.site.Data().Loc(), 1, At(9, 13)));
    // The line above wrote to the table; the form takes its start from the location's loaded
    // settings, so they have to be read again.
    a.site.Location().Load();
    const TExpChgForm form(a.Context(), QDate(2026, 12, 1));
    // Only the day of the last exchange is kept, not its hour. The range starts on the whole 9th,
    // so changes made that day before 13:00 go out again.
    EXPECT_EQ(form.StartDate(), QDate(2026, 12, 9));
    EXPECT_EQ(form.EndDate(), QDate(2026, 12, 16));
}

// A's changes reach B as they were made: same links, values and origin audit fields; B's log gains
// A's entries and one entry of its own, the import's lines.
TEST_F(ChangeArchiveTest, RoundTripBringsTheRecordsOverUnchanged) {
    // Taken before the import, so that entries B already had can be told from new ones.
    const QSet<QString> logBefore = Links(b.site.Data().Log());
    UpdateStatus status = StatusOf(b);
    ASSERT_TRUE(Import(b, Export(a), status));
    for (Tdb* table : {&a.site.Data().Per(), &a.site.Data().Times(), &a.site.Data().Mail(), &a.site.Data().Log()}) {
        SCOPED_TRACE(table->TableName().toStdString());
        Tdb& other = *b.site.Db().FindTable(table->TableName());
        for (const Record& r : table->Select(Query())) {
            const std::optional<Record> copy = b.site.Find(other, table->KeyOf(r));
            ASSERT_TRUE(copy);
            EXPECT_EQ(*copy, r);
        }
    }
    // What B's log holds now, less what it held before and less what came from A, leaves the
    // entries the import wrote itself.
    QSet<QString> added = Links(b.site.Data().Log()) - logBefore - Links(a.site.Data().Log());
    ASSERT_EQ(added.size(), 1);
    const std::optional<Record> own = b.site.Find(b.site.Data().Log(), *added.begin());
    EXPECT_EQ(own->Int(LogTable::Code), static_cast<int>(LogCode::ImportChangedData));
    // The entry holds the finished list, its last line included, joined with CR and LF.
    EXPECT_EQ(own->Text(LogTable::Data), status.Lines().join(QStringLiteral("\r\n")));
    EXPECT_EQ(b.site.Location().Configuration().Date(Loc::LastSync), b.site.Db().CurrentTime());
    // Background work is switched off once for the whole import and on again after it, not table
    // by table.
    EXPECT_EQ(b.background, (QList<bool>{false, true}));
    EXPECT_EQ(status.Button(), QStringLiteral("&Close"));
    // The employees held in memory know Ann too, so B can use her without being started again.
    EXPECT_NE(b.site.Copies().PerMem().FindByKey(m_ann), nullptr);
}

TEST_F(ChangeArchiveTest, StatusLinesOfAnImportAndOfTheSameArchiveAgain) {
    const QString path = Export(a);
    UpdateStatus first = StatusOf(b);
    ASSERT_TRUE(Import(b, path, first));
    const QString v = VersionText();
    // Builds the line that opens a table, with the version on the archive's side and on the local
    // side. Both are this program's own here.
    const auto pair = [&v](const char* t) {
        return QString::fromLatin1(t) + " v" + v + " (remote) -> " + QString::fromLatin1(t) + " v" + v + " (local)";
    };
    // The five log entries match the five records the setup inserted: one employee, three time
    // records and one mail. The log is merged before the tables it tells of.
    EXPECT_EQ(Messages(first), (QStringList{QStringLiteral("Importing changed data from: ") + path, pair("Log"),
                                            "  5 new, 0 updated, 0 deleted", pair("Per"), "  1 new, 0 updated, 0 deleted",
                                            pair("Times"), "  3 new, 0 updated, 0 deleted", pair("Mail"),
                                            "  1 new, 0 updated, 0 deleted", "Update session finished."}));
    EXPECT_EQ(first.Lines().front().left(20), QStringLiteral("16/12/2026 10:15:20 "));
    UpdateStatus second = StatusOf(b);
    ASSERT_TRUE(Import(b, path, second));
    // The tables are still named the second time, but a table where nothing was new, updated or
    // deleted gets no line of counts. Importing an archive twice is therefore harmless to the data
    // and visible in the lines.
    EXPECT_EQ(Messages(second), (QStringList{QStringLiteral("Importing changed data from: ") + path, pair("Log"),
                                             pair("Per"), pair("Times"), pair("Mail"), "Update session finished."}));
}

TEST_F(ChangeArchiveTest, DeletionTravelsAndTheRecordDoesNotComeBack) {
    UpdateStatus status = StatusOf(b);
    ASSERT_TRUE(Import(b, Export(a), status));
    // A deletes a time record and changes its employee; the next archive carries both.
    Tdb& times = a.site.Data().Times();
    Record first = times.NewImage();
    // Besides filling the image this makes the record the table's current one, which the delete on
    // the next line works on.
    ASSERT_TRUE(times.FindImage(Times::Link, m_times.front(), first));
    times.DeleteLogged();
    // Ann's change needs a later stamp than the 10:15:20 of the copy B already holds, so that it
    // counts as the newer one.
    clock.Set(QDateTime(QDate(2026, 12, 16), QTime(11, 0)));
    Record ann = *a.site.Find(a.site.Data().Per(), m_ann);
    ann.Set(Per::Name, QStringLiteral("Ann Changed"));
    ASSERT_TRUE(a.site.Data().Per().UpdateImage(ann));
    // The second export covers the same days and would use the same file name. Without the old
    // file there is no overwrite question, for which no answer is queued.
    QFile::remove(a.out.Path() + QStringLiteral("Changed Data 2026-12-01 thru 2026-12-16.Zip"));
    UpdateStatus again = StatusOf(b);
    ASSERT_TRUE(Import(b, Export(a), again));
    EXPECT_FALSE(b.site.Find(b.site.Data().Times(), m_times.front()));
    EXPECT_TRUE(b.site.Find(b.site.Data().Times(), m_times.back()));
    EXPECT_EQ(b.site.Find(b.site.Data().Per(), m_ann)->Text(Per::Name), QStringLiteral("Ann Changed"));
    // The two new records are the log entries for the deletion and for the change of name. The
    // deleted time record is counted in the same line: deletions are carried out while the log is
    // merged.
    EXPECT_TRUE(Messages(again).contains(QStringLiteral("  2 new, 0 updated, 1 deleted")));
}

// Archives that are not what they claim: each ends with the reason and "Update cancelled", and what
// was merged before the fault stays merged.
TEST_F(ChangeArchiveTest, BadArchivesEndWithTheirMessage) {
    const QString good = Export(a);
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString folder = b.out.Path();
    // Puts the bytes into a file in B's folder and returns its path, so that it can stand directly
    // in the table of cases.
    const auto write = [&](const QString& name, const QByteArray& data) {
        QFile f(folder + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return folder + name;
    };
    // An archive whose Per.hvt holds the time records: the log before it is merged.
    const QString times = folder + QStringLiteral("times.hvt");
    ASSERT_TRUE(TableFile::Write(a.site.Db(), QStringLiteral("Times"), times) > 0);
    const QString log = folder + QStringLiteral("log.hvt");
    ASSERT_TRUE(TableFile::Write(a.site.Db(), QStringLiteral("Log"), log) > 0);
    // The order of the entries in a case's report depends on the import, which takes the log
    // first. So the good log goes in before the fault in Per.hvt is met.
    ZipWriter swapped(folder + QStringLiteral("swapped.zip"));
    swapped.AddFile(QStringLiteral("Log.hvt"), log);
    swapped.AddFile(QStringLiteral("Per.hvt"), times);
    swapped.Commit();
    // Entries that name paths or other tables are never read.
    ZipWriter foreign(folder + QStringLiteral("foreign.zip"));
    foreign.AddFile(QStringLiteral("../Per.hvt"), times);
    foreign.AddFile(QStringLiteral("sub/Times.hvt"), times);
    foreign.AddFile(QStringLiteral("ID.hvt"), times);
    foreign.AddFile(QStringLiteral("Est.hvt"), times);
    foreign.AddFile(QStringLiteral("Times.txt"), times);
    foreign.Commit();
    ZipWriter notTable(folder + QStringLiteral("nottable.zip"));
    // The entry has the name of a table but holds a whole zip archive, so it passes the choice by
    // name and fails when it is read.
    notTable.AddFile(QStringLiteral("Per.hvt"), good);
    notTable.Commit();

    struct Case {
        const char* name;
        QString path;
        const char* reason;  // the start of the text after "Error: "
        // Whether A's log entries are in the database although the import failed.
        bool logMerged;
    };
    const Case cases[] = {
        {"missing", folder + QStringLiteral("none.zip"), "No files to import from ", false},
        {"not an archive", write(QStringLiteral("text.zip"), QByteArray(300, 'x')), "", false},
        {"truncated", write(QStringLiteral("cut.zip"), bytes.left(bytes.size() / 2)), "", false},
        {"entries of no table", folder + QStringLiteral("foreign.zip"), "No files to import from ", false},
        {"not a table file", folder + QStringLiteral("nottable.zip"), "", false},
        {"another table's file", folder + QStringLiteral("swapped.zip"), "Per.hvt holds the table Times", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new station for each case, so the zero counts below are not upset by a log merged in
        // another one.
        Station into{2, clock};
        UpdateStatus status = StatusOf(into);
        EXPECT_FALSE(Import(into, c.path, status));
        const QStringList lines = Messages(status);
        // Guards the index two from the end: the opening line, the reason and "Update cancelled"
        // make at least three.
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines.back(), QStringLiteral("Update cancelled"));
        EXPECT_TRUE(lines[lines.size() - 2].startsWith(QStringLiteral("Error: ") + QString::fromLatin1(c.reason)))
            << lines[lines.size() - 2].toStdString();
        // Both tables are checked because of the swapped archive: its time records must end up
        // neither in Per, whose name the entry has, nor in Times, where they came from.
        EXPECT_EQ(into.site.Data().Per().RecordCount(), 0);
        EXPECT_EQ(into.site.Data().Times().RecordCount(), 0);
        // Looks for A's first log entry by its key. Only the swapped archive has a good log ahead
        // of its fault, so only there is it found.
        EXPECT_EQ(into.site.Find(into.site.Data().Log(), a.site.Data().Log().Select(Query()).front().Get(LogTable::Link))
                      .has_value(),
                  c.logMerged);
        EXPECT_TRUE(QDir(into.temp.Path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
        // A failed import does not count as an exchange. The next export still starts where it
        // would have, and the missing changes stay in its range.
        EXPECT_TRUE(into.site.Location().Configuration().Date(Loc::LastSync).IsZero());
    }
}

TEST_F(ChangeArchiveTest, CancelStopsBeforeTheNextTable) {
    const QString path = Export(a);
    UpdateStatus status = StatusOf(b);
    // The button is pressed while the log is merged.
    status.lineAdded = [&status](const QString& line) {
        // The line naming the log is added as that table begins, so the request comes in during
        // the merge and is acted on before Per, which stays empty.
        if (line.contains(QStringLiteral("Log v"))) status.RequestCancel();
    };
    EXPECT_FALSE(Import(b, path, status));
    const QStringList lines = Messages(status);
    // Cancelling ends like a failure, with a reason and the closing line, and the import returns
    // false.
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"Error: Cancelled", "Update cancelled"}));
    EXPECT_EQ(b.site.Data().Per().RecordCount(), 0);
    EXPECT_EQ(status.Button(), QStringLiteral("&Close"));
}

TEST_F(ChangeArchiveTest, WithoutAStatusWindowAFailureIsLoggedAsACommunicationsError) {
    const QString missing = b.out.Path() + QStringLiteral("none.zip");
    // With no status to write to, the error goes into the log as an entry of its own.
    EXPECT_FALSE(ImportChanged(b.Context()).Import(missing, nullptr));
    std::vector<int> codes;
    for (const Record& r : b.site.Data().Log().Select(Query())) codes.push_back(static_cast<int>(r.Int(LogTable::Code)));
    // The import's own entry is there as well, after the error, so a failed run leaves its trace
    // just as a complete one does.
    EXPECT_EQ(codes, (std::vector<int>{static_cast<int>(LogCode::CommunicationsError),
                                       static_cast<int>(LogCode::ImportChangedData)}));
}

TEST(UpdateStatusWindow, KeepsTheNewest1000LinesAndTurnsItsButton) {
    DisplayFormats formats(QLocale(QLocale::English, QLocale::UnitedKingdom));
    UpdateStatus status(formats, [] { return DateTime::FromParts(2026, 12, 16, 9, 5, 7); });
    QStringList seen;
    status.lineAdded = [&seen](const QString& line) { seen << line; };
    status.SetWorking(true);
    EXPECT_EQ(status.Button(), QStringLiteral("&Cancel"));
    // Adds "0" to "1000", one line more than is kept. The oldest, "0", drops out, so "1" is now
    // first and the newest is selected at index 999.
    for (int i = 0; i < 1001; ++i) status.Add(QString::number(i));
    EXPECT_EQ(status.Lines().size(), 1000);
    EXPECT_EQ(status.Lines().front(), QStringLiteral("16/12/2026 09:05:07  1"));
    EXPECT_EQ(status.Selected(), 999);
    // The hook hears of each line as it is added, including the one that was dropped later.
    EXPECT_EQ(seen.size(), 1001);
    status.SetWorking(false);
    EXPECT_EQ(status.Button(), QStringLiteral("&Close"));
}

}  // namespace
}  // namespace horvik::test
