/*
 * Checks that a newly created database gets the expected tables, fields, indexes and security
 * rights, and that derived times, code numbering and id counters behave as required. Both the
 * expected descriptions and the stored definitions are turned into plain text lines, so that a
 * mismatch shows up as a readable difference between two string lists. The fixture opens a
 * database in a temporary folder with a fixed clock and lets the data module open the tables; the
 * tests then read stored definitions, live table objects or derived values. Calling Open again on
 * the same folder imitates a second program start.
 */
#include "core/Clock.h"
#include "core/Link.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/ExpectedSchemas.h"
#include "store/engine/sqlite/SqliteEngine.h"
#include "store/schema/AdminTables.h"
#include "store/schema/IdTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace horvik::test {
namespace {

// The tests compare std::string because gtest prints it readably and it compares directly with
// literals.
std::string Std(const QString& text) { return text.toStdString(); }

// Gives the common text form of a field. A required Text of size 12 named ID becomes "ID | Text |
// 12.0 |required| ", and an optional one leaves nothing between the bars. The first " | " must
// stay directly after the name, because the table test cuts the column name off there.
std::string FieldText(const QString& name, const QString& kind, int size, int decimals, bool required,
                      const QString& items) {
    // Each arg call fills the lowest-numbered placeholders still left, so the calls must follow
    // the order %1 to %6.
    return Std(QStringLiteral("%1 | %2 | %3.%4 |%5| %6")
                   .arg(name, kind)
                   .arg(size)
                   .arg(decimals)
                   .arg(required ? QStringLiteral("required") : QString(), items));
}

// Enum items are joined with commas and no space, the same form in which the expected enum lists
// are written.
std::string FieldText(const FieldDef& f) {
    return FieldText(f.name, FieldKindName(f.kind), f.size, f.decimals, f.required, f.enumItems.join(QLatin1Char(',')));
}

// Turns the kind words of an expected field into the same text as FieldText(FieldDef).
void AppendExpected(const ExpectedField& field, std::vector<std::string>& out) {
    // Appends one line for an ordinary field, but eight for an audit block, so the output can be
    // longer than the list of expected fields.
    const QString name = QString::fromUtf8(field.name);
    const QString kind = QString::fromUtf8(field.kind);
    // The entry's own name is ignored here; the eight names, kinds and sizes are fixed, and their
    // order must match the order in the stored definition.
    if (kind == QStringLiteral("audit block")) {
        out.push_back(FieldText(QStringLiteral("UpdLoc"), QStringLiteral("Word"), 0, 0, false, QString()));
        out.push_back(FieldText(QStringLiteral("UpdDate"), QStringLiteral("DateTime"), 0, 0, false, QString()));
        out.push_back(FieldText(QStringLiteral("UpdUser"), QStringLiteral("Link"), 12, 0, false, QString()));
        out.push_back(FieldText(QStringLiteral("UpdWS"), QStringLiteral("Text"), 15, 0, false, QString()));
        out.push_back(FieldText(QStringLiteral("Add Loc"), QStringLiteral("Word"), 0, 0, false, QString()));
        out.push_back(FieldText(QStringLiteral("Add Date"), QStringLiteral("DateTime"), 0, 0, false, QString()));
        out.push_back(FieldText(QStringLiteral("Add User"), QStringLiteral("Link"), 12, 0, false, QString()));
        out.push_back(FieldText(QStringLiteral("AddWS"), QStringLiteral("Text"), 15, 0, false, QString()));
        return;
    }
    // The patterns are static so that they are compiled once, and anchored so that a kind with
    // extra words fails to match and ends in the last branch.
    static const QRegularExpression text(QStringLiteral("^Text\\((\\d+)\\)(, required)?$"));
    static const QRegularExpression floatKind(QStringLiteral("^Float\\((\\d+), (\\d+)\\)$"));
    static const QRegularExpression enumKind(QStringLiteral("^Enum \"(.*)\"$"));
    // Both wordings give the same line, since a link key is just a required link at field level.
    // That it is the key shows only in the index texts.
    if (kind == QStringLiteral("Link key") || kind == QStringLiteral("Link, required")) {
        out.push_back(FieldText(name, QStringLiteral("Link"), 12, 0, true, QString()));
    } else if (kind == QStringLiteral("Link")) {
        out.push_back(FieldText(name, QStringLiteral("Link"), 12, 0, false, QString()));
    } else if (auto m = text.match(kind); m.hasMatch()) {
        // Group 2 is the optional ", required" part, so "Text(80)" gives size 80 and not required,
        // while "Text(12), required" gives size 12 and required.
        out.push_back(FieldText(name, QStringLiteral("Text"), m.captured(1).toInt(), 0, m.hasCaptured(2), QString()));
    } else if (auto f = floatKind.match(kind); f.hasMatch()) {
        out.push_back(
            FieldText(name, QStringLiteral("Float"), f.captured(1).toInt(), f.captured(2).toInt(), false, QString()));
    } else if (kind == QStringLiteral("Money")) {
        // Money keeps its own kind name but carries a fixed size of 10 with 2 decimals, unlike the
        // plain kinds below, which have 0.0.
        out.push_back(FieldText(name, kind, 10, 2, false, QString()));
    } else if (kind == QStringLiteral("Enum HoursType")) {
        // The hours types come from one shared constant instead of being spelled out in quotes for
        // each field.
        out.push_back(FieldText(name, QStringLiteral("Enum"), 0, 0, false, QString::fromUtf8(kExpectedHoursTypes)));
    } else if (auto e = enumKind.match(kind); e.hasMatch()) {
        out.push_back(FieldText(name, QStringLiteral("Enum"), 0, 0, false, e.captured(1)));
    } else {
        static const QStringList plain = {
            QStringLiteral("Word"), QStringLiteral("Integer"), QStringLiteral("Boolean"), QStringLiteral("DateTime"),
            QStringLiteral("Date"), QStringLiteral("Time"),    QStringLiteral("Memo"),    QStringLiteral("Blob")};
        // ADD_FAILURE marks the test as failed without stopping it. The line is still appended, so
        // later fields stay lined up in the comparison.
        if (!plain.contains(kind)) ADD_FAILURE() << "kind not understood: " << field.kind;
        out.push_back(FieldText(name, kind, 0, 0, false, QString()));
    }
}

std::vector<std::string> ExpectedFieldTexts(const std::vector<ExpectedField>& fields) {
    std::vector<std::string> out;
    for (const ExpectedField& f : fields) AppendExpected(f, out);
    return out;
}

// A negative count means up to the last field. A range that runs past the end is cut short, so a
// missing field appears as a list mismatch instead of an out-of-range read.
std::vector<std::string> FieldTexts(const TableDef& def, int from = 0, int count = -1) {
    std::vector<std::string> out;
    const int end = count < 0 ? def.FieldCount() : from + count;
    for (int i = from; i < end && i < def.FieldCount(); ++i) out.push_back(FieldText(def.Field(i)));
    return out;
}

std::vector<std::string> FieldNames(const TableDef& def, int from = 0) {
    std::vector<std::string> out;
    for (int i = from; i < def.FieldCount(); ++i) out.push_back(Std(def.Field(i).name));
    return out;
}

// Gives for example "Link (Link) key, unique, case-insensitive". Options are listed in the fixed
// order tested here, so expected option strings must use that order too.
std::string IndexText(const IndexDef& ix) {
    QStringList options;
    if (ix.IsKey()) options << QStringLiteral("key");
    if (ix.IsUnique()) options << QStringLiteral("unique");
    if (ix.IsDescending()) options << QStringLiteral("descending");
    if (ix.IsCaseInsensitive()) options << QStringLiteral("case-insensitive");
    // An index without options ends in ") " with a trailing space, which ExpectedIndexTexts
    // produces as well.
    return Std(ix.name + QStringLiteral(" (") + ix.fields.join(QLatin1Char(',')) + QStringLiteral(") ") +
               options.join(QStringLiteral(", ")));
}

std::vector<std::string> IndexTexts(const TableDef& def) {
    std::vector<std::string> out;
    for (const IndexDef& ix : def.Indexes()) out.push_back(IndexText(ix));
    return out;
}

// Field names and options are taken over as written, so a multi-field index must be given with
// commas and no spaces to equal IndexText.
std::vector<std::string> ExpectedIndexTexts(const std::vector<ExpectedIndex>& indexes) {
    std::vector<std::string> out;
    for (const ExpectedIndex& ix : indexes) {
        out.push_back(std::string(ix.name) + " (" + ix.fields + ") " + ix.options);
    }
    return out;
}

// A new database in a private folder opened by the data module at location 3.
class SchemaTest : public ::testing::Test {
protected:
    // The clock stands still until a test advances it, which lets the clocked-in test expect exact
    // numbers.
    SchemaTest() : m_clock(FixedClock::AtLocal(QDateTime(QDate(2024, 3, 5), QTime(15, 20)))) {}

