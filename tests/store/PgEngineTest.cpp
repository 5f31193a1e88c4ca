/*
 * Pins down how the PostgreSQL engine behaves, first through its pure helpers for SQL text, error
 * numbers, object names and server names, then through live sessions. The PgEngineTest fixture
 * holds one store and one engine opened from that store's settings, and further sessions come from
 * OpenPg when a case needs a rival. Value, collation and concurrent-writer cases run the same
 * expectations against SQLite too, so the two engines have to agree. Failures are compared by
 * number: State turns an SQLSTATE into the code that a HorvikError carries. Statements taken from
 * the engine's cache are shared by their text, which is why helpers copy results out and call
 * Reset before returning.
 */
#include "core/HorvikError.h"
#include "core/Link.h"
#include "store/FrameworkFixture.h"
#include "store/engine/postgres/PgEngine.h"
#include "store/engine/postgres/PgSql.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

#include "support/EngineChoice.h"

namespace horvik::test {
namespace {

std::string Std(const QString& text) { return text.toStdString(); }

// A value with its kind, exact enough to tell any two doubles apart.
std::string Shown(const Value& v) {
    // The kind goes into the text, so integer 1 and text "1" compare as different even though
    // their contents print alike.
    switch (v.Kind()) {
        case ValueKind::Empty:
            return "empty";
        case ValueKind::Null:
            return "null";
        case ValueKind::Integer:
            return "integer " + std::to_string(v.ToInteger());
        case ValueKind::Number:
            // Seventeen significant digits are enough to identify a double uniquely. With fewer,
            // 0.1 + 0.2 would print the same as 0.3 and a lossy round trip would pass unnoticed.
            return "number " + Std(QString::number(v.ToNumber(), 'g', 17));
        case ValueKind::Bytes:
            return "bytes " + v.ToBytes().toHex().toStdString();
        default:
            return "text " + Std(v.ToString());
    }
}

// Goes through the same conversion the engine's codes are compared with, so expectations can be
// written as the familiar five characters.
int State(const char* sqlState) { return pg::SqlStateNumber(QByteArray(sqlState)); }

// ---- statement text, error numbers and names: no server needed ----

TEST(PgPlaceholders, QuestionMarksOutsideQuotesAndCommentsBecomeNumberedParameters) {
    struct Case {
        const char* sql;
        const char* expected;
        int parameters;
    };
    // The hard part is knowing where a quoted stretch ends. In E'\'?' the backslash escapes the
    // quote, so the question mark is still inside, while in the plain literal '\' the backslash is
    // ordinary and the literal closes at once. Block comments nest, a $fn$ body ends only at $fn$
    // and not at $$, and the dollars in a$b$c belong to an identifier. An unterminated literal
    // swallows the rest of the text, giving 0 parameters.
    const Case cases[] = {
        {"SELECT ?, ?", "SELECT $1, $2", 2},
        {"SELECT \"Why?\" FROM t WHERE \"a\"\"?\" = ?", "SELECT \"Why?\" FROM t WHERE \"a\"\"?\" = $1", 1},
        {"SELECT 'it''s ?' || ?", "SELECT 'it''s ?' || $1", 1},
        {"SELECT E'\\'?' || ?", "SELECT E'\\'?' || $1", 1},
        {"SELECT '\\' || ?", "SELECT '\\' || $1", 1},
        {"SELECT ? -- why?\n, ?", "SELECT $1 -- why?\n, $2", 2},
        {"SELECT /* a /* nested? */ still? */ ?", "SELECT /* a /* nested? */ still? */ $1", 1},
        {"SELECT $$ body ? $$, ?", "SELECT $$ body ? $$, $1", 1},
        {"SELECT $fn$ a ? $$ b ? $fn$ || ?", "SELECT $fn$ a ? $$ b ? $fn$ || $1", 1},
        {"SELECT a$b$c, ?", "SELECT a$b$c, $1", 1},
        {"WHERE lower(x COLLATE \"C\") = lower(? COLLATE \"C\")",
         "WHERE lower(x COLLATE \"C\") = lower($1 COLLATE \"C\")", 1},
        {"SELECT 'open ?", "SELECT 'open ?", 0},
        {"SELECT 1", "SELECT 1", 0},
    };
    for (const Case& c : cases) {
        const pg::TranslatedSql t = pg::TranslatePlaceholders(QString::fromUtf8(c.sql));
        EXPECT_EQ(Std(t.sql), c.expected) << c.sql;
        // The count matters apart from the text, because binding beyond it has to be refused.
        EXPECT_EQ(t.parameters, c.parameters) << c.sql;
    }
}

TEST(PgErrorNumbers, EverySqlStateHasItsOwnNumberAndBack) {
    // States made of digits keep their decimal value, so 08006 becomes 8006 and the way back must
    // pad to five characters. States with a letter are read in base 36 and moved up by 100000,
    // beyond the largest digit-only value of 99999. For 0A000 that is 10 * 46656 + 100000 =
    // 566560, and ZZZZZ gives 60566175, which still fits a 32-bit int.
    const std::pair<const char*, int> cases[] = {
        {"23505", 23505},
        {"08006", 8006},
        {"42P01", 100000 + (((4 * 36 + 2) * 36 + 25) * 36 + 0) * 36 + 1},
        {"0A000", 100000 + 10 * 36 * 36 * 36},
        {"ZZZZZ", 100000 + 36 * 36 * 36 * 36 * 36 - 1},
    };
    for (const auto& [state, number] : cases) {
        EXPECT_EQ(pg::SqlStateNumber(QByteArray(state)), number) << state;
        EXPECT_EQ(pg::SqlStateOf(number), QByteArray(state)) << state;
    }
    // "00010" and "0000A" must not meet.
    EXPECT_NE(pg::SqlStateNumber("00010"), pg::SqlStateNumber("0000A"));
    // Too short, a lower-case letter, too long: each malformed state yields 0 instead of a number
    // that could be taken for another state.
    for (const char* bad : {"2350", "23a05", "235055"}) EXPECT_EQ(pg::SqlStateNumber(QByteArray(bad)), 0) << bad;
}

TEST(PgObjectNames, LongIndexNamesStayDistinctWithinTheServersLimit) {
    EXPECT_EQ(pg::ObjectName(QStringLiteral("Times.In Date")), QStringLiteral("Times.In Date"));
    // PostgreSQL cuts identifiers after 63 bytes. These two names differ only in their 71st
    // character, so plain cutting would make them one name and the second index would collide with
    // the first.
    const QString base(70, QLatin1Char('x'));
    const QString a = pg::ObjectName(base + QStringLiteral("A"));
    const QString b = pg::ObjectName(base + QStringLiteral("B"));
    EXPECT_NE(a, b);
    // The shortened name has to be repeatable, or an index created under it could not be found
    // again by the same long name.
    EXPECT_EQ(a, pg::ObjectName(base + QStringLiteral("A")));
    // The limit counts UTF-8 bytes, not characters: 40 of these letters look short enough but take
    // 80 bytes.
    const QString wide = pg::ObjectName(QString(40, QChar(0x00E9)));  // two bytes each
    for (const QString& name : {a, b, wide}) EXPECT_LE(name.toUtf8().size(), 63) << Std(name);
}

TEST(PgServerName, NameHostAndPortAreReadFromTheStoredForm) {
    struct Case {
        const char* text;
        const char* name;
        const char* host;
        int port;
        const char* stored;
    };
    // Port 0 stands for no port given. A bracketed remark after the address is dropped, whereas
    // brackets around the address itself are IPv6 notation. In fe80::1 the several colons mark a
    // bare IPv6 address, so its last part is not taken for a port, and the stored form gains
    // brackets to keep that clear. Without an @ the whole text is the address and the name stays
    // empty.
    const Case cases[] = {
        {"Office@10.0.0.5", "Office", "10.0.0.5", 0, "Office@10.0.0.5"},
        {"Office@db.example.com:5433", "Office", "db.example.com", 5433, "Office@db.example.com:5433"},
        {"Office@10.0.0.5 [db-host]", "Office", "10.0.0.5", 0, "Office@10.0.0.5"},
        {"Office@[::1]:5433", "Office", "::1", 5433, "Office@[::1]:5433"},
        {"Front desk@fe80::1", "Front desk", "fe80::1", 0, "Front desk@[fe80::1]"},
        {"10.0.0.5:6000", "", "10.0.0.5", 6000, "10.0.0.5:6000"},
    };
    for (const Case& c : cases) {
        const PgSettings s = PgSettings::FromServerName(QString::fromUtf8(c.text));
        EXPECT_EQ(Std(s.name), c.name) << c.text;
        EXPECT_EQ(Std(s.host), c.host) << c.text;
        EXPECT_EQ(s.port, c.port) << c.text;
        EXPECT_EQ(Std(s.ServerName()), c.stored) << c.text;
        // The text names no database, so every parsed form comes out with this default, and
        // callers wanting another must set it afterwards.
        EXPECT_EQ(Std(s.database), "Current") << c.text;
    }
    // A missing address has its own message; the other failures quote the whole input. Port 70000
    // is numeric but lies above 65535, the highest TCP port.
    const std::pair<const char*, const char*> errors[] = {
        {"Office@", "Server address required"},
        {"", "Server address required"},
        {"Office@host:70000", "Invalid server address: Office@host:70000"},
        {"Office@host:abc", "Invalid server address: Office@host:abc"},
        {"Office@[::1", "Invalid server address: Office@[::1"},
    };
    for (const auto& [text, message] : errors) {
        try {
            (void)PgSettings::FromServerName(QString::fromUtf8(text));
            // Reached only when the bad text was accepted. It does not throw or return, so the
            // remaining texts are still tried.
            ADD_FAILURE() << "accepted " << text;
        } catch (const HorvikError& e) {
            EXPECT_EQ(Std(e.Text()), message) << text;
        }
    }
}

// ---- on the server ----

class PgEngineTest : public ::testing::Test {
protected:
    // The early return keeps OpenPg from reading settings through a store that was not opened.
    void SetUp() override {
        OpenTestStore(EngineKind::Postgres, m_store);
        if (m_store == nullptr) return;
        m_engine = OpenPg();
    }

