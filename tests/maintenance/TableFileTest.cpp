/*
 * Checks that a table written to a file of its own comes back unchanged, and that files which are
 * not table files are refused with a reason. The write test runs once for each way the records can
 * travel and compares the file through TableFile and also through the sqlite3 tool. The refusal
 * tests build a flawed file, try to open it and compare the start of the error text. A separate
 * test covers a table that has no stored definition, for which no file may be left behind.
 */
#include "core/HorvikError.h"
#include "store/TableFile.h"
#include "store/Tdb.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/AdminTables.h"
#include "store/schema/IdTable.h"

#include <QFile>
#include <QFileInfo>

#include "support/ForwardingEngine.h"
#include "MaintenanceFixture.h"

namespace horvik::test {
namespace {

// Covers the field kinds with one field each, so that a kind which loses its value on the way to
// the file shows up in the comparison. "Pay Rate" has a space in its name, so the SQL must quote
// it.
void DefineSample(TableDef& def) {
    def.DefineLinkKey();
    def.DefineText(QStringLiteral("Name"), 30);
    def.DefineWord(QStringLiteral("Count"));
    def.DefineInteger(QStringLiteral("Total"));
    def.DefineBoolean(QStringLiteral("Active"));
    def.DefineFloat(QStringLiteral("Hours"), 8, 2);
    def.DefineMoney(QStringLiteral("Pay Rate"));
    def.DefineDateTime(QStringLiteral("Stamp"));
    def.DefineDate(QStringLiteral("Day"));
    def.DefineTime(QStringLiteral("At"));
    def.DefineMemo(QStringLiteral("Notes"));
    def.DefineBlob(QStringLiteral("Print"));
    def.DefineEnum(QStringLiteral("Kind"), QStringLiteral("Low,Medium,High"));
    def.DefineIndex(QStringLiteral("ByName"), QStringLiteral("Name"), kIndexCaseInsensitive);
}

// How the records reach the file.
enum class CopyPath { Attached, InsideTransaction, OtherEngine };

struct CopyCase {
    const char* name;
    CopyPath path;
};
// GoogleTest finds this by argument type and prints the case name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

// A database with one table of every field kind and two records, one of them with unusual values.
class TableFileWrite : public ::testing::TestWithParam<CopyCase> {
protected:
    void SetUp() override {
        std::unique_ptr<Engine> engine = SqliteEngine::OpenFolder(m_dir.Path());
        // The same SQLite engine stands behind a forwarding one, so this case has the records
        // copied through a wrapper.
        if (GetParam().path == CopyPath::OtherEngine) {
            engine = std::make_unique<ForwardingEngine>(std::move(engine), QStringLiteral("sqlite"));
        }
        m_db = std::make_unique<Database>(std::move(engine), m_clock, nullptr);
        m_db->Context().location = 3;
        Database& d = *m_db;
        d.AddTable(std::make_unique<Tdb>(d, QStringLiteral("Log"), schema::DefineLog));
        m_sample = &d.AddTable(std::make_unique<Tdb>(d, QStringLiteral("Sample"), DefineSample));
        // DefineId needs the database as well as the definition, so a lambda supplies it. The
        // other two tables pass their define functions directly.
        d.AddTable(std::make_unique<Tdb>(d, QStringLiteral("ID"), [&d](TableDef& def) { schema::DefineId(d, def); }));
        for (const auto& t : d.Tables()) t->OpenChecked();
        schema::RebuildIdCounters(d, false);

        // The values sit where a conversion would do harm: 65535 is the largest unsigned 16-bit
        // number, -9,000,000,000 does not fit in 32 bits, the stamp is negative with a fraction,
        // and the text holds quotes, non-ASCII letters and a line break. The blob is given its
        // length of 3 because its first byte is zero and would otherwise end it.
        Record odd = m_sample->NewImage();
        odd.Set(QStringLiteral("Name"), QStringLiteral("Zoë \"quoted\" ✓"));
        odd.Set(QStringLiteral("Count"), 65535);
        odd.Set(QStringLiteral("Total"), std::int64_t{-9'000'000'000});
        odd.Set(QStringLiteral("Active"), true);
        odd.Set(QStringLiteral("Hours"), 7.25);
        odd.Set(QStringLiteral("Pay Rate"), Money::FromUnits(123'456'789));
        odd.Set(QStringLiteral("Stamp"), DateTime(-1.25));
        odd.Set(QStringLiteral("Day"), DateTime::FromParts(2026, 2, 28));
        odd.Set(QStringLiteral("At"), DateTime::FromTime(QTime(23, 59, 59)));
        odd.Set(QStringLiteral("Notes"), QStringLiteral("line 1\r\nline 2"));
        odd.Set(QStringLiteral("Print"), QByteArray("\x00\x01\xff", 3));
        odd.Set(QStringLiteral("Kind"), 2);
        m_sample->InsertImage(odd);
        // This record keeps what NewImage gives it, so untouched fields are carried across too.
        Record empty = m_sample->NewImage();
        m_sample->InsertImage(empty);
    }

    TempDir m_dir;
    FixedClock m_clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 19), QTime(13, 30, 5)));
    std::unique_ptr<Database> m_db;
    Tdb* m_sample = nullptr;
};

TEST_P(TableFileWrite, CarriesTheStoredDefinitionAndEveryRecordUnchanged) {
    const QString path = m_dir.File(QStringLiteral("Sample.hvt"));
    std::int64_t written = 0;
    if (GetParam().path == CopyPath::InsideTransaction) {
        // The commit comes after the write, so the whole file has to be made while the source
        // database still has a transaction open.
        Transaction tx(*m_db);
        written = TableFile::Write(*m_db, QStringLiteral("Sample"), path);
        tx.Commit();
    } else {
        written = TableFile::Write(*m_db, QStringLiteral("Sample"), path);
    }
    EXPECT_EQ(written, 2);
    // One file, nothing beside it that a copy of the file would miss.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));

    TableFile file(path);
    // The file must carry the definition as stored in the database, so the comparison is with
    // StoredDefinition and not with the table object's own.
    EXPECT_EQ(file.Definition().Serialize(), m_db->StoredDefinition(QStringLiteral("Sample"))->Serialize());
    EXPECT_EQ(file.Definition().TableName(), QStringLiteral("Sample"));
    EXPECT_EQ(file.RecordCount(), 2);
    std::vector<Record> read;
    file.Scan([&](const Record& r) {
        read.push_back(r);
        return true;
    });
    // The records are compared as a list, so Scan must also deliver them in the order of their
    // link.
    EXPECT_EQ(read, m_sample->Select(Query().OrderBy(m_sample->LinkPosition())));
    EXPECT_NO_THROW(file.Verify());

    // Another tool reads it as the SQLite database it is.
    ToolResult tool = RunTool(QStringLiteral("sqlite3"),
                              {path, QStringLiteral("PRAGMA application_id; SELECT \"Name\", hex(\"Print\"), "
                                                    "\"Pay Rate\" FROM \"Sample\" WHERE \"Active\" = 1;")});
    EXPECT_EQ(tool.exitCode, 0) << tool.err.toStdString();
    // Active = 1 leaves only the first record. Its blob appears as the hex digits 0001FF and its
    // money as the plain unit count 123456789. The application_id is the number that the refusal
    // cases set when they need to get past that check.
    EXPECT_EQ(tool.out, QStringLiteral("1213617201\nZoë \"quoted\" ✓|0001FF|123456789\n"));
}

INSTANTIATE_TEST_SUITE_P(CopyPaths, TableFileWrite,
                         ::testing::Values(CopyCase{"Attached", CopyPath::Attached},
                                           CopyCase{"InsideTransaction", CopyPath::InsideTransaction},
                                           CopyCase{"OtherEngine", CopyPath::OtherEngine}),
                         CaseName());

TEST(TableFile, WriteOfATableWithoutStoredDefinitionFailsAndLeavesNoFile) {
    TempDir dir;
    FixedClock clock(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    Database db(SqliteEngine::OpenFolder(dir.Path()), clock, nullptr);
    // Creating the table with plain SQL goes around the table classes, so no definition is stored
    // for it.
    db.Db().Execute(QStringLiteral("CREATE TABLE \"Loose\" (\"A\" TEXT)"));
    const QString path = dir.File(QStringLiteral("Loose.hvt"));
    try {
        (void)TableFile::Write(db, QStringLiteral("Loose"), path);
        FAIL() << "a table without its definition was written";
    } catch (const HorvikError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("The table Loose has no stored definition."));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

// One kind of file that must be refused, with the text that has to follow the file's name in the
// error.
struct RefusedCase {
    const char* name;
    const char* sql;  // run by the sqlite3 tool on the file; null for a file of plain text
    const char* reason;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class TableFileRefusal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(TableFileRefusal, NamesTheFileAndWhy) {
    TempDir dir;
    const QString path = dir.File(QStringLiteral("Per.hvt"));
    // There are three ways to prepare the path: a null sql writes plain text, an sql with
    // characters is run by the tool to build a database, and one without characters skips both
    // branches, so no file exists.
    if (GetParam().sql == nullptr) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Employee list\r\nE1, E2\r\n");
    } else if (*GetParam().sql != '\0') {
        ToolResult made = RunTool(QStringLiteral("sqlite3"), {path, QString::fromUtf8(GetParam().sql)});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    }
    try {
        TableFile file(path);
        FAIL() << "the file was taken for a table file";
    } catch (const HorvikError& e) {
        // Only the start is compared, so a reason such as "Unknown type" may go on with details.
        EXPECT_TRUE(
            e.Text().startsWith(QStringLiteral("Per.hvt is not a table file. ") + QString::fromUtf8(GetParam().reason)))
            << e.Text().toStdString();
    }
}

// The database cases get further one by one. The first has no application_id, and the next has it
// but an empty definitions table. Then comes a definition with Link and ID over a table with Link
// and Name, and last a definition whose field kind "Picture" does not exist.
INSTANTIATE_TEST_SUITE_P(
    Files, TableFileRefusal,
    ::testing::Values(
        RefusedCase{"Missing", "", "The file is missing."}, RefusedCase{"PlainText", nullptr, "file is not a database"},
        RefusedCase{"OtherDatabase", "CREATE TABLE Per (Link TEXT);", "It was not written by Horvik."},
        RefusedCase{"NoDefinition",
                    "PRAGMA application_id=1213617201; CREATE TABLE HorvikDefinitions (TableKey TEXT, TableName TEXT, "
                    "Version TEXT, Definition TEXT); CREATE TABLE Per (Link TEXT);",
                    "It holds no table definition."},
        RefusedCase{"RecordsOfAnotherShape",
                    "PRAGMA application_id=1213617201; CREATE TABLE HorvikDefinitions (TableKey TEXT, TableName TEXT, "
                    "Version TEXT, Definition TEXT); INSERT INTO HorvikDefinitions VALUES ('PER', 'Per', '1', "
                    "'{\"fields\":[{\"name\":\"Link\",\"kind\":\"Link\",\"size\":12},{\"name\":\"ID\",\"kind\":"
                    "\"Text\",\"size\":30}],\"indexes\":[]}'); CREATE TABLE Per (Link TEXT, Name TEXT);",
                    "Its records do not match its table definition."},
        RefusedCase{"UnknownFieldKind",
                    "PRAGMA application_id=1213617201; CREATE TABLE HorvikDefinitions (TableKey TEXT, TableName TEXT, "
                    "Version TEXT, Definition TEXT); INSERT INTO HorvikDefinitions VALUES ('PER', 'Per', '1', "
                    "'{\"fields\":[{\"name\":\"Link\",\"kind\":\"Picture\"}]}'); CREATE TABLE Per (Link TEXT);",
                    "Unknown type"}),
    CaseName());

}  // namespace
}  // namespace horvik::test