    void SetUp() override { Open(); }

    // Opens the folder's database (again) as a workstation does at start-up.
    void Open() {
        // The data module holds on to the database it was built with, so it goes first. The
        // database is then reset separately, because make_unique would otherwise open the folder a
        // second time before the assignment destroyed the old object.
        m_dm.reset();
        m_db.reset();
        m_db = std::make_unique<Database>(SqliteEngine::OpenFolder(m_dir.Path()), m_clock, nullptr);
        // Location, workstation and the restructure callback are set before OpenAll, so that they
        // already apply while the tables are being opened.
        m_db->Context().location = kLocation;
        m_db->Context().workstation = QStringLiteral("WS1");
        // Collects the names of tables reported for restructuring. Open does not clear the list,
        // so it covers all openings within one test.
        m_db->restructure = [this](Tdb& table, const TableDef&) { m_restructured << table.TableName(); };
        m_dm = std::make_unique<DataModule>(*m_db);
        m_dm->OpenAll();
    }

    // The column names of a table as the database engine itself has them.
    std::vector<std::string> Columns(const QString& table) {
        std::unique_ptr<Statement> s =
            m_db->Db().Prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
        // Parameters are numbered from 1, whereas result columns are read from 0.
        s->Bind(1, Value(table));
        std::vector<std::string> out;
        while (s->Step()) out.push_back(Std(s->Text(0)));
        return out;
    }