    // Each call opens a separate session on the same database, which lets a test set two of them
    // against each other.
    [[nodiscard]] std::unique_ptr<PgEngine> OpenPg() const { return PgEngine::Open(m_store->Settings()); }

    // Asks the server for the value in force in this session, so it shows what really took effect.
    // The server reports time-outs with their unit, as in "10s". The text is copied out before
    // Reset gives the cached statement back for the next call.
    static QString Setting(Engine& engine, const char* name) {
        Statement& s = engine.Cached(QStringLiteral("SELECT current_setting(?)"));
        s.Bind(1, Value(QString::fromLatin1(name)));
        QString value = s.Step() ? s.Text(0) : QString();
        s.Reset();
        return value;
    }

    // Reads the first column of the first row. No row at all gives -1, which cannot be mistaken
    // for a count of zero.
    static std::int64_t Count(Engine& engine, const QString& sql) {
        Statement& s = engine.Cached(sql);
        std::int64_t n = s.Step() ? s.Int64(0) : -1;
        s.Reset();
        return n;
    }

    // The error a piece of work fails with; fails the test when it does not fail.
    static HorvikError FailureOf(const std::function<void()>& work) {
        // Only HorvikError is caught; another exception type leaves this helper and fails the test
        // by itself.
        try {
            work();
        } catch (const HorvikError& e) {
            return e;
        }
        ADD_FAILURE() << "no error";
        // The failure is already recorded, so an error with empty text is enough for the caller's
        // comparisons to go on.
        return HorvikError(QString());
    }

