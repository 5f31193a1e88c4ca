/*
 * Feeds files written by TExpForm, by the test itself or by another program to TImpForm, and
 * checks what reaches the tables, which questions are asked and how the run closes. Export writes
 * December into m_out and returns the paths; Import runs one file through a form and returns how
 * many records were read, added and replaced. Answers must be queued in m_ui beforehand, with
 * QueueFour for adding a record and QueueChanges for replacing one. Tests that need a difference
 * export first and then edit or delete records, so the file keeps the earlier state.
 */
#include "core/Link.h"
#include "core/LogCodes.h"
#include "interchange/DBaseSample.h"
#include "interchange/DataExchangeFixture.h"
#include "interchange/DataExport.h"
#include "interchange/DataImport.h"
#include "interchange/dbase/DBaseFile.h"

#include <gtest/gtest.h>

#include <QFile>

#include <string>

namespace horvik::test {
namespace {

// A second, empty database of the program's tables: the place files are imported into.
struct TargetStore {
    TargetStore(const Clock& clock) {
        db = std::make_unique<Database>(SqliteEngine::OpenFolder(dir.Path()), clock, nullptr);
        db->Context().workstation = QStringLiteral("WS2");
        db->SetFormats(DisplayFormats(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        data = std::make_unique<DataModule>(*db);
        data->OpenAll();
        location = std::make_unique<CurrentLocation>(
            *db, LocationFolders{QStringLiteral("/exp/"), QStringLiteral("/bak/"), QStringLiteral("/prog/")});
        location->Choose();
        schema::RebuildIdCounters(*db, false);
        // The caches are built on data and location, so both must exist by now.
        caches = std::make_unique<Caches>(*data, *location);
        caches->AttachCopies();
        caches->ReloadCaches();
    }

    // Declared first so that it is destroyed last: the folder outlives the database kept in it.
    TempDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<DataModule> data;
    std::unique_ptr<CurrentLocation> location;
    std::unique_ptr<Caches> caches;
};

class DataImport : public DataExchangeFixture {
protected:
    // Exports all of December in the type and returns the files written.
    QStringList Export(TableFileType type) {
        TExpForm form(Context(), QDate(2026, 12, 1), QDate(2026, 12, 31));
        form.SetFileEdit(m_out.Path());
        form.SetExpType(type);
        EXPECT_TRUE(form.BitBtn1Click());
        // Times heads the list, so callers take front() for its file.
        return form.FilesWritten();
    }

    // Runs one import and returns its counts. Without data the file goes into the fixture's own
    // database; with data the location and caches come from m_target, which must have been created
    // before. m_ui serves both, so answers are queued and messages read in the same place.
    TImpForm::Counts Import(const QString& path, TableFileType type, DataModule* data = nullptr) {
        DataExchangeContext context = Context();
        TImpForm form(data == nullptr ? context
                                      : DataExchangeContext{*data, *m_target->location, *m_target->caches, m_ui,
                                                            m_progress, m_out.Path(), QDate(2026, 12, 16)});
        form.SetRadioGroup1(type);
        form.Import(path);
        return form.Result();
    }

    // Gives the first count records the Production values 7.25, 8.25, 9.25 and so on, so that they
    // differ from a file exported before. count must not exceed the number of records in Times.
    void EditTimes(int count) {
        std::vector<Record> times = All(m_data->Times());
        for (int i = 0; i < count; ++i) {
            Record r = times[static_cast<std::size_t>(i)];
            r.Set(Times::Production, 7.25 + i);
            m_data->Times().LocateForEdit(m_data->Times().KeyOf(r));
            ASSERT_TRUE(m_data->Times().UpdateImage(r));
        }
    }

    std::unique_ptr<TargetStore> m_target;
};

struct TypeCase {
    const char* name;
    TableFileType type;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

const auto kTypes =
    ::testing::Values(TypeCase{"Native", TableFileType::Native}, TypeCase{"DBase", TableFileType::DBase});
const auto kTypeName = [](const ::testing::TestParamInfo<TypeCase>& param) { return std::string(param.param.name); };

class DataRoundTrip : public DataImport, public ::testing::WithParamInterface<TypeCase> {};

// Every exported table arrives in another database as it left: in native files whole, stamps included;
// in dBase files all but the raw data and passwords, stamped anew by the write path.
TEST_P(DataRoundTrip, EveryTableArrivesInAnotherDatabase) {
    const TableFileType type = GetParam().type;
    const QStringList files = Export(type);
    QStringList tables;
    for (const QString& f : files) {
        // A DBT file holds the memos of the DBF beside it and is no table of its own.
        if (!f.endsWith(QStringLiteral(".DBT"))) tables << QFileInfo(f).completeBaseName();
    }
    ASSERT_EQ(tables.size(), 12);
    m_target = std::make_unique<TargetStore>(m_clock);
    for (const QString& f : files) {
        if (f.endsWith(QStringLiteral(".DBT"))) continue;
        // All holds for one import; the target's own location record differs where its clock did.
        m_ui.QueueFour(FourAnswer::All);
        m_ui.QueueChanges(FourAnswer::All);
        Import(f, type, m_target->data.get());
    }
    // The comparison waits until all files are in, so that a change made to one table while a
    // later one was imported shows up too.
    for (const QString& f : files) {
        if (f.endsWith(QStringLiteral(".DBT"))) continue;
        const QString name = QFileInfo(f).completeBaseName();
        Tdb* source = m_db->FindTable(name);
        Tdb* target = m_target->db->FindTable(name);
        ASSERT_TRUE(source != nullptr && target != nullptr) << name.toStdString();
        // Records are matched by Link, those of Loc by ID. The index is taken from the source and
        // used on the target as well, which relies on both having the same table definition.
        const int key =
            source->Def().FieldIndex(name == QStringLiteral("Loc") ? QStringLiteral("ID") : QStringLiteral("Link"));
        // The check goes one way: a source record must be found in the target, while further
        // records there, such as its own log entries, go unnoticed.
        for (const Record& r : All(*source)) {
            Record arrived = target->NewImage();
            ASSERT_TRUE(target->FindImage(key, r.Get(key), arrived))
                << name.toStdString() << " " << r.Text(key).toStdString();
            for (int field = 0; field < source->Def().FieldCount(); ++field) {
                const FieldDef& def = source->Def().Field(field);
                const bool audit =
                    source->AuditStart() >= 0 && field >= source->AuditStart() && field < source->AuditStart() + 8;
                // The target's own location record and log entries were there before: a replaced record
                // keeps the add stamps of its insert, and the target claims its automatic tasks anew.
                const bool ownBefore = name == QStringLiteral("Loc") || name == QStringLiteral("Log");
                // In a native run the stamps of Times are compared and those of Log and Loc are
                // not; in a dBase run no stamps are.
                if ((audit && (ownBefore || type == TableFileType::DBase)) || def.name == QStringLiteral("AutoWS"))
                    continue;
                if (type == TableFileType::DBase &&
                    (def.kind == FieldKind::Blob || def.name == QStringLiteral("Password"))) {
                    continue;
                }
                if (type == TableFileType::DBase && def.kind == FieldKind::DateTime) {
                    // dBase carries date-times to the second; a server's clock stamps fractions too.
                    EXPECT_EQ(arrived.Get(field).ToDateTime().ToLocal().toSecsSinceEpoch(),
                              r.Get(field).ToDateTime().ToLocal().toSecsSinceEpoch())
                        << name.toStdString() << "." << def.name.toStdString();
                    continue;
                }
                EXPECT_EQ(arrived.Get(field), r.Get(field)) << name.toStdString() << "." << def.name.toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, DataRoundTrip, kTypes, kTypeName);

// dBase files hold date-times to the second; records stamped with a fraction of a second come back
// unchanged all the same.
TEST_F(DataImport, ADBaseFileOfUnchangedRecordsStampedWithinASecondChangesNothing) {
    // The dBase file cannot hold the 678 ms and carries 11:30:05. If the import compared stamps to
    // the millisecond, unchanged records would count as changed.
    m_clock.Set(QDateTime(QDate(2026, 12, 16), QTime(11, 30, 5, 678)));
    for (Record r : All(m_data->Times())) {
        r.Set(Times::Notes, QStringLiteral("seen"));
        m_data->Times().LocateForEdit(m_data->Times().KeyOf(r));
        ASSERT_TRUE(m_data->Times().UpdateImage(r));
    }
    const QString times = Export(TableFileType::DBase).front();
    const TImpForm::Counts counts = Import(times, TableFileType::DBase);
    EXPECT_EQ(counts.read, 10);
    EXPECT_EQ(counts.replaced, 0);
    EXPECT_TRUE(m_ui.Changes().empty());
}

TEST_F(DataImport, TimesImportedTwiceFindsEveryRecordEqualTheSecondTime) {
    // Exported before the deletion, so the file still holds the two records that are then missing
    // from the table.
    const QString times = Export(TableFileType::Native).front();
    std::vector<Record> all = All(m_data->Times());
    for (int i = 0; i < 2; ++i) {
        m_data->Times().LocateForEdit(m_data->Times().KeyOf(all[static_cast<std::size_t>(i)]));
        m_data->Times().DeleteLogged();
    }
    m_ui.QueueFour(FourAnswer::Yes);
    m_ui.QueueFour(FourAnswer::Yes);
    const TImpForm::Counts first = Import(times, TableFileType::Native);
    EXPECT_EQ(first.read, 10);
    EXPECT_EQ(first.added, 2);
    EXPECT_EQ(first.replaced, 0);
    EXPECT_EQ(m_ui.FourQuestions().at(0).text,
              QStringLiteral("Add ") + m_data->Times().InfoText(all[0]) + QStringLiteral(" ?"));
    // Drops the first run's questions and messages, so the checks below see the second run alone.
    m_ui.Clear();
    const TImpForm::Counts second = Import(times, TableFileType::Native);
    EXPECT_EQ(second.added + second.replaced, 0);
    EXPECT_TRUE(m_ui.FourQuestions().empty());
    EXPECT_EQ(m_ui.Messages().back().text,
              QStringLiteral("10 source records read.  0 records replaced.  0 records added."));
    const std::vector<Record> log = All(m_data->Log());
    // An import is logged even when it changes nothing: two runs, two entries.
    EXPECT_EQ(std::count_if(
                  log.begin(), log.end(),
                  [](const Record& r) { return r.Int(LogTable::Code) == static_cast<int>(LogCode::ImportFromFile); }),
              2);
}

class DataImportAll : public DataImport, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(DataImportAll, AllAtTheFirstChangeReplacesTheRestWithoutAsking) {
    const TableFileType type = GetParam().type;
    const QString times = Export(type).front();
    EditTimes(3);
    const std::vector<Record> edited = All(m_data->Times());
    m_ui.QueueChanges(FourAnswer::All);
    const TImpForm::Counts counts = Import(times, type);
    EXPECT_EQ(counts.replaced, 3);
    ASSERT_EQ(m_ui.Changes().size(), 1U);
    EXPECT_EQ(m_ui.Changes()[0].title,
              QStringLiteral("Replace ") + m_data->Times().InfoText(edited[0]) + QStringLiteral(" ?"));
    // The file holds the records as they were before the edit. A database stamped by the server's
    // clock (PostgreSQL) shows the edit's stamp too.
    QStringList rows = m_ui.Changes()[0].rows;
    rows.removeIf([](const QString& row) { return row.startsWith(QStringLiteral("UpdDate|")); });
    // A row reads field, value in the table, value in the file. The first record was given 7.25 +
    // 0, and the exported one had a production of zero.
    EXPECT_EQ(rows, QStringList{QStringLiteral("Production|7.25|0.00")});
    const QString closing = type == TableFileType::Native
                                ? QStringLiteral("10 source records read.  3 records replaced.  0 records added.")
                                : QStringLiteral("10 dBase records read.  3 records replaced.  0 records added.");
    EXPECT_EQ(m_ui.Messages().back().text, closing);
    for (const Record& r : All(m_data->Times())) EXPECT_EQ(r.Float(Times::Production), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Types, DataImportAll, kTypes, kTypeName);

TEST_F(DataImport, NoKeepsARecordAndCancelEndsTheImport) {
    const QString times = Export(TableFileType::Native).front();
    EditTimes(3);
    m_ui.QueueChanges(FourAnswer::No);
    // Three records differ: No keeps the first, Cancel ends the run at the second, and the third
    // is not asked about.
    m_ui.QueueChanges(FourAnswer::Cancel);
    const TImpForm::Counts counts = Import(times, TableFileType::Native);
    EXPECT_EQ(counts.replaced, 0);
    EXPECT_EQ(m_ui.Changes().size(), 2U);
}

struct RefusedCase {
    const char* name;
    const char* file;
    TableFileType type;
    const char* message;  // after the folder when it names the path
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class DataImportRefused : public DataImport, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(DataImportRefused, EndsWithItsMessage) {
    const RefusedCase& c = GetParam();
    const QString path = m_out.File(QString::fromLatin1(c.file));
    // The file is empty, so the expected message has to come from its name and type alone.
    WriteFile(path, QByteArray());
    const std::int64_t before = Count(m_data->Log());
    Import(path, c.type);
    ASSERT_FALSE(m_ui.Messages().empty());
    QString expected = QString::fromLatin1(c.message);
    expected.replace(QStringLiteral("PATH"), path);
    EXPECT_EQ(m_ui.Messages().back().text, expected);
    // A refused import leaves no log entry, unlike one that ran and changed nothing.
    EXPECT_EQ(Count(m_data->Log()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataImportRefused,
    ::testing::Values(RefusedCase{"IdTable", "ID.hvt", TableFileType::Native, "Can't import from the ID file"},
                      RefusedCase{"WsAnyCase", "ws.dbf", TableFileType::DBase, "Can't import from the ws file"},
                      RefusedCase{"Reso", "Reso.hvt", TableFileType::Native, "Can't import from the Reso file"},
                      RefusedCase{"NoSuchTable", "Other.dbf", TableFileType::DBase, "No matching file - PATH"}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });

TEST_F(DataImport, AFileThatIsNoTableFileIsRefusedWithItsReason) {
    const QString path = m_out.File(QStringLiteral("Times.hvt"));
    WriteFile(path, "not a table");
    try {
        // Times is a table that can be imported, so here it is the content that gets refused, and
        // the import throws instead of showing a message.
        Import(path, TableFileType::Native);
        FAIL() << "the file was read";
    } catch (const HorvikError& e) {
        EXPECT_TRUE(e.Text().startsWith(QStringLiteral("Times.hvt is not a table file."))) << e.Text().toStdString();
    }
}

TEST_F(DataImport, ANumberThatIsNotWholeStopsADBaseImport) {
    const QString times = Export(TableFileType::DBase).front();
    // LOCATION is the first N column of Times; write 1.5 into the second record's.
    QByteArray bytes = ReadFile(times);
    int offset = 0;
    {
        // Opened just to learn where the column lies; the block ends the object's life before the
        // file is rewritten below.
        std::unique_ptr<DBaseFile> probe =
            DBaseFile::Open(m_out.Path(), QStringLiteral("Times"), m_db->Formats(), QDate());
        const DBaseField* location = probe->FindColumn(QStringLiteral("LOCATION"));
        ASSERT_NE(location, nullptr);
        offset = location->offset;
    }
    // A DBF header keeps its own length in bytes 8 and 9 and the record length in bytes 10 and 11,
    // low byte first: 0x41 0x03 gives 65 + 3 * 256 = 833. The cast keeps bytes above 127 from
    // turning negative where char is signed.
    const int header = static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
    const int length = static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8);
    // The first record starts at header, the second at header + length, and offset counts from the
    // start of a record. Five bytes replace five, so all that follows stays in place.
    bytes.replace(header + length + offset, 5, "  1.5");
    WriteFile(times, bytes);
    EditTimes(3);
    m_ui.QueueChanges(FourAnswer::All);
    const TImpForm::Counts counts = Import(times, TableFileType::DBase);
    // The first record is read and replaced; the second is read, fails to convert and ends the
    // run, so the third edited record is not reached.
    EXPECT_EQ(counts.read, 2);
    EXPECT_EQ(counts.replaced, 1);
    bool reported = false;
    for (const MessageRequest& m : m_ui.Messages())
        reported |= m.text.startsWith(QStringLiteral("LOCATION convert error"));
    EXPECT_TRUE(reported);
}

// A dBase III table with a memo file written by another program (python3-dbf) imports.
TEST_F(DataImport, ADBaseThreeTableWrittenByAnotherProgramImports) {
    if (Python().isEmpty()) GTEST_SKIP() << "python3 is missing: no other program writes the dBase file";
    // In a raw string the \r\n reaches Python as an escape. The table has 7 columns, fewer than
    // Times. The first memo, 10 + 2 + 700 = 712 bytes, is longer than one 512-byte block of a
    // dBase III memo file, so reading must go on past the first block. The second record has no
    // link, a two-digit year and a type name in lower case.
    const char* const script = R"(
import dbf, sys
t = dbf.Table(sys.argv[1], 'LINK C(12); EMP C(12); INDATE C(22); TIMEHT C(20); PAYRATE N(12,2); EXPORTED L; NOTES M',
              dbf_type='db3', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append((sys.argv[2], sys.argv[3], '24/12/2026 08:15:00', 'Holiday', 21.5, True, 'first line\r\n' + 'x' * 700))
t.append(('', sys.argv[3], '25/12/26 9:30', 'regular', 0, False, ''))
t.close()
)";
    QString error;
    RunPython(QString::fromLatin1(script),
              {m_out.File(QStringLiteral("Times.dbf")), QStringLiteral("5-77"), Link::Display(m_ann)}, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(QFileInfo::exists(m_out.File(QStringLiteral("Times.dbt"))));
    m_ui.QueueFour(FourAnswer::All);
    const TImpForm::Counts counts = Import(m_out.File(QStringLiteral("Times.dbf")), TableFileType::DBase);
    EXPECT_EQ(counts.added, 2);
    Record first = m_data->Times().NewImage();
    // FromEntry turns the text 5-77 into the form the key is stored in. Emp was also written as
    // display text and must come back equal to m_ann.
    ASSERT_TRUE(m_data->Times().FindImage(Times::Link, Link::FromEntry(QStringLiteral("5-77")), first));
    EXPECT_EQ(first.Text(Times::Emp), m_ann);
    EXPECT_EQ(first.Date(Times::InDate), At(24, 8, 15));
    EXPECT_EQ(first.Int(Times::TimeHT), static_cast<int>(HoursType::Holiday));
    EXPECT_EQ(first.MoneyValue(Times::PayRate), Money::FromDouble(21.5));
    EXPECT_TRUE(first.Bool(Times::Exported));
    EXPECT_EQ(first.Text(Times::Notes), QStringLiteral("first line\r\n") + QString(700, QLatin1Char('x')));
    // The second record came without a link, so it is looked up by its time: 25/12/26 9:30 has to
    // be read as 25 December 2026.
    Query second;
    second.Equals(Times::InDate, At(25, 9, 30));
    EXPECT_EQ(m_data->Times().Select(second).size(), 1U);
}

}  // namespace
}  // namespace horvik::test