    // Appears again in the counter test, both as the ID of the counter row and as the location
    // part of a new link.
    static constexpr std::uint16_t kLocation = 3;
    // Members are destroyed in reverse order: the data module goes before the database, and the
    // database before the clock and the folder it uses. Keep this order when adding members.
    TempDir m_dir;
    FixedClock m_clock;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<DataModule> m_dm;
    QStringList m_restructured;
};

// Compares each expected table on three levels: the definition stored in the database, the columns
// the engine really has, and the properties of the live table object.
TEST_F(SchemaTest, NewDatabaseHoldsEveryTableAsExpected) {
    for (const ExpectedTable& t : ExpectedTables()) {
        const QString name = QString::fromUtf8(t.name);
        SCOPED_TRACE(t.name);
        std::optional<TableDef> stored = m_db->StoredDefinition(name);
        // ASSERT ends the test here, since the lines below dereference the definition.
        ASSERT_TRUE(stored.has_value());
        const std::vector<std::string> expected = ExpectedFieldTexts(t.fields);
        EXPECT_EQ(FieldTexts(*stored), expected);
        EXPECT_EQ(IndexTexts(*stored), ExpectedIndexTexts(t.indexes));
        EXPECT_EQ(stored->BlockSize(), t.blockSize);

        std::vector<std::string> names;
        // Takes the text before the first separator, so "ID | Text | 12.0 || " gives "ID". Audit
        // blocks are already expanded by now, so their eight columns are included.
        for (const std::string& f : expected) names.push_back(f.substr(0, f.find(" | ")));
        EXPECT_EQ(Columns(name), names);

        Tdb* table = m_db->FindTable(name);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(Std(table->screenClass), t.screenClass);
        EXPECT_EQ(Std(table->recordCaption), t.recordCaption);
        EXPECT_EQ(Std(table->KeyField()), t.keyField);
        EXPECT_EQ(Std(table->infoExpression), t.infoExpression);
    }
}

TEST_F(SchemaTest, TablesOpenInTheFixedOrder) {
    // Two different orders are fixed here: TableNames starts with Log, while Tables starts with
    // Per and has Log fourth. The security rights and the id counters follow the second one.
    EXPECT_EQ(m_dm->TableNames(), QStringList({"Log", "Per", "Times", "In", "User", "Mail", "Sent", "Est", "Acct",
                                               "Dept", "Loc", "SP", "ID"}));
    QStringList moduleOrder;
    for (const Tdb* t : m_dm->Tables()) moduleOrder << t->TableName();
    EXPECT_EQ(moduleOrder, QStringList({"Per", "Times", "In", "Log", "User", "Mail", "Acct", "Dept", "Loc", "SP",
                                        "Sent", "Est", "ID"}));
}

TEST_F(SchemaTest, SecurityProfilesHoldTableThenCommandThenReportRights) {
    std::optional<TableDef> sp = m_db->StoredDefinition(QStringLiteral("SP"));
    ASSERT_TRUE(sp.has_value());
    // The first 11 fields are the link, the eight audit fields, ID and Description. From position
    // 11 on there are only rights.
    EXPECT_EQ(FieldTexts(*sp, 0, 11),
              ExpectedFieldTexts(
                  {{"Link", "Link key"}, {"", "audit block"}, {"ID", "Text(12)"}, {"Description", "Text(80)"}}));
    EXPECT_EQ(IndexTexts(*sp), ExpectedIndexTexts({{"Link", "Link", "key, unique, case-insensitive"},
                                                   {"Updated", "UpdDate", ""},
                                                   {"ID", "ID", "unique"}}));

    // Rights come in groups of four per table, in the module's table order. Log has just the FV
    // right and the ID table has none, which makes 11 * 4 + 1 = 45.
    std::vector<std::string> expected = {
        "FVPer",  "FAPer",  "FEPer",  "FDPer",  "FVTimes", "FATimes", "FETimes", "FDTimes", "FVIn",
        "FAIn",   "FEIn",   "FDIn",   "FVLog",  "FVUser",  "FAUser",  "FEUser",  "FDUser",  "FVMail",
        "FAMail", "FEMail", "FDMail", "FVAcct", "FAAcct",  "FEAcct",  "FDAcct",  "FVDept",  "FADept",
        "FEDept", "FDDept", "FVLoc",  "FALoc",  "FELoc",   "FDLoc",   "FVSP",    "FASP",    "FESP",
        "FDSP",   "FVSent", "FASent", "FESent", "FDSent",  "FVEst",   "FAEst",   "FEEst",   "FDEst",
    };
    // Guards the literal 45 used as an offset further down.
    ASSERT_EQ(expected.size(), 45u);
    const std::vector<std::string> commandRights = {
        "CMPRINTERSETUP",
        "CMLOADREPORT",
        "CMPACKFILES",
        "CMCREATEDEMODATA",
        "CMCHANGEPASSWORD",
        "CMEXITPROGRAM",
        "FVRESO",
        "FENETWORK",
        "CMWS",
        "CMCLOCKIN",
        "CMCLOCKOUT",
        "CMREPORTS",
        "CMCLOCKEVERYONEOUT",
        "CMCHANGEJOBS",
        "CMPAUSE",
        "CMRESUME",
        "CMUPDPARENT",
        "CMEXPORTQUICKBOOKS",
        "CMIMPORTQUICKBOOKS",
        "CMBACKUPDATA",
        "CMIMPORTDATA",
        "CMBACKUPALLDATA",
        "CMRESTOREFROMBACKUP",
        "CMIMPORTFROMHORVIK",
        "CMTIMECLOCK",
        "CMSHOWTOOLBAR",
        "CMSHOWCLOCKEDIN",
        "CMCALCULATOR",
        "CMCALENDAR",
        "CMSHOWTINYTOOLBAR",
        "CMTRAYICON",
        "NEXTWINDOW",
        "PREVIOUSWINDOW",
        "ABOUT",
        "CMHELP",
        "CMEXPORTCHANGED",
        "CMIMPORTCHANGED",
        "MANAGERCLOCKOUT",
        "DEPARTMENTIGNOREDEPARTMENTS",
        "REPORTSHOWPAYONREPORTS",
        "MAILDELETEALL",
        "EMPLOYEEEDITPASSWORD",
        "EMPLOYEEEDITSECURITY",
        "CLOCKEDINEDITNOTESONLY",
        "ASKPASSWORDFOREMPLREPORTS",
        "PRINTREPORTS",
        "DISABLETASKBAR",
        "CMADPEXPORT",
        "CMPAYCHEXEXPORT",
        "CMSHARPEXPORT",
        "DISABLEANON",
        "DISABLECLOCKINLIST",
        "CMREGFP",
        "EDITOWNTIME",
        "DISABLELOGINLIST",
        "CMACCRUE",
        "SETUPWIZARD",
        "CMPAYROLLCS",
        "CMUSEFLASH",
        "SHOWOWNTIMES",
        "CMEXPORTTELE",
        "CMIMPORTTELE",
        "CMEXPORTDATATEL",
        "CMEASYPAY",
        "CMSHOWDAYHOURS",
        "CMSHOWWEEKHOURS",
        "CMSHOWHOURS",
        "FVPERWAGE",
    };
    expected.insert(expected.end(), commandRights.begin(), commandRights.end());
    const char* const hex = "0123456789ABCDEF";
    // Report numbers are written as two upper-case hex digits after ten zeros: n = 10 ends in 0A,
    // and n = 50 ends in 32, from 50 / 16 = 3 and 50 % 16 = 2. The user reports below count in
    // decimal.
    for (int n = 1; n <= 50; ++n) expected.push_back(std::string("RPT0000000000") + hex[n / 16] + hex[n % 16]);
    for (int n = 1; n <= 50; ++n) expected.push_back("USERREPORT" + std::to_string(n));

    // Checks the construction of the expected list itself: the 50th report right follows the table
    // and command rights at offset 49.
    EXPECT_EQ(expected.at(45 + commandRights.size() + 49), "RPT000000000032");
    EXPECT_EQ(FieldNames(*sp, 11), expected);
    // FieldNames compares names alone, so the kinds need a check of their own.
    for (int i = 11; i < sp->FieldCount(); ++i)
        EXPECT_EQ(sp->Field(i).kind, FieldKind::Boolean) << Std(sp->Field(i).name);

    int fvTimes = 0;
    // Counts without regard to case, so a second field that differs from FVTimes only in case
    // would make the total 2.
    for (const FieldDef& f : sp->Fields())
        fvTimes += f.name.compare(QStringLiteral("fvTimes"), Qt::CaseInsensitive) == 0;
    EXPECT_EQ(fvTimes, 1);
    EXPECT_EQ(Std(m_dm->Sp().screenClass), "TSecScr");
    EXPECT_EQ(Std(m_dm->Sp().recordCaption), "Security Profile");
}

TEST_F(SchemaTest, IdTableCountsEveryTableWithLinksInModuleOrder) {
    std::optional<TableDef> ids = m_db->StoredDefinition(QStringLiteral("ID"));
    ASSERT_TRUE(ids.has_value());
    EXPECT_EQ(FieldTexts(*ids, 0, 1), ExpectedFieldTexts({{"ID", "Word"}}));
    // The counters follow the module's table order, with Loc and ID itself left out.
    EXPECT_EQ(FieldNames(*ids), std::vector<std::string>({"ID", "NextIDPer", "NextIDTimes", "NextIDIn", "NextIDLog",
                                                          "NextIDUser", "NextIDMail", "NextIDAcct", "NextIDDept",
                                                          "NextIDSP", "NextIDSent", "NextIDEst"}));
    // Starts at 1 because field 0 is the Word field ID, checked above.
    for (int i = 1; i < ids->FieldCount(); ++i) EXPECT_EQ(ids->Field(i).kind, FieldKind::Integer);
    EXPECT_TRUE(ids->Indexes().empty());
    EXPECT_EQ(Std(m_dm->Id().recordCaption), "ID File");
    EXPECT_EQ(Std(m_dm->Id().KeyField()), "ID");
}

// Guards against a stored definition that reads back differently from the one in code, which would
// show up as a restructure at a normal start.
TEST_F(SchemaTest, SecondOpenFindsStoredDefinitionsEqualAndKeepsData) {
    EXPECT_TRUE(m_restructured.isEmpty());
    // One row is written before the second opening, so that the count at the end can show the data
    // survived it.
    Record job = m_dm->Acct().NewImage();
    job.Set(Acct::ID, Value("PAINT"));
    m_dm->Acct().InsertImage(job);

    // Replaces both the database and the data module, so table references taken earlier must not
    // be used after this call.
    Open();

    EXPECT_TRUE(m_restructured.isEmpty()) << Std(m_restructured.join(QLatin1Char(',')));
    for (const auto& table : m_db->Tables()) {
        SCOPED_TRACE(Std(table->TableName()));
        EXPECT_TRUE(table->IsOpen());
        std::optional<TableDef> stored = m_db->StoredDefinition(table->TableName());
        ASSERT_TRUE(stored.has_value());
        // Compares the definition read back from the database with the one the live table was
        // opened with.
        EXPECT_TRUE(stored->SameStructure(table->Def()));
    }
    EXPECT_EQ(m_dm->Acct().Select(Query()).size(), 1u);
}

TEST_F(SchemaTest, EnumListsAreRegisteredUnderTheirFieldNames) {
    // Split at the commas because the registry returns a list. The comparison below is sensitive
    // to the order of the items.
    const QStringList hoursTypes = QString::fromUtf8(kExpectedHoursTypes).split(QLatin1Char(','));
    const std::vector<std::pair<const char*, QStringList>> cases = {
        {"Time HT", hoursTypes},
        {"IN HT", hoursTypes},
        {"priority", {"Low", "Medium", "High"}},
        {"SentPriority", {"Low", "Medium", "High"}},
        {"HoursFormat", {"Short", "Long", "Decimal"}},
        {"SD2StartDay", {"Any Day", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}},
        {"Per Round Method Out", {"Average", "Up", "Down"}},
    };
    for (const auto& [field, items] : cases) {
        const QStringList* found = m_db->Enums().Find(QString::fromUtf8(field));
        // Stops at a missing list, because the pointer is dereferenced on the next line.
        ASSERT_NE(found, nullptr) << field;
        EXPECT_EQ(*found, items) << field;
    }
}

struct PeriodCase {
    const char* name;
    double inSeconds;   // from 2024-03-05 08:00 local; NaN for an empty date
    double outSeconds;  // from the same origin; NaN for an empty date
    HoursFormat format;
    int places;
    // Expected seconds. Short rounds to whole minutes with 30 seconds going up, so 28829 gives
    // 28800 and 28830 gives 28860; Long and Decimal keep the seconds.
    double seconds;
    // Expected hours, rounded to the given places with exact halves going to the even digit: 450 s
    // is 0.125 and gives 0.12, 1350 s is 0.375 and gives 0.38.
    double hours;
};

// gtest finds this function through the argument's namespace and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

// NaN stands for an empty date and has to be tested with isnan, because it compares unequal even
// to itself.
DateTime PeriodEnd(double offsetSeconds) {
    if (std::isnan(offsetSeconds)) return DateTime();
    return DateTime::FromParts(2024, 3, 5, 8).AddSeconds(offsetSeconds);
}

// Inherits the fixture as well, so each row of the table below runs on a new database of its own.
class PeriodTest : public SchemaTest, public ::testing::WithParamInterface<PeriodCase> {};

// Seconds and Hours of a time record through the fields the Times table adds, and of a clocked-in row
// whose period runs until now.
TEST_P(PeriodTest, SecondsAndHours) {
    const PeriodCase& c = GetParam();
    m_dm->SetHoursDisplay({c.format, c.places});
    Record times = m_dm->Times().NewImage();
    times.Set(Times::InDate, Value(PeriodEnd(c.inSeconds)));
    times.Set(Times::OutDate, Value(PeriodEnd(c.outSeconds)));
    std::optional<Value> seconds = m_dm->Times().DerivedValue(QStringLiteral("Seconds"), times);
    std::optional<Value> hours = m_dm->Times().DerivedValue(QStringLiteral("Hours"), times);
    ASSERT_TRUE(seconds.has_value() && hours.has_value());
    // The comparison is exact, so the rounded result must be the same double as the literal in the
    // table.
    EXPECT_EQ(seconds->ToNumber(), c.seconds);
    EXPECT_EQ(hours->ToNumber(), c.hours);

    // For a clocked-in row the out time plays the part of the current time and is passed in
    // directly. Rows without an out date have no such moment and are skipped.
    if (!std::isnan(c.outSeconds)) {
        Record in = m_dm->In().NewImage();
        in.Set(In::InDate, Value(PeriodEnd(c.inSeconds)));
        EXPECT_EQ(schema::InSeconds(in, PeriodEnd(c.outSeconds), m_dm->HoursDisplaySettings()), c.seconds);
        EXPECT_EQ(schema::InHours(in, PeriodEnd(c.outSeconds), m_dm->HoursDisplaySettings()), c.hours);
    }
}

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr double kHour = 3600;

INSTANTIATE_TEST_SUITE_P(
    Periods, PeriodTest,
    ::testing::Values(PeriodCase{"OutBeforeIn", 0, -kHour, HoursFormat::Long, 2, 0, 0},
                      PeriodCase{"NoOutDate", 0, kNone, HoursFormat::Long, 2, 0, 0},
                      PeriodCase{"NoInDate", kNone, 0, HoursFormat::Long, 2, 0, 0},
                      PeriodCase{"SameMoment", 0, 0, HoursFormat::Short, 2, 0, 0},
                      PeriodCase{"ShortDrops29Seconds", 0, 8 * kHour + 29, HoursFormat::Short, 2, 28800, 8.01},
                      PeriodCase{"ShortRounds30SecondsUp", 0, 8 * kHour + 30, HoursFormat::Short, 2, 28860, 8.01},
                      PeriodCase{"LongKeepsSeconds", 0, 8 * kHour + 29, HoursFormat::Long, 2, 28829, 8.01},
                      PeriodCase{"DecimalKeepsSeconds", 0, 8 * kHour + 30, HoursFormat::Decimal, 2, 28830, 8.01},
                      PeriodCase{"TwoPlaces", 0, 7 * kHour + 20 * 60, HoursFormat::Short, 2, 26400, 7.33},
                      PeriodCase{"FourPlaces", 0, 7 * kHour + 20 * 60, HoursFormat::Decimal, 4, 26400, 7.3333},
                      PeriodCase{"HalfGoesDownToEven", 0, 7 * 60 + 30, HoursFormat::Long, 2, 450, 0.12},
                      PeriodCase{"HalfGoesUpToEven", 0, 22 * 60 + 30, HoursFormat::Long, 2, 1350, 0.38},
                      PeriodCase{"WholeHoursHalfDown", 0, 6.5 * kHour, HoursFormat::Short, 0, 23400, 6},
                      PeriodCase{"WholeHoursHalfUp", 0, 7.5 * kHour, HoursFormat::Short, 0, 27000, 8},
                      PeriodCase{"AcrossMidnight", 15 * kHour, 25 * kHour + 15 * 60, HoursFormat::Decimal, 2, 36900,
                                 10.25}),
    [](const ::testing::TestParamInfo<PeriodCase>& row) { return std::string(row.param.name); });

TEST_F(SchemaTest, ClockedInPeriodRunsUntilTheWorkstationClock) {
    // The fixed clock stands at 2024-03-05 15:20 local time.
    m_dm->SetHoursDisplay({HoursFormat::Short, 2});
    Record in = m_dm->In().NewImage();
    in.Set(In::InDate, Value(DateTime::FromParts(2024, 3, 5, 8)));
    // From 08:00 to 15:20 is 7 h 20 min, or 26400 s, and 26400 / 3600 rounds to 7.33.
    EXPECT_EQ(m_dm->In().DerivedValue(QStringLiteral("Seconds"), in)->ToNumber(), 26400);
    EXPECT_EQ(m_dm->In().DerivedValue(QStringLiteral("Hours"), in)->ToNumber(), 7.33);
    // Moves the clock to 16:05. The same unchanged record must now give 29100 / 3600 = 8.08, so
    // the value may not be kept from the earlier call.
    m_clock.AdvanceMs(45 * 60 * 1000);
    EXPECT_EQ(m_dm->In().DerivedValue(QStringLiteral("Hours"), in)->ToNumber(), 8.08);
}

TEST_F(SchemaTest, TakenCodesGetANumberAppended) {
    struct Step {
        const char* table;
        const char* id;
        int acctType;  // -1: the table has none
        const char* stored;
    };
    // Jobs and phases share one code space, compared without case; departments and employees compare case.
    const Step steps[] = {
        {"Acct", "WELD", 0, "WELD"},   {"Acct", "WELD", 1, "WELD1"},   {"Acct", "weld", 1, "weld2"},
        {"Dept", "Shop", -1, "Shop"},  {"Dept", "SHOP", -1, "SHOP"},   {"Dept", "Shop", -1, "Shop1"},
        {"Per", "SMITH", -1, "SMITH"}, {"Per", "SMITH", -1, "SMITH1"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.table) + " " + s.id);
        Tdb* table = m_db->FindTable(QString::fromUtf8(s.table));
        Record r = table->NewImage();
        r.Set(QStringLiteral("ID"), Value(s.id));
        if (s.acctType >= 0) r.Set(Acct::AcctType, Value(s.acctType));
        table->InsertImage(r);
        // Looks the row up by its link because the code may have been changed on the way in. This
        // relies on r holding the link of the stored row after the insert.
        std::optional<Record> stored =
            table->First(Query().Equals(table->LinkPosition(), r.Get(table->LinkPosition())));
        ASSERT_TRUE(stored.has_value());
        // The position of ID is looked up by name, as the steps go through different tables.
        EXPECT_EQ(Std(stored->Text(stored->Def().FieldIndex(QStringLiteral("ID")))), s.stored);
    }
}