    // Declared before the engine and therefore destroyed after it: the session is closed before
    // its store goes away.
    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<PgEngine> m_engine;
};

TableDef OneColumnPerKind() {
    // Columns are named after their kinds, and the round-trip cases pick their column by these
    // names. Renaming one here means changing the cases that use it.
    TableDef def(QStringLiteral("RoundTrip"));
    def.DefineText(QStringLiteral("Text"), 255);
    def.DefineMemo(QStringLiteral("Memo"));
    def.DefineInteger(QStringLiteral("Integer"));
    def.DefineBoolean(QStringLiteral("Boolean"));
    def.DefineMoney(QStringLiteral("Money"));
    def.DefineFloat(QStringLiteral("Float"), 10, 2);
    def.DefineDateTime(QStringLiteral("DateTime"));
    def.DefineBlob(QStringLiteral("Blob"));
    return def;
}

// A column read the way the framework reads its kind, Boolean and Money left as the stored integer.
Value ReadAs(FieldKind kind, const Statement& s) {
    // NULL has to be asked for first, so that a missing value stays distinct from empty text or a
    // zero returned by the typed getters.
    if (s.IsNull(0)) return Value();
    switch (kind) {
        case FieldKind::Link:
        case FieldKind::Text:
        case FieldKind::Memo:
            return Value(s.Text(0));
        case FieldKind::Float:
        case FieldKind::DateTime:
        case FieldKind::Date:
        case FieldKind::Time:
            return Value(s.Double(0));
        case FieldKind::Blob:
            return Value(s.Bytes(0));
        default:
            return Value(s.Int64(0));
    }
}

TEST_F(PgEngineTest, ValuesReadBackAsTheEmbeddedEngineReadsThem) {
    // What goes in and what comes out are kept apart because the column's kind, not the bound
    // value's kind, decides the result.
    struct Case {
        const char* name;
        const char* column;
        Value bound;
        Value read;
    };
    QByteArray allBytes;
    // Includes the zero byte, which would end the data early if it were ever handled as a C
    // string.
    for (int i = 0; i < 256; ++i) allBytes.append(static_cast<char>(i));
    // The last character lies outside the 16-bit range: two code units in a QString but four bytes
    // in UTF-8, so a conversion that works unit by unit would break it.
    const QString awkward = QStringLiteral("it's \"?\" \u2013 \u00fcn\u00ef \U0001F600");
    const double inexact = 0.1 + 0.2;
    // The later rows fix the conversions on binding. A fraction sent to a whole-number column is
    // cut, 7.9 to 7, where PostgreSQL's own cast would round to 8. Money goes into a float column
    // as its raw units, 125000 to 125000.0, and true becomes the text "1" rather than PostgreSQL's
    // "true".
    const Case cases[] = {
        {"quotes, a question mark and non-ASCII text", "Text", Value(awkward), Value(awkward)},
        {"empty text", "Text", Value(QStringLiteral("")), Value(QStringLiteral(""))},
        {"no value", "Text", Value(), Value()},
        {"a long memo", "Memo", Value(QString(100000, QLatin1Char('m'))), Value(QString(100000, QLatin1Char('m')))},
        {"the largest integer", "Integer", Value(std::numeric_limits<std::int64_t>::max()),
         Value(std::numeric_limits<std::int64_t>::max())},
        {"the smallest integer", "Integer", Value(std::numeric_limits<std::int64_t>::min()),
         Value(std::numeric_limits<std::int64_t>::min())},
        {"yes", "Boolean", Value(true), Value(std::int64_t{1})},
        {"no", "Boolean", Value(false), Value(std::int64_t{0})},
        {"money as its units", "Money", Value(Money::FromUnits(-1234567890123)), Value(std::int64_t{-1234567890123})},
        {"a sum no double holds exactly", "Float", Value(inexact), Value(inexact)},
        {"the smallest double", "Float", Value(5e-324), Value(5e-324)},
        {"the largest double", "Float", Value(std::numeric_limits<double>::max()),
         Value(std::numeric_limits<double>::max())},
        {"infinity", "Float", Value(std::numeric_limits<double>::infinity()),
         Value(std::numeric_limits<double>::infinity())},
        {"a date-time as its day count", "DateTime", Value(DateTime(46375.563020833336)), Value(46375.563020833336)},
        {"every byte", "Blob", Value(allBytes), Value(allBytes)},
        {"an empty blob", "Blob", Value(QByteArray("")), Value(QByteArray())},
        {"digits into a whole-number column", "Integer", Value(QStringLiteral("42")), Value(std::int64_t{42})},
        {"a fraction into a whole-number column", "Integer", Value(7.9), Value(std::int64_t{7})},
        {"a whole number into a float column", "Float", Value(7), Value(7.0)},
        {"money into a float column", "Float", Value(Money::FromUnits(125000)), Value(125000.0)},
        {"yes into a text column", "Text", Value(true), Value(QStringLiteral("1"))},
        {"a number into a text column", "Text", Value(7.5), Value(QStringLiteral("7.5"))},
    };
    const TableDef def = OneColumnPerKind();
    for (EngineKind kind : {EngineKind::Sqlite, EngineKind::Postgres}) {
        // The store is declared ahead of its engine so that the engine is closed first at the end
        // of each round.
        TestStore store(kind);
        std::unique_ptr<Engine> engine = store.Open();
        engine->CreateTable(def);
        for (const Case& c : cases) {
            const QString column = Engine::Quote(QString::fromLatin1(c.column));
            // Emptying the table leaves the row of the current case as the only one, so the SELECT
            // needs no condition.
            engine->Execute(QStringLiteral("DELETE FROM \"RoundTrip\""));
            // Cases on the same column share this statement text, so one cached statement is bound
            // with integers, text and fractions in turn. A parameter type settled by the first
            // value would show up here.
            Statement& insert =
                engine->Cached(QStringLiteral("INSERT INTO \"RoundTrip\" (") + column + QStringLiteral(") VALUES (?)"));
            insert.Bind(1, c.bound);
            insert.Step();
            insert.Reset();
            Statement& select =
                engine->Cached(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM \"RoundTrip\""));
            ASSERT_TRUE(select.Step()) << c.name;
            // The value is taken before Reset, while the statement still stands on its row.
            const Value read = ReadAs(def.Field(def.FieldIndex(QString::fromLatin1(c.column))).kind, select);
            select.Reset();
            EXPECT_EQ(Shown(read), Shown(c.read)) << EngineKindName(kind) << ": " << c.name;
        }
    }
}

TEST_F(PgEngineTest, CaseInsensitiveTextFoldsAsciiOnlyAndSortsByteByByte) {
    const QStringList names = {QStringLiteral("cherry"), QStringLiteral("\u00c9clair"), QStringLiteral("Banana"),
                               QStringLiteral("_under"), QStringLiteral("\u00e9clair"), QStringLiteral("Zebra"),
                               QStringLiteral("apple")};
    // Shows that folding goes to lower case: the underscore (0x5F) sorts before "a" (0x61) but
    // after "Z" (0x5A), so folding to upper case would put "_under" behind "Zebra". The accented
    // names begin with byte 0xC3 in UTF-8 and follow all the ASCII ones.
    const QStringList byNoCase = {QStringLiteral("_under"),     QStringLiteral("apple"), QStringLiteral("Banana"),
                                  QStringLiteral("cherry"),     QStringLiteral("Zebra"), QStringLiteral("\u00c9clair"),
                                  QStringLiteral("\u00e9clair")};
    // Plain byte order: capitals, then the underscore, then small letters. The two accented names
    // are 0xC3 0x89 and 0xC3 0xA9, so the capital comes first here as well.
    const QStringList byCase = {QStringLiteral("Banana"),     QStringLiteral("Zebra"),  QStringLiteral("_under"),
                                QStringLiteral("apple"),      QStringLiteral("cherry"), QStringLiteral("\u00c9clair"),
                                QStringLiteral("\u00e9clair")};
    FixedClock clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 19), QTime(13, 30, 5)));
    for (EngineKind kind : {EngineKind::Sqlite, EngineKind::Postgres}) {
        SCOPED_TRACE(EngineKindName(kind));
        TestStore store(kind);
        Database db(store.Open(), clock, nullptr);
        // Field 0 has the case-insensitive unique index and field 1 has none. Both receive the
        // same text, so one set of rows can be listed in either order.
        Tdb& t = db.AddTable(std::make_unique<Tdb>(db, QStringLiteral("Names"), [](TableDef& def) {
            def.DefineText(QStringLiteral("Name"), 30);
            def.DefineText(QStringLiteral("Exact"), 30);
            def.DefineIndex(QStringLiteral("Name"), QStringLiteral("Name"), kIndexUnique | kIndexCaseInsensitive);
        }));
        t.OpenChecked();
        for (const QString& n : names) {
            Record r = t.NewImage();
            r.Set(0, Value(n));
            r.Set(1, Value(n));
            t.InsertImage(r);
        }
        auto listed = [&](const Query& q) {
            QStringList out;
            for (const Record& r : t.Select(q)) out << r.Text(0);
            return out;
        };
        EXPECT_EQ(listed(Query().ByIndex(QStringLiteral("Name"))), byNoCase);
        EXPECT_EQ(listed(Query().OrderBy(1)), byCase);
        Record found = t.NewImage();
        EXPECT_TRUE(t.FindImage(0, Value(QStringLiteral("BANANA")), found));
        EXPECT_EQ(found.Text(0), QStringLiteral("Banana"));
        // Only ASCII letters fold: the two accented names are different keys.
        EXPECT_TRUE(t.FindImage(0, Value(QStringLiteral("\u00e9CLAIR")), found));
        EXPECT_EQ(found.Text(0), QStringLiteral("\u00e9clair"));
        // "APPLE" folds to the key of "apple", so the unique index must refuse it. The record
        // count afterwards shows that the refused row left nothing behind.
        Record twin = t.NewImage();
        twin.Set(0, Value(QStringLiteral("APPLE")));
        EXPECT_THROW(t.InsertImage(twin), HorvikError);
        EXPECT_EQ(t.RecordCount(), names.size());
    }
}

