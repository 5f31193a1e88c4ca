/*
 * Checks the reader of old table files from the bottom up: first the decoders for six-byte reals,
 * day numbers and field sizes, then whole tables. The table tests write their files through
 * LegacyWriter or from hand-made bytes, construct a tDB, which reads the structure file, call
 * OpenData for the data file, and pass what ReadRecord returns to ValueOf. A deleted record yields
 * no value, while damaged input has to end in a LegacyReadError.
 */
#include "interchange/legacy/LegacyTable.h"

#include <gtest/gtest.h>

#include "LegacyWriter.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

namespace horvik::test {
namespace {

using F = LegacyWriter::Field;

// The first byte is the exponent, where 0x81 stands for a factor of 1. The last byte holds the
// sign in its top bit and the highest seven fraction bits below it. For 820000000020 that gives 2
// * (1 + 0x20 / 128) = 2.5, and 0xa0 in place of 0x20 only turns on the sign.
TEST(LegacyDecodeTest, SixByteReal) {
    struct Case {
        const char* bytes;  // six bytes in hex
        double value;
    } const cases[] = {
        {"000000000000", 0.0},  {"00ffffffffff", 0.0},  // exponent 0 is zero whatever follows
        {"810000000000", 1.0},  {"820000000020", 2.5},  {"8200000000a0", -2.5},
        {"7f0000000000", 0.25}, {"840000000048", 12.5}, {"81ffffffff7f", 2.0 - std::ldexp(1.0, -39)},
    };
    for (const Case& c : cases) {
        const QByteArray b = QByteArray::fromHex(c.bytes);
        EXPECT_DOUBLE_EQ(Real48(reinterpret_cast<const unsigned char*>(b.constData())), c.value) << c.bytes;
    }
    // The test writer's encoding is the decoder's inverse.
    for (double x : {1234.5678, -0.001, 86399.0, 1.0e-10}) {
        const QByteArray b = LegacyWriter::Real48Bytes(x);
        // The tolerance is relative. A fraction of 39 bits leaves an error of about 1e-12 of the
        // value, so exact equality can't be asked for.
        EXPECT_NEAR(Real48(reinterpret_cast<const unsigned char*>(b.constData())), x, std::fabs(x) * 1e-11);
    }
}

// Day 0 would be 1 January 1600, but it and negative numbers count as no date. The upper end is
// checked on both sides: 876581 is the last day of 3999 and the next number gives no date.
TEST(LegacyDecodeTest, DayNumbers) {
    struct Case {
        std::int64_t day;
        QDate date;  // invalid: none
    } const cases[] = {
        {0, {}},      {-3, {}}, {1, QDate(1600, 1, 2)}, {109573, QDate(1900, 1, 1)}, {876581, QDate(3999, 12, 31)},
        {876582, {}},
    };
    for (const Case& c : cases) {
        const std::optional<DateTime> d = DayNumberDate(c.day);
        EXPECT_EQ(d.has_value(), c.date.isValid()) << c.day;
        if (d) {
            EXPECT_EQ(d->Date(), c.date) << c.day;
        }
    }
}

// Text (1) takes its width plus a length byte, so 20 gives 21, and long text (12) takes 1024 bytes
// per unit of width. A width of 0 counts as 10 for both, hence 11 and 10240. Types 3 and 11 ignore
// the width they are given.
TEST(LegacyDecodeTest, DefaultSizes) {
    struct Case {
        int type;
        int width;
        int size;
    } const cases[] = {
        {1, 20, 21}, {1, 0, 11},    {2, 0, 2},      {3, 5, 2},  {4, 0, 2},   {5, 0, 4},
        {11, 9, 4},  {13, 0, 4},    {6, 0, 8},      {15, 0, 8}, {17, 0, 8},  {7, 0, 1},
        {10, 0, 1},  {12, 2, 2048}, {12, 0, 10240}, {18, 0, 6}, {19, 0, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultFieldSize(c.type, c.width), c.size) << c.type << " " << c.width;
}

class LegacyTableTest : public ::testing::Test {
protected:
    // A new fixture object is built for each test, so tests that use the same table name don't
    // share files.
    TempDir m_dir;
};

// No field here is a long text, so block and record are both 64 bytes and record n starts at byte
// 64 * n. Some values sit where a wrong type would show: 65000 and 200 turn negative if read as
// signed, and Big is stored as 9876543125, which needs more than 32 bits.
TEST_F(LegacyTableTest, ReadsEveryKindOfValueFromLiveRecords) {
    LegacyWriter w(QStringLiteral("per"), QStringLiteral("3.5"),
                   {F{QStringLiteral("Last Name"), 1, 12}, F{QStringLiteral("Count"), 2}, F{QStringLiteral("Delta"), 3},
                    F{QStringLiteral("UpdTime"), 5}, F{QStringLiteral("Rate"), 6}, F{QStringLiteral("Small"), 7},
                    F{QStringLiteral("Kind"), 9}, F{QStringLiteral("Active"), 10}, F{QStringLiteral("Wage"), 11, 9, 2},
                    F{QStringLiteral("UpdDate"), 13}, F{QStringLiteral("Big"), 17, 0, 3}, F{QStringLiteral("link"), 18},
                    F{QStringLiteral("Dept"), 18}});
    w.Add(w.NewRow()
              .Text(QStringLiteral("Last Name"), QStringLiteral("Smith"))
              .Int(QStringLiteral("Count"), 65000)
              .Int(QStringLiteral("Delta"), -12)
              .Seconds(QStringLiteral("UpdTime"), QTime(13, 30, 15))
              .Real(QStringLiteral("Rate"), 12.5)
              .Int(QStringLiteral("Small"), 200)
              .Int(QStringLiteral("Kind"), 1)
              .Int(QStringLiteral("Active"), 1)
              .Scaled(QStringLiteral("Wage"), -1234.56)
              .Day(QStringLiteral("UpdDate"), QDate(1998, 3, 4))
              .Scaled(QStringLiteral("Big"), 9876543.125)
              .LinkTo(QStringLiteral("link"), 0x12, 0x3456));
    // A deleted record keeps its place. It is included in the count of 3 below, and Jones stays
    // number 3.
    w.Add(w.NewRow().Deleted().Text(QStringLiteral("Last Name"), QStringLiteral("Gone")));
    w.Add(w.NewRow().Text(QStringLiteral("Last Name"), QStringLiteral("Jones")));
    w.WriteTo(m_dir.Path());

    tDB t(m_dir.Path(), QStringLiteral("per"));
    EXPECT_DOUBLE_EQ(t.Version(), 3.5);
    ASSERT_EQ(t.Fields().size(), 13u);
    EXPECT_EQ(t.Fields().front().offset, 4);  // after DelPtr
    // Four leading bytes and the thirteen sizes in field order, without padding. The text of width
    // 12 takes 13.
    EXPECT_EQ(t.RecordLength(), 4 + 13 + 2 + 2 + 4 + 8 + 1 + 1 + 1 + 4 + 4 + 8 + 6 + 6);
    t.OpenData();
    ASSERT_EQ(t.RecordCount(), 3);

    const std::optional<QByteArray> r = t.ReadRecord(1);
    ASSERT_TRUE(r);
    // The lookup ignores case: the first row below asks for "last name", while the structure file
    // has "Last Name".
    auto value = [&](const char* name) { return t.ValueOf(*t.Field(QString::fromLatin1(name)), *r); };
    struct Case {
        const char* field;
        LegacyKind kind;
        double number;
        QString text;
    } const cases[] = {
        {"last name", LegacyKind::Text, 0, QStringLiteral("Smith")},
        {"Count", LegacyKind::Number, 65000, {}},
        {"Delta", LegacyKind::Number, -12, {}},
        {"UpdTime", LegacyKind::Seconds, 13 * 3600 + 30 * 60 + 15, {}},
        {"Rate", LegacyKind::Number, 12.5, {}},
        {"Small", LegacyKind::Number, 200, {}},
        {"Kind", LegacyKind::Whole, 1, {}},
        {"Wage", LegacyKind::Number, -1234.56, {}},
        {"UpdDate", LegacyKind::Day, DateTime::FromParts(1998, 3, 4).Days(), {}},
        {"Big", LegacyKind::Number, 9876543.125, {}},
        {"link", LegacyKind::Link, 0, QStringLiteral("001200003456")},
        {"Dept", LegacyKind::Link, 0, QString()},  // a zero link
    };
    // A link's text is its location in four hex digits followed by its counter in eight, so 0x12
    // and 0x3456 become 001200003456. A link of zero bytes gives no text but is still of kind
    // Link.
    for (const Case& c : cases) {
        const LegacyValue v = value(c.field);
        EXPECT_EQ(v.kind, c.kind) << c.field;
        // Scaled fields come back from whole numbers, such as -123456 for a Wage with two
        // decimals, so the comparison leaves room for rounding.
        EXPECT_NEAR(v.number, c.number, 1e-9) << c.field;
        EXPECT_EQ(v.text, c.text) << c.field;
    }
    // Active is checked apart because its result is in flag, not in number or text.
    EXPECT_TRUE(value("Active").flag);
    EXPECT_FALSE(t.ReadRecord(2).has_value());
    // Only the name is set in this row and the rest is zero bytes, which serves the checks for
    // empty fields. Midnight is stored as 0 seconds too, so it can't be told from a missing time.
    const std::optional<QByteArray> jones = t.ReadRecord(3);
    ASSERT_TRUE(jones);
    EXPECT_EQ(t.ValueOf(*t.Field(QStringLiteral("Last Name")), *jones).text, QStringLiteral("Jones"));
    // Seconds and days of zero are none.
    EXPECT_EQ(t.ValueOf(*t.Field(QStringLiteral("UpdTime")), *jones).kind, LegacyKind::None);
    EXPECT_EQ(t.ValueOf(*t.Field(QStringLiteral("UpdDate")), *jones).kind, LegacyKind::None);
}

// The long text is 303 characters and a closing zero byte. With 15 bytes before it and a two-byte
// count the record needs 321 bytes: 18 fit into the first block and 17 into each continuation,
// which makes 18 more blocks. R2 fits into one block, and R3 carries 2 bytes over into a single
// continuation.
TEST_F(LegacyTableTest, FollowsTheBlockChainOfLongTexts) {
    const QString longText = QString(300, QLatin1Char('x')) + QStringLiteral("end");
    LegacyWriter w(QStringLiteral("user"), QStringLiteral("4"),
                   {F{QStringLiteral("ID"), 1, 10}, F{QStringLiteral("Text"), 12, 1}});
    w.Add(w.NewRow().Text(QStringLiteral("ID"), QStringLiteral("R1")).Memo(QStringLiteral("Text"), longText));
    w.Add(w.NewRow().Text(QStringLiteral("ID"), QStringLiteral("R2")));
    w.Add(
        w.NewRow().Text(QStringLiteral("ID"), QStringLiteral("R3")).Memo(QStringLiteral("Text"), QStringLiteral("hi")));
    w.WriteTo(m_dir.Path());

    tDB t(m_dir.Path(), QStringLiteral("user"));
    EXPECT_EQ(t.BlockLength(), 4 + 11 + 9);  // up to the text field, plus 9
    t.OpenData();
    EXPECT_GT(t.RecordCount(), 3);  // the continuation blocks count too, and are skipped
    const tFld& text = *t.Field(QStringLiteral("Text"));
    const QString expected[] = {longText, QString(), QStringLiteral("hi")};
    // Record numbers start at 1, since block 0 holds no record.
    for (int n = 1; n <= 3; ++n) {
        const std::optional<QByteArray> r = t.ReadRecord(n);
        ASSERT_TRUE(r) << n;
        const LegacyValue v = t.ValueOf(text, *r);
        EXPECT_EQ(v.text, expected[n - 1]) << n;
        EXPECT_EQ(v.kind, expected[n - 1].isEmpty() ? LegacyKind::None : LegacyKind::Text) << n;
    }
    // Blocks 4 to 22 are continuations. Their first byte is 1, as in a deleted record, so a scan
    // over all numbers never takes a piece of text for a record.
    for (std::int64_t n = 4; n <= t.RecordCount(); ++n) EXPECT_FALSE(t.ReadRecord(n).has_value()) << n;
}

// Damaged files: each is a read error with its message, and nothing outside the file is read.
TEST_F(LegacyTableTest, DamagedFilesAreReadErrors) {
    // The same layout as in the chain test: 15 bytes before the text field plus 9. Content may
    // fill bytes 0 to 17, the used count is at 18 and the number of the next block at 20.
    const int b = 4 + 11 + 9;
    auto chainBlock = [b](char first, int used, std::uint32_t next) {
        QByteArray block(b, '\0');
        block[0] = first;
        block[4] = 2;  // the ID's length byte
        block.replace(b - 6, 2, LegacyWriter::Little(used, 2));
        block.replace(b - 4, 4, LegacyWriter::Little(next, 4));
        return block;
    };
    const QByteArray header(b, '\0');
    // A seek position is the block number times 24, so block 7 gives 168 although the file ends at
    // 48. The first two cases lead back to block 1, already read, and must be refused, not
    // followed forever. A used count of 24 exceeds the 18 bytes of content. In the last case pos
    // 17 is counted within the record, just after the text count at 15.
    struct Case {
        const char* name;
        QByteArray data;
        const char* message;  // after the file line
    } const cases[] = {
        {"loop", header + chainBlock(0, 10, 2) + chainBlock(1, 10, 1), "unable to seek pos 24"},
        {"self", header + chainBlock(0, 10, 1), "unable to seek pos 24"},
        {"out of file", header + chainBlock(0, 10, 7), "unable to seek pos 168"},
        {"count too big", header + chainBlock(0, b, 0), "unable to read 24 bytes from pos 24"},
        {"text past record", header + chainBlock(0, 17, 0).replace(15, 2, LegacyWriter::Little(500, 2)),
         "unable to read 500 bytes from pos 17"},
    };
    // This writer supplies only the structure text; the data bytes come from the table above.
    const LegacyWriter w(QStringLiteral("user"), QStringLiteral("4"),
                         {F{QStringLiteral("ID"), 1, 10}, F{QStringLiteral("Text"), 12, 1}});
    for (const Case& c : cases) {
        LegacyWriter::WriteFile(m_dir.File(QStringLiteral("user.str")), w.StructureText());
        LegacyWriter::WriteFile(m_dir.File(QStringLiteral("user.dat")), c.data);
        tDB t(m_dir.Path(), QStringLiteral("user"));
        t.OpenData();
        // Both calls are inside the try, so the error may come from reading the chain or from
        // decoding the text.
        try {
            const std::optional<QByteArray> r = t.ReadRecord(1);
            ASSERT_TRUE(r) << c.name;
            (void)t.ValueOf(*t.Field(QStringLiteral("Text")), *r);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const LegacyReadError& e) {
            EXPECT_EQ(e.Text(), QStringLiteral("Fatal error occured in file ") + m_dir.Path() +
                                    QStringLiteral("user.dat\nIO error # 100 - ") + QString::fromLatin1(c.message))
                << c.name;
        }
    }
}

// Rate starts at byte 15 but the declared block ends at 12, so the record can be read and only the
// access to Rate fails. Record 2 would start at byte 24, where the file ends. That is an error,
// unlike a deleted record.
TEST_F(LegacyTableTest, FieldPastItsRecordAndMissingDataAreReadErrors) {
    // A declared block shorter than the record: the last field lies past it.
    LegacyWriter w(QStringLiteral("acct"), QStringLiteral("4"),
                   {F{QStringLiteral("ID"), 1, 10}, F{QStringLiteral("Rate"), 6}}, 12);
    w.Add(w.NewRow().Text(QStringLiteral("ID"), QStringLiteral("A")));
    w.WriteTo(m_dir.Path());
    tDB t(m_dir.Path(), QStringLiteral("acct"));
    t.OpenData();
    const std::optional<QByteArray> r = t.ReadRecord(1);
    ASSERT_TRUE(r);
    EXPECT_THROW((void)t.ValueOf(*t.Field(QStringLiteral("Rate")), *r), LegacyReadError);
    EXPECT_THROW((void)t.ReadRecord(2), LegacyReadError);

    // The constructor needs only the structure file, so the data file can go after it and the
    // failure belongs to OpenData.
    tDB missing(m_dir.Path(), QStringLiteral("acct"));
    QFile::remove(m_dir.File(QStringLiteral("acct.dat")));
    EXPECT_THROW(missing.OpenData(), LegacyReadError);
}

// Parsing happens in the constructor. The first line has the version as its second value, the
// second line is skipped even if it looks like a field, and later lines count only if they
// describe one. A comma ends the name, because names may contain blanks, and at least five numbers
// must follow it.
TEST_F(LegacyTableTest, BrokenStructureFiles) {
    struct Case {
        const char* name;
        QByteArray text;  // empty: no file
        bool ok;
    } const cases[] = {
        {"no file", {}, false},
        {"short first line", "1 4 0\r\nx\r\n", false},
        {"version not a number", "1 four 0 0 0\r\n", false},
        {"field without comma", "1 4 0 0 0\r\nx\r\nF1 Name 1 10 0 0 0\\\r\n", false},
        {"field with four numbers", "1 4 0 0 0\r\nx\r\nF1 Name, 1 10 0 0\r\n", false},
        {"other lines skipped", "1 4 0 0 0\r\nF1 Not, a field\r\nX note\r\nF1 Full Name, 1 10 0 0 0\\\r\n", true},
        {"unix line ends", "1 4 0 0 0\nx\nF1 Full Name, 1 10 0 0 0 7\\\n", true},
    };
    for (const Case& c : cases) {
        const QString path = m_dir.File(QStringLiteral("t.str"));
        // Starts without a file, so that an empty text really means a missing one.
        QFile::remove(path);
        if (!c.text.isEmpty()) LegacyWriter::WriteFile(path, c.text);
        if (!c.ok) {
            try {
                tDB t(m_dir.Path(), QStringLiteral("t"));
                ADD_FAILURE() << c.name;
            } catch (const LegacyReadError& e) {
                EXPECT_EQ(e.Text(),
                          QStringLiteral("Error reading file structure from ") + m_dir.Path() + QStringLiteral("t.str"))
                    << c.name;
            }
            continue;
        }
        tDB t(m_dir.Path(), QStringLiteral("t"));
        ASSERT_EQ(t.Fields().size(), 1u) << c.name;
        EXPECT_EQ(t.Fields().front().name, QStringLiteral("Full Name")) << c.name;
        // Four leading bytes, a length byte and the width of 10.
        EXPECT_EQ(t.RecordLength(), 15) << c.name;
    }
}

}  // namespace
}  // namespace horvik::test