TEST_F(SchemaTest, FirstTimeRecordOfANewDatabaseGetsCounterOne) {
    // Run before anything is inserted, so that the counter row of this location exists and its
    // Times counter is still 0.
    schema::RebuildIdCounters(*m_db, false);
    const int counter = m_dm->Id().Def().FieldIndex(QStringLiteral("NextIDTimes"));
    ASSERT_GE(counter, 0);
    std::optional<Record> ids = m_dm->Id().First(Query());
    ASSERT_TRUE(ids.has_value());
    EXPECT_EQ(ids->Int(IdTable::ID), kLocation);
    EXPECT_EQ(ids->Int(counter), 0);

    Record per = m_dm->Per().NewImage();
    per.Set(Per::ID, Value("SMITH"));
    m_dm->Per().InsertImage(per);
    Record times = m_dm->Times().NewImage();
    // The employee is inserted first, so that its link is there to be referenced by the time
    // record.
    times.Set(Times::Emp, per.Get(Per::Link));
    times.Set(Times::InDate, Value(DateTime::FromParts(2024, 3, 5, 8)));
    m_dm->Times().InsertImage(times);

    // A counter of 0 still hands out number 1, not 0. Afterwards it holds 2, the next number to
    // give out.
    EXPECT_EQ(Std(times.Text(Times::Link)), Std(Link::Make(kLocation, 1)));
    EXPECT_EQ(m_dm->Id().First(Query())->Int(counter), 2);
}

}  // namespace
}  // namespace horvik::test