TEST_F(PgEngineTest, PlaceholdersInsideQuotedNamesAndLiteralsStayText) {
    TableDef def(QStringLiteral("Why?"));
    def.DefineText(QStringLiteral("What?"), 20);
    def.DefineText(QStringLiteral("Note"), 20);
    m_engine->CreateTable(def);
    // Four question marks, one parameter: the marks in the table name, the column name and the
    // literal must reach the server unchanged.
    Statement& insert =
        m_engine->Cached(QStringLiteral("INSERT INTO \"Why?\" (\"What?\", \"Note\") VALUES (?, 'why?')"));
    insert.Bind(1, Value(QStringLiteral("because")));
    insert.Step();
    Statement& select = m_engine->Cached(QStringLiteral("SELECT \"Note\" FROM \"Why?\" WHERE \"What?\" = ?"));
    select.Bind(1, Value(QStringLiteral("because")));
    ASSERT_TRUE(select.Step());
    EXPECT_EQ(select.Text(0), QStringLiteral("why?"));
    EXPECT_FALSE(select.Step());
    // Parameters are numbered from 1 and this statement has one, so a second bind is an error
    // instead of being ignored.
    EXPECT_THROW(select.Bind(2, Value(1)), HorvikError);
}

TEST_F(PgEngineTest, TablesAreFoundWithoutRegardToCaseInTheCurrentSchemaOnly) {
    TableDef first(QStringLiteral("Sample"));
    first.DefineText(QStringLiteral("Old"), 10);
    m_engine->CreateTable(first);
    m_engine->Execute(QStringLiteral("INSERT INTO \"Sample\" VALUES ('kept?')"));
    // Two statements in one Execute call. The table lands in a schema that is not the current one,
    // so neither TableExists nor ListTables may report it.
    m_engine->Execute(QStringLiteral("CREATE SCHEMA other; CREATE TABLE other.\"Hidden\" (x int)"));
    EXPECT_TRUE(m_engine->TableExists(QStringLiteral("SAMPLE")));
    EXPECT_FALSE(m_engine->TableExists(QStringLiteral("Hidden")));
    EXPECT_EQ(m_engine->ListTables(), QStringList{QStringLiteral("Sample")});

    // Creating replaces the table of that name, whatever its case.
    TableDef second(QStringLiteral("SAMPLE"));
    second.DefineText(QStringLiteral("New"), 10);
    second.DefineIndex(QStringLiteral("New"), QStringLiteral("New"),
                       kIndexUnique | kIndexCaseInsensitive | kIndexDescending);
    m_engine->CreateTable(second);
    EXPECT_EQ(m_engine->ListTables(), QStringList{QStringLiteral("SAMPLE")});
    // Zero rows prove that the old table was replaced and not merely renamed, since its row would
    // otherwise have survived.
    EXPECT_EQ(Count(*m_engine, QStringLiteral("SELECT COUNT(*) FROM \"SAMPLE\"")), 0);
    // Index names are built as table, dot, index, following the new table's spelling.
    EXPECT_EQ(Count(*m_engine, QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'SAMPLE.New'")), 1);

    m_engine->DropTable(QStringLiteral("sample"));
    EXPECT_FALSE(m_engine->TableExists(QStringLiteral("Sample")));
    EXPECT_TRUE(m_engine->ListTables().isEmpty());
}

TEST_F(PgEngineTest, ErrorsCarryTheServersMessageAndSqlState) {
    TableDef def(QStringLiteral("U"));
    def.DefineText(QStringLiteral("Key"), 10);
    def.DefineIndex(QStringLiteral("Key"), QStringLiteral("Key"), kIndexUnique);
    m_engine->CreateTable(def);
    m_engine->Execute(QStringLiteral("INSERT INTO \"U\" VALUES ('a')"));
    struct Case {
        const char* name;
        std::function<void()> work;
        const char* state;
        QString text;
    };
    // The texts are compared word for word, so the server has to report its messages in English.
    // The bad statement already fails in Prepare, before a step is made, and the duplicate key
    // fails only in Step.
    const Case cases[] = {
        {"missing table", [&] { m_engine->Execute(QStringLiteral("SELECT * FROM nowhere")); }, "42P01",
         QStringLiteral("relation \"nowhere\" does not exist")},
        {"duplicate key",
         [&] {
             Statement& s = m_engine->Cached(QStringLiteral("INSERT INTO \"U\" VALUES (?)"));
             s.Bind(1, Value(QStringLiteral("a")));
             s.Step();
         },
         "23505", QStringLiteral("duplicate key value violates unique constraint \"U.Key\"")},
        {"bad statement", [&] { (void)m_engine->Prepare(QStringLiteral("SELEKT ?")); }, "42601",
         QStringLiteral("syntax error at or near \"SELEKT\"")},
    };
    for (const Case& c : cases) {
        const HorvikError e = FailureOf(c.work);
        EXPECT_EQ(e.Code(), State(c.state)) << c.name;
        EXPECT_EQ(e.Text(), c.text) << c.name;
    }

    PgSettings nowhere = m_store->Settings();
    nowhere.host = QStringLiteral("127.0.0.1");
    // Nothing is expected to listen on port 1, so the connection is refused at once. As no server
    // answers there is no SQLSTATE, and the engine's own code is expected instead; the wording is
    // left open.
    nowhere.port = 1;
    const HorvikError refused = FailureOf([&] { (void)PgEngine::Open(nowhere); });
    EXPECT_EQ(refused.Code(), PgEngine::kConnectFailedCode);
    EXPECT_FALSE(refused.Text().isEmpty());
}

TEST_F(PgEngineTest, ACommitAfterAFailedStatementRollsBackAndSaysSo) {
    m_engine->Execute(QStringLiteral("CREATE TABLE t (x int)"));
    m_engine->Begin();
    m_engine->Execute(QStringLiteral("INSERT INTO t VALUES (1)"));
    // The failed insert puts the server's transaction into its aborted state. PostgreSQL answers a
    // COMMIT in that state with a silent rollback and no error, so the engine has to raise one
    // itself or the caller would believe the first row was saved.
    EXPECT_THROW(m_engine->Execute(QStringLiteral("INSERT INTO t VALUES ('x')")), HorvikError);
    const HorvikError e = FailureOf([&] { m_engine->Commit(); });
    EXPECT_EQ(e.Code(), State("25P02"));
    // Although Commit throws, the transaction is over, and the caller needs no Rollback before
    // going on.
    EXPECT_FALSE(m_engine->InTransaction());
    EXPECT_EQ(Count(*m_engine, QStringLiteral("SELECT COUNT(*) FROM t")), 0);
}

TEST_F(PgEngineTest, RequestTimeOutBoundsLockWaitsAndStatements) {
    // The statement limit is kept one second above the lock limit (10 and 11, later 4 and 5). A
    // wait for a lock therefore ends with the lock error before the general time-out can cut in.
    EXPECT_EQ(Setting(*m_engine, "lock_timeout"), QStringLiteral("10s"));
    EXPECT_EQ(Setting(*m_engine, "statement_timeout"), QStringLiteral("11s"));
    m_engine->SetLockTimeout(25);
    EXPECT_EQ(Setting(*m_engine, "lock_timeout"), QStringLiteral("25s"));
    // Set inside a transaction that rolls back, the time-out holds all the same.
    m_engine->Begin();
    // The server undoes a SET when its transaction rolls back, so without extra care the value
    // would fall back to 25 seconds.
    m_engine->SetLockTimeout(4);
    m_engine->Rollback();
    EXPECT_EQ(Setting(*m_engine, "lock_timeout"), QStringLiteral("4s"));
    EXPECT_EQ(Setting(*m_engine, "statement_timeout"), QStringLiteral("5s"));

    // One second for locks means two for statements, so the four-second sleep is cancelled with
    // 57014, the state for a cancelled query.
    m_engine->SetLockTimeout(1);
    EXPECT_EQ(FailureOf([&] { m_engine->Execute(QStringLiteral("SELECT pg_sleep(4)")); }).Code(), State("57014"));
}

TEST_F(PgEngineTest, WriteTransactionsQueueOnOneLockOfTheDatabase) {
    std::unique_ptr<PgEngine> other = OpenPg();
    // Both sessions are driven from this one thread, so the holder cannot commit while the other
    // waits. The short limit ends that wait after a second.
    other->SetLockTimeout(1);
    m_engine->Begin();
    // Begin itself takes the lock: the second writer is refused although neither session has
    // written anything yet.
    const HorvikError e = FailureOf([&] { other->Begin(); });
    EXPECT_EQ(e.Code(), State("55P03"));
    EXPECT_FALSE(other->InTransaction());
    // The refused writer's session is usable at once.
    EXPECT_EQ(Count(*other, QStringLiteral("SELECT 1")), 1);
    m_engine->Commit();
    other->Begin();
    EXPECT_TRUE(other->InTransaction());
    other->Commit();
}

TEST_F(PgEngineTest, ServerTimeIsUniversalWhateverTheSessionsZone) {
    // This zone's offset is not a whole number of hours and is more than twelve hours from UTC, so
    // local time slipping into the result would miss by far more than the minute allowed.
    m_engine->Execute(QStringLiteral("SET TIME ZONE 'Pacific/Chatham'"));
    std::optional<QDateTime> server = m_engine->ServerUtcTime();
    ASSERT_TRUE(server);
    EXPECT_EQ(server->timeSpec(), Qt::UTC);
    // The server runs on this machine: its clock and ours agree far closer than any zone offset.
    EXPECT_LT(std::llabs(server->secsTo(QDateTime::currentDateTimeUtc())), 60);

    // "Now" of the framework follows the server, not the workstation's clock.
    FixedClock stale = FixedClock::AtLocal(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
    Database db(OpenPg(), stale, nullptr);
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    const DateTime expected = DateTime::FromParts(utc.date().year(), utc.date().month(), utc.date().day(),
                                                  utc.time().hour(), utc.time().minute(), utc.time().second());
    // Both values count days, so the difference is multiplied by 86400 to give seconds. A clock
    // value from 2001 would be off by decades.
    EXPECT_LT(std::fabs(db.CurrentTime(true).Days() - expected.Days()) * 86400.0, 60.0);
}

TEST_F(PgEngineTest, TheStoredServerNameConnectsAndIsTheLocation) {
    Statement& s = m_engine->Cached(QStringLiteral("SELECT host(inet_server_addr()), current_setting('port')"));
    ASSERT_TRUE(s.Step());
    // The server address is NULL when the session runs over a Unix-domain socket; localhost then
    // stands in for it.
    const QString host = s.IsNull(0) ? QStringLiteral("localhost") : s.Text(0);
    const QString name = QStringLiteral("Office@") + host + QLatin1Char(':') + s.Text(1);
    s.Reset();
    PgSettings settings = PgSettings::FromServerName(name);
    // The parsed name brings the default database, so the one belonging to this test has to be put
    // in before opening.
    settings.database = m_store->Settings().database;
    settings.user = QStringLiteral("postgres");
    std::unique_ptr<PgEngine> engine = PgEngine::Open(settings);
    EXPECT_EQ(engine->Location(), name);
    EXPECT_EQ(engine->EngineName(), QStringLiteral("postgresql"));
    EXPECT_GE(engine->ServerVersion(), PgEngine::kOldestServerVersion);
}

TEST_F(PgEngineTest, ALostConnectionIsReportedAndCachedStatementsWorkAfterReconnecting) {
    // Prepared before the session is lost, so that the cache holds a statement whose server side
    // vanishes with it.
    Statement& probe = m_engine->Cached(QStringLiteral("SELECT ? + 1"));
    probe.Bind(1, Value(41));
    ASSERT_TRUE(probe.Step());
    ASSERT_EQ(probe.Int64(0), 42);
    const std::int64_t pid = Count(*m_engine, QStringLiteral("SELECT pg_backend_pid()"));
    // Sent through the store's own server engine, not the session being ended. The second argument
    // makes the call wait up to 10000 ms for that session to finish, so the next request does not
    // race with its end.
    Statement& kill = m_store->Server().Cached(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"));
    kill.Bind(1, Value(pid));
    ASSERT_TRUE(kill.Step());
    kill.Reset();

    // The first request after the server ended the session fails, whichever it is.
    probe.Reset();
    // Reset and Bind stand outside FailureOf: they must not throw although the session is already
    // gone.
    probe.Bind(1, Value(1));
    const HorvikError e = FailureOf([&] {
        m_engine->Begin();
        probe.Step();
    });
    EXPECT_EQ(e.Code(), PgEngine::kConnectionLostCode);
    EXPECT_TRUE(m_engine->IsConnectionLost());

    m_engine->Reconnect();
    EXPECT_FALSE(m_engine->InTransaction());
    // Session settings end with the old session, so Reconnect has to apply the time-outs again.
    EXPECT_EQ(Setting(*m_engine, "lock_timeout"), QStringLiteral("10s"));
    // Fetched anew from the cache rather than through the old reference. The same text must work
    // although the new session has never prepared it.
    Statement& again = m_engine->Cached(QStringLiteral("SELECT ? + 1"));
    again.Bind(1, Value(1));
    ASSERT_TRUE(again.Step());
    EXPECT_EQ(again.Int64(0), 2);
}

TEST_F(PgEngineTest, StatementsOfOneUseAreReleasedOnTheServer) {
    for (int i = 0; i < 100; ++i) {
        // The number becomes part of the text, giving 100 different statements, so reusing one by
        // its text cannot hide a leak. Each is destroyed at the end of its round, and each yields
        // i + i.
        std::unique_ptr<Statement> s = m_engine->Prepare(QStringLiteral("SELECT ?::int + %1").arg(i));
        s->Bind(1, Value(i));
        ASSERT_TRUE(s->Step());
        ASSERT_EQ(s->Int64(0), 2 * i);
    }
    // The view lists the prepared statements of this session. The limit leaves room for cached
    // ones and for some not yet released, but 100 left behind would exceed it.
    EXPECT_LT(Count(*m_engine, QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")), 40);
}

// ---- the framework's writers on the server ----

class ConcurrentWriters : public FrameworkFixture {};

TEST_P(ConcurrentWriters, WorkstationsWritingAtOnceNeverShareALinkOrAnId) {
    constexpr int kEach = 25;
    std::unique_ptr<Database> second = OpenDatabase(1);
    std::vector<std::string> failures;
    std::mutex failuresLock;
    // Each thread works on its own Database; the failure list is the one thing both write to,
    // hence the mutex. The error must be caught in here, because an exception leaving a
    // std::thread ends the whole process.
    auto write = [&](Database& db) {
        try {
            Tdb* sample = db.FindTable(QStringLiteral("Sample"));
            for (int i = 0; i < kEach; ++i) {
                Record r = sample->NewImage();
                // Every record asks for the same ID on purpose, so the insert has to find a free
                // one each time while the other thread does the same.
                r.Set(Sample::ID, Value(QStringLiteral("SAME")));
                sample->InsertImage(r);
            }
        } catch (const HorvikError& e) {
            std::lock_guard<std::mutex> guard(failuresLock);
            failures.push_back(e.Text().toStdString());
        }
    };
    std::thread a(write, std::ref(*m_db));
    std::thread b(write, std::ref(*second));
    a.join();
    b.join();
    // The message is evaluated only if the expectation fails, so front() is not called on an empty
    // list. Both threads are joined by then, and no lock is needed.
    EXPECT_TRUE(failures.empty()) << failures.front();

    // Sets drop duplicates, so 50 entries out of 2 * 25 inserts mean that no value was given
    // twice. They also show that the first database sees the rows written through the second.
    std::set<QString> links;
    std::set<QString> ids;
    for (const Record& r : m_sample->Select(Query())) {
        links.insert(r.Text(Sample::Link));
        ids.insert(r.Text(Sample::ID));
    }
    EXPECT_EQ(links.size(), 2u * kEach);
    EXPECT_EQ(ids.size(), 2u * kEach);
    // The next ID is 51, so the counter moved once per stored record: no number was skipped or
    // used twice under contention.
    EXPECT_EQ(NextId(QStringLiteral("Sample")), 2 * kEach + 1);
}

// A parameterised suite runs nothing until it is instantiated. This runs the writers once per
// engine, with EngineTestName supplying the suffix of each test's name.
INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentWriters, ::testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         EngineTestName);

}  // namespace
}  // namespace horvik::test
