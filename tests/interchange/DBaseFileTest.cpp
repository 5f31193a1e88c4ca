/*
 * Exercises the dBase writer and reader against one sample table, from column naming through to
 * bytes on disk. Writing tests call WriteSample and then inspect the closed files as raw bytes,
 * either field by field or against golden folders. Reading tests share a fixture that writes the
 * sample into a temporary folder, lets a test damage or patch the files on disk, and opens them
 * afresh. Records come back in the order Open, Bind, Next, Decode. A last test hands the written
 * files to a Python reader, so that writer and reader cannot agree on a shared mistake.
 */
#include "core/HorvikError.h"
#include "core/Link.h"
#include "interchange/DBaseSample.h"
#include "interchange/dbase/DBaseFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <string>

#include "support/QtPrinters.h"
#include "support/TempDir.h"

namespace horvik::test {
namespace {

// A file that cannot be opened gives the same empty array as an empty file. Where the difference
// matters, the caller checks for existence first, as the golden test does.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The old content is replaced as a whole, since WriteOnly truncates. A failed assertion here
// leaves only this helper, and the calling test runs on with the failure recorded.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Writes the sample table into the folder and returns the paths written.
QStringList WriteSample(const QString& folder, const TableDef& def, const std::vector<Record>& records) {
    // The table name serves as the base name, so the sample table ends up in Sample.dbf. The fixed
    // formats and moment keep the output the same from run to run.
    std::unique_ptr<DBaseFile> file = DBaseFile::Create(folder, def.TableName(), def, BritishFormats(), SampleNow());
    for (const Record& r : records) file->WriteRecord(r);
    // Closing comes before the paths are handed out, because callers read the files straight from
    // disk.
    file->Close();
    return file->Paths();
}

// Column names as the writer gives them.
struct NameCase {
    const char* name;
    // The two lists may differ in length, since a field can be left without a column.
    QStringList fields;
    QStringList columns;
};

// GoogleTest finds this overload through the namespace of the type and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class DBaseColumnNames : public ::testing::TestWithParam<NameCase> {};

// The width of 5 has no bearing on the result. The columns are computed from the definition alone,
// so no file is written.
TEST_P(DBaseColumnNames, FollowTheCleaningAndClashRules) {
    TableDef def(QStringLiteral("T"));
    for (const QString& f : GetParam().fields) def.DefineText(f, 5);
    QStringList names;
    for (const DBaseField& c : DBaseColumns(def, BritishFormats(), SampleNow())) names << c.name;
    EXPECT_EQ(names, GetParam().columns);
}

// Names lose spaces and punctuation, are cut at an opening bracket and go to upper case, with at
// most ten characters. DESCRIPTIONTWO is cut to DESCRIPTIO, which is taken, so eight letters and a
// counter give DESCRIPT1, and the third gives DESCRIPT2. Reserved words get an underscore behind
// them, and a leading digit gets one in front.
INSTANTIATE_TEST_SUITE_P(Cases, DBaseColumnNames,
                         ::testing::Values(NameCase{"AuditFields", {"Add Date", "Add Loc"}, {"ADDDATE", "ADDLOC"}},
                                           NameCase{"ReservedWords", {"To", "Type", "text"}, {"TO_", "TYPE_", "TEXT_"}},
                                           NameCase{"PunctuationAndBracket",
                                                    {"Pay-Rate/Hr.", "Cost (USD)", "O'Neil&Co"},
                                                    {"PAYRATEHR", "COST", "ONEILCO"}},
                                           NameCase{"LeadingDigit", {"1st Shift"}, {"_1STSHIFT"}},
                                           NameCase{"ClashInFirstTen",
                                                    {"Description One", "Description Two", "Description Three"},
                                                    {"DESCRIPTIO", "DESCRIPT1", "DESCRIPT2"}},
                                           NameCase{"PasswordLeftOut", {"Name", "Password"}, {"NAME"}}),
                         [](const ::testing::TestParamInfo<NameCase>& param) { return std::string(param.param.name); });

// The joined layout pins the order of the columns as well as their sizes. Password is missing from
// it, while the blob field Print keeps a numeric column of width 0.
TEST(DBaseColumns, TypesAndWidthsByFieldKind) {
    const TableDef def = SampleTable(true);
    QStringList layout;
    for (const DBaseField& c : DBaseColumns(def, BritishFormats(), SampleNow())) {
        layout << QStringLiteral("%1 %2 %3.%4").arg(c.name).arg(QLatin1Char(c.type)).arg(c.width).arg(c.decimals);
    }
    // The date and time: "dd/MM/yyyy" and "HH:mm:ss" with 4 to spare.
    EXPECT_EQ(layout.join(QLatin1Char(',')),
              QStringLiteral("LINK C 12.0,NAME C 20.0,DESCRIPTIO C 10.0,DESCRIPT1 C 10.0,TO_ C 5.0,JOB C 12.0,"
                             "ADDLOC N 5.0,ADDDATE C 22.0,COUNT N 8.0,ACTIVE L 1.0,PRODUCTION N 12.2,PAYRATE N 12.2,"
                             "HIRED D 8.0,START C 8.0,TIMEHT C 20.0,PRINT N 0.0,NOTES M 10.0"));
}

// Golden files: a folder "dbase-<case>" of the test data holds every file the case writes. With
// HORVIK_REGENERATE_GOLDEN=1 the files are written there instead.
struct GoldenCase {
    std::string folder;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.folder; }

// The folders on disk decide which cases exist, so a folder must be there before its files can be
// regenerated.
std::vector<GoldenCase> ListGolden() {
    std::vector<GoldenCase> cases;
    for (const QString& name :
         QDir(QStringLiteral(HORVIK_TEST_DATA)).entryList({QStringLiteral("dbase-*")}, QDir::Dirs)) {
        cases.push_back({name.toStdString()});
    }
    return cases;
}

class DBaseGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(DBaseGolden, WritesTheExpectedBytes) {
    const QString folder = QString::fromStdString(GetParam().folder);
    const bool memo = folder == QStringLiteral("dbase-memo");
    // A new folder turns into a case by itself, but the sample comes in two forms only. Any other
    // folder name stops here instead of being compared with the wrong table.
    ASSERT_TRUE(memo || folder == QStringLiteral("dbase-plain")) << "no case builds " << folder.toStdString();
    const TableDef def = SampleTable(memo);
    TempDir dir;
    const QStringList paths = WriteSample(dir.Path(), def, SampleRecords(def, memo));
    ASSERT_EQ(paths.size(), memo ? 2 : 1);
    // The first byte is the dBase III version mark: 0x83 for a table with a memo file, 0x03 for
    // one without.
    EXPECT_EQ(static_cast<unsigned char>(ReadAll(paths.front()).at(0)), memo ? 0x83 : 0x03);
    const QString expectedFolder = QStringLiteral(HORVIK_TEST_DATA "/") + folder + QLatin1Char('/');
    for (const QString& path : paths) {
        const QString expected = expectedFolder + QFileInfo(path).fileName();
        if (qEnvironmentVariableIntValue("HORVIK_REGENERATE_GOLDEN") == 1) {
            // QFile::copy does not overwrite an existing file, so the old golden file has to go
            // first. The comparison below then reads the fresh copy.
            QFile::remove(expected);
            ASSERT_TRUE(QFile::copy(path, expected));
        }
        ASSERT_TRUE(QFileInfo::exists(expected)) << "missing golden file " << expected.toStdString();
        EXPECT_EQ(ReadAll(path), ReadAll(expected)) << QFileInfo(path).fileName().toStdString();
    }
    // The loop checks that each written file is expected. Equal counts add the reverse, so a
    // leftover golden file that the writer no longer produces is noticed.
    EXPECT_EQ(QDir(expectedFolder).entryList(QDir::Files).size(), paths.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, DBaseGolden, ::testing::ValuesIn(ListGolden()),
                         [](const ::testing::TestParamInfo<GoldenCase>& param) {
                             std::string n = param.param.folder;
                             for (char& c : n) {
                                 if (c == '-') c = '_';
                             }
                             return n;
                         });

// The second record's memo is longer than one 512-byte block, so the third record's block number
// shows whether the writer counts blocks or memos: it must be 3, not 2.
TEST(DBaseWriter, MemoBlocksAdvanceByTheBlocksUsed) {
    const TableDef def = SampleTable(true);
    TempDir dir;
    const QStringList paths = WriteSample(dir.Path(), def, SampleRecords(def, true));
    const QByteArray dbt = ReadAll(paths.at(1));
    // The header block, two blocks for 600 characters and one for the short memo.
    ASSERT_EQ(dbt.size(), 4 * DBaseFile::kMemoBlock);
    // The memo header starts with the next free block as a little-endian number. Blocks 0 to 3 are
    // in use, so it is 4.
    EXPECT_EQ(dbt.left(4), QByteArray("\x04\x00\x00\x00", 4));
    // The long memo starts at block 1, byte 512, and its 600 characters run into block 2. The end
    // mark follows directly after them.
    EXPECT_EQ(dbt.mid(512 + 600, 2), QByteArray("\x1a\x00", 2));
    EXPECT_EQ(dbt.mid(3 * 512, 19), QByteArray("Line one\r\nline two\x1a"));
    const QByteArray dbf = ReadAll(paths.at(0));
    // Header and record length are little-endian 16-bit numbers. The casts matter: the sample's
    // column widths add up to 175, and the deletion flag makes 176, or 0xB0, which a signed char
    // would turn negative.
    const int recordLength = static_cast<unsigned char>(dbf.at(10)) | (static_cast<unsigned char>(dbf.at(11)) << 8);
    const int headerLength = static_cast<unsigned char>(dbf.at(8)) | (static_cast<unsigned char>(dbf.at(9)) << 8);
    // The memo column closes each record: empty, block 1, block 3.
    EXPECT_EQ(dbf.mid(headerLength + recordLength - 10, 10), QByteArray(10, ' '));
    EXPECT_EQ(dbf.mid(headerLength + 2 * recordLength - 10, 10), QByteArray("         1"));
    EXPECT_EQ(dbf.mid(headerLength + 3 * recordLength - 10, 10), QByteArray("         3"));
    // A single 0x1A byte closes the table file after the last record.
    EXPECT_EQ(dbf.back(), '\x1a');
}

// A number never loses digits to its column: fewer decimals where they fit, else the record fails.
struct NumberCase {
    const char* name;
    const char* field;
    double value;
    const char* text;  // nullptr: the record fails
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class DBaseNumbers : public ::testing::TestWithParam<NumberCase> {};

// Each case sets one of the three fields and leaves the other two as a new record has them. The
// written text is cut out of the raw file, so the reader plays no part in the result.
TEST_P(DBaseNumbers, AreWrittenWholeOrRefused) {
    TableDef def(QStringLiteral("N"));
    def.DefineInteger(QStringLiteral("Count"));
    def.DefineFloat(QStringLiteral("Amount"), 14, 3);
    def.DefineMoney(QStringLiteral("Rate"));
    const NumberCase& c = GetParam();
    Record r(&def);
    const QString field = QString::fromLatin1(c.field);
    // The money field gets a Money value, while the whole number and float fields take the double
    // as it is.
    if (field == QStringLiteral("Rate")) {
        r.Set(field, Money::FromDouble(c.value));
    } else {
        r.Set(field, c.value);
    }
    TempDir dir;
    std::unique_ptr<DBaseFile> file =
        DBaseFile::Create(dir.Path(), QStringLiteral("N"), def, BritishFormats(), SampleNow());
    if (c.text == nullptr) {
        try {
            file->WriteRecord(r);
            // FAIL returns from the test without throwing, so the handler below does not swallow
            // it.
            FAIL() << "the record was written";
        } catch (const HorvikError& e) {
            EXPECT_EQ(e.Code(), DBaseFile::kNumberTooWide);
        }
        return;
    }
    file->WriteRecord(r);
    file->Close();
    const QByteArray dbf = ReadAll(file->Paths().front());
    // The pointer leads into the column list of the file object, which therefore has to stay alive
    // until the comparison. Matching by upper case is enough because the three field names are
    // single words without reserved ones among them.
    const DBaseField* column = nullptr;
    for (const DBaseField& f : file->Fields()) {
        if (f.name == field.toUpper()) column = &f;
    }
    ASSERT_NE(column, nullptr);
    // The file header takes 32 bytes, each of the three column descriptors another 32, and one
    // byte ends the list, 129 in all. The column offset counts from the start of the record and
    // includes the deletion flag.
    const int header = 32 * 3 + 33;
    EXPECT_EQ(dbf.mid(header + column->offset, column->width).trimmed(), QByteArray(c.text));
}

// Count has 8 characters and the other two columns have 12. 1234567890.26 needs 13 with two
// decimals, so it is written with one, rounded to 1234567890.3. 12345678901.25 would still need 13
// with one decimal and goes out whole, in 11. 1.0e13 has 14 digits before the point, so dropping
// decimals cannot help and the record is refused. A minus sign counts towards the width too.
INSTANTIATE_TEST_SUITE_P(
    Cases, DBaseNumbers,
    ::testing::Values(NumberCase{"WholeFits", "Count", 12345678, "12345678"},
                      NumberCase{"WholeTooWide", "Count", 123456789, nullptr},
                      NumberCase{"NegativeTooWide", "Count", -1234567890, nullptr},
                      NumberCase{"FloatKeepsItsDecimals", "Amount", 12.5, "12.500"},
                      NumberCase{"FloatDropsDecimalsToFit", "Amount", 1234567890.26, "1234567890.3"},
                      NumberCase{"FloatTooWide", "Amount", 1.0e13, nullptr},
                      NumberCase{"MoneyTwoDecimals", "Rate", 18.257, "18.26"},
                      NumberCase{"MoneyWholeWhenWide", "Rate", 12345678901.25, "12345678901"}),
    [](const ::testing::TestParamInfo<NumberCase>& param) { return std::string(param.param.name); });

// Reading: the sample read back with a table bound, through our reader.
class DBaseReading : public ::testing::Test {
protected:
    // The definition has to be in place first, because the records are created against the address
    // of m_def. The order of the members also destroys the records before it.
    void SetUp() override {
        m_def = SampleTable(true);
        m_records = SampleRecords(m_def, true);
        m_paths = WriteSample(m_dir.Path(), m_def, m_records);
    }

    // Each call opens the files anew, so changes made on disk beforehand are seen. The date passed
    // is the day of SampleNow.
    std::unique_ptr<DBaseFile> Open(const QString& base = QStringLiteral("Sample")) {
        return DBaseFile::Open(m_dir.Path(), base, BritishFormats(), QDate(2026, 12, 16));
    }

    // The record offset of record n (1-based) in the table file.
    [[nodiscard]] int RecordOffset(int n) const {
        // Both lengths come from the file's own header. For the sample, record 2 starts at 577 +
        // 176 = 753, and the byte found there is the deletion flag, not the first column.
        const QByteArray dbf = ReadAll(m_paths.front());
        const int header = static_cast<unsigned char>(dbf.at(8)) | (static_cast<unsigned char>(dbf.at(9)) << 8);
        const int length = static_cast<unsigned char>(dbf.at(10)) | (static_cast<unsigned char>(dbf.at(11)) << 8);
        return header + (n - 1) * length;
    }

    // As many bytes are replaced as are given, so the length of the file and the offsets of
    // everything behind the patch stay the same. File 0 is the table and file 1 the memo file.
    void Patch(int offset, const QByteArray& bytes, int file = 0) {
        QByteArray all = ReadAll(m_paths.at(file));
        all.replace(offset, bytes.size(), bytes);
        WriteAll(m_paths.at(file), all);
    }

    // Reads every record into images of the table, decoding all bound columns.
    std::vector<Record> ReadAllRecords(DBaseFile& file) {
        // Binding comes before the first record, as it ties the columns to the fields of m_def
        // that Decode fills. The results of Decode are dropped here, so a failed conversion shows
        // up only as a differing value.
        file.Bind(m_def);
        std::vector<Record> read;
        while (file.Next()) {
            Record r(&m_def);
            for (DBaseField& c : file.Fields()) file.Decode(c, r);
            read.push_back(r);
        }
        return read;
    }

    TempDir m_dir;
    TableDef m_def;
    std::vector<Record> m_records;
    QStringList m_paths;
};

TEST_F(DBaseReading, GivesBackEveryValueButPasswordAndRawData) {
    std::unique_ptr<DBaseFile> file = Open();
    const std::vector<Record> read = ReadAllRecords(*file);
    ASSERT_EQ(read.size(), m_records.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        // The expectation is a copy of the record that was written, with the losses of the trip
        // applied to it: no password, no raw data, and 1234567.891 turned into 1234567.89.
        Record expected = m_records[i];
        expected.Set(QStringLiteral("Password"), QString());
        expected.Set(QStringLiteral("Print"), QByteArray());
        // Money and Float travel with two decimals.
        expected.Set(QStringLiteral("Production"),
                     std::round(expected.Float(m_def.FieldIndex(QStringLiteral("Production"))) * 100) / 100);
        for (int f = 0; f < m_def.FieldCount(); ++f) {
            EXPECT_EQ(read[i].Get(f), expected.Get(f))
                << "record " << i << " field " << m_def.Field(f).name.toStdString();
        }
    }
}

TEST_F(DBaseReading, SkipsDeletedRecordsWithoutCountingThem) {
    // An asterisk in the first byte of a record marks it as deleted. Of the three records the
    // second drops out, so the third one must come back at index 1.
    Patch(RecordOffset(2), "*");
    std::unique_ptr<DBaseFile> file = Open();
    const std::vector<Record> read = ReadAllRecords(*file);
    ASSERT_EQ(read.size(), 2U);
    EXPECT_EQ(read[1].Text(m_def.FieldIndex(QStringLiteral("Name"))), QStringLiteral("Zoë Ünal"));
}

TEST_F(DBaseReading, FindsFilesWithoutRegardToCase) {
    // Table and memo file get different spellings, neither equal to the base name asked for, so
    // each of the two has to be found by itself.
    ASSERT_TRUE(QFile::rename(m_paths[0], m_dir.File(QStringLiteral("sample.dbf"))));
    ASSERT_TRUE(QFile::rename(m_paths[1], m_dir.File(QStringLiteral("SAMPLE.dbt"))));
    m_paths = QStringList{m_dir.File(QStringLiteral("sample.dbf")), m_dir.File(QStringLiteral("SAMPLE.dbt"))};
    std::unique_ptr<DBaseFile> file = Open(QStringLiteral("Sample"));
    EXPECT_EQ(ReadAllRecords(*file).size(), 3U);
}

// One column's text of the first record, replaced, and what the bound field then reads.
struct DecodeCase {
    const char* name;
    const char* column;
    const char* text;
    // Expected both as the return value of Decode and as the result kept in the column.
    DBaseFile::ConvertResult result;
    Value value;  // the field after decoding, when converted
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class DBaseDecoding : public DBaseReading, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(DBaseDecoding, ConvertsOrReportsTheColumn) {
    const DecodeCase& c = GetParam();
    {
        std::unique_ptr<DBaseFile> file = Open();
        const DBaseField* column = file->FindColumn(QString::fromLatin1(c.column));
        ASSERT_NE(column, nullptr);
        QByteArray text(c.text);
        // Padding to the full column width overwrites what the writer left there. An empty text
        // thus becomes a blank column.
        text = text.leftJustified(column->width, ' ');
        const int offset = RecordOffset(1) + column->offset;
        // Offset and padded text are worked out before this point, because the column pointer dies
        // with the file object. The file is released before its bytes are rewritten.
        file.reset();
        Patch(offset, text);
    }
    std::unique_ptr<DBaseFile> file = Open();
    file->Bind(m_def);
    ASSERT_TRUE(file->Next());
    Record r(&m_def);
    DBaseField* column = nullptr;
    for (DBaseField& f : file->Fields()) {
        if (f.name == QString::fromLatin1(c.column)) column = &f;
    }
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(file->Decode(*column, r), c.result);
    EXPECT_EQ(column->result, c.result);
    // Error cases carry an empty Value that is not compared.
    if (c.result == DBaseFile::kConverted) {
        EXPECT_EQ(r.Get(column->field), c.value);
    }
}

// 70000 is beyond the 65535 of a 16-bit word. 1.2345 gives 12345 money units, so reading keeps
// four decimals although writing uses two. In 2-26 the part before the dash is the location and
// the rest the number, both stored in hexadecimal: 0002 and 0000001A. 3/4/27 is read with the day
// first, as 3 April 2027. An unreadable float or date converts to zero, whereas a bad whole number
// or flag is reported as an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, DBaseDecoding,
    ::testing::Values(
        DecodeCase{"FlagLowerY", "ACTIVE", "y", DBaseFile::kConverted, Value(true)},
        DecodeCase{"FlagJ", "ACTIVE", "J", DBaseFile::kConverted, Value(true)},
        DecodeCase{"FlagN", "ACTIVE", "n", DBaseFile::kConverted, Value(false)},
        DecodeCase{"FlagX", "ACTIVE", "X", DBaseFile::kFlagError, Value()},
        DecodeCase{"WholeNumberWithDecimals", "COUNT", "    12.5", DBaseFile::kNumberError, Value()},
        DecodeCase{"WordBeyondItsRange", "ADDLOC", "70000", DBaseFile::kNumberError, Value()},
        DecodeCase{"BlankNumberIsZero", "COUNT", "", DBaseFile::kConverted, Value(std::int64_t{0})},
        DecodeCase{"MoneyInUnits", "PAYRATE", "1.2345", DBaseFile::kConverted, Value(Money::FromUnits(12345))},
        DecodeCase{"UnreadableFloatIsZero", "PRODUCTION", "abc", DBaseFile::kConverted, Value(0.0)},
        DecodeCase{"EnumByNameIgnoringCase", "TIMEHT", "jury duty", DBaseFile::kConverted, Value(std::int64_t{2})},
        DecodeCase{"EnumUnknownLeavesField", "TIMEHT", "Nap", DBaseFile::kConverted, Value(std::int64_t{0})},
        DecodeCase{"LinkFromLocationNumber", "JOB", "2-26", DBaseFile::kConverted, Value("00020000001A")},
        DecodeCase{"DateTimeTwoDigitYear", "ADDDATE", "3/4/27 9:05", DBaseFile::kConverted,
                   Value(DateTime::FromParts(2027, 4, 3, 9, 5, 0))},
        DecodeCase{"DateTimeUnreadableIsZero", "ADDDATE", "soon", DBaseFile::kConverted, Value(DateTime())},
        DecodeCase{"TimeOnly", "START", "7:45 PM", DBaseFile::kConverted, Value(DateTime::FromTime(QTime(19, 45)))}),
    [](const ::testing::TestParamInfo<DecodeCase>& param) { return std::string(param.param.name); });

// A broken header is refused as a file that cannot be opened.
struct BrokenCase {
    const char* name;
    // Changes the two files in memory before they are written back. A lambda leaves the file it
    // does not touch unnamed.
    std::function<void(QByteArray& dbf, QByteArray& dbt)> damage;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class DBaseBroken : public DBaseReading, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(DBaseBroken, IsRefusedAsUnableToOpen) {
    QByteArray dbf = ReadAll(m_paths[0]);
    QByteArray dbt = ReadAll(m_paths[1]);
    GetParam().damage(dbf, dbt);
    WriteAll(m_paths[0], dbf);
    WriteAll(m_paths[1], dbt);
    try {
        std::unique_ptr<DBaseFile> file = Open();
        // Opening and reading share one try block, so the damage may be noticed in either step.
        // The message must name the table file even when the memo file is the damaged one.
        ReadAllRecords(*file);
        FAIL() << "the file was read";
    } catch (const HorvikError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("Unable to open ") + m_dir.Path() + QStringLiteral("Sample.dbf"));
    }
}

// Byte 4 starts the record count, 9 against the 3 records present. Byte 9 is the high byte of the
// header length, so 0x7F claims at least 32512 bytes in a file of little more than 1000. Twenty
// bytes are less than the fixed header. A memo file cut to 600 bytes keeps 88 characters of the
// long memo in block 1, and block 3, at byte 1536, is gone.
INSTANTIATE_TEST_SUITE_P(
    Cases, DBaseBroken,
    ::testing::Values(BrokenCase{"UnknownVersion", [](QByteArray& dbf, QByteArray&) { dbf[0] = 0x02; }},
                      BrokenCase{"RecordLengthNotTheWidths",
                                 [](QByteArray& dbf, QByteArray&) { dbf[10] = static_cast<char>(dbf[10] + 1); }},
                      BrokenCase{"MoreRecordsThanTheFileHolds", [](QByteArray& dbf, QByteArray&) { dbf[4] = 9; }},
                      BrokenCase{"HeaderBeyondTheFile", [](QByteArray& dbf, QByteArray&) { dbf[9] = 0x7F; }},
                      BrokenCase{"Truncated", [](QByteArray& dbf, QByteArray&) { dbf.truncate(20); }},
                      BrokenCase{"MemoFileMissing", [](QByteArray&, QByteArray& dbt) { dbt.clear(); }},
                      BrokenCase{"MemoBlockBeyondTheMemoFile", [](QByteArray&, QByteArray& dbt) { dbt.truncate(600); }},
                      BrokenCase{"DBaseFourLengthBeyondTheMemoFile",
                                 [](QByteArray& dbf, QByteArray& dbt) {
                                     // Version 0x8B makes the reader take the memo file as dBase
                                     // IV.
                                     dbf[0] = static_cast<char>(0x8B);
                                     dbt[20] = 0x00;
                                     dbt[21] = 0x02;
                                     // After the four mark bytes comes the little-endian length
                                     // 0x00100000, over a million bytes in a memo file of 2048.
                                     dbt.replace(512, 8, QByteArray("\xff\xff\x08\x00\x00\x10\x00\x00", 8));
                                 }}),
    [](const ::testing::TestParamInfo<BrokenCase>& param) { return std::string(param.param.name); });

// The table still refers to blocks 1 and 3 as the writer left them, so the replacement memo file
// has to place its texts there. Only the version byte of the table changes.
TEST_F(DBaseReading, ReadsDBaseFourMemos) {
    QByteArray dbf = ReadAll(m_paths[0]);
    dbf[0] = static_cast<char>(0x8B);
    WriteAll(m_paths[0], dbf);
    // Block length 512; block 1 holds 5 characters after its 8-byte header, block 3 nothing readable.
    QByteArray dbt(4 * 512, '\0');
    dbt[20] = 0x00;
    dbt[21] = 0x02;
    // The stored length covers the 8 header bytes as well: 0x0D is 13, which leaves 5 for hello.
    dbt.replace(512, 13, QByteArray("\xff\xff\x08\x00\x0d\x00\x00\x00hello", 13));
    // Here the length is 0x0A, or 10, which leaves the 2 characters of ok.
    dbt.replace(3 * 512, 10, QByteArray("\xff\xff\x08\x00\x0a\x00\x00\x00ok", 10));
    WriteAll(m_paths[1], dbt);
    std::unique_ptr<DBaseFile> file = Open();
    const std::vector<Record> read = ReadAllRecords(*file);
    const int notes = m_def.FieldIndex(QStringLiteral("Notes"));
    ASSERT_EQ(read.size(), 3U);
    EXPECT_EQ(read[0].Text(notes), QString());
    EXPECT_EQ(read[1].Text(notes), QStringLiteral("hello"));
    EXPECT_EQ(read[2].Text(notes), QStringLiteral("ok"));
}

// Another program's reader sees the same values: python3-dbfread, field by field.
const char* const kDbfreadDump = R"(
import dbfread, json, sys
t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')
rows = []
for r in t:
    rows.append({k: (v.isoformat() if hasattr(v, 'isoformat') else v) for k, v in r.items()})
print(json.dumps({'fields': t.field_names, 'rows': rows}))
)";

TEST(DBaseRealReader, ReadsEveryValueWeWrote) {
    if (Python().isEmpty()) GTEST_SKIP() << "python3 is missing: the dBase files are not checked by a second reader";
    const TableDef def = SampleTable(true);
    const std::vector<Record> records = SampleRecords(def, true);
    TempDir dir;
    const QStringList paths = WriteSample(dir.Path(), def, records);
    QString error;
    const QString out = RunPython(QString::fromLatin1(kDbfreadDump), {paths.front()}, &error);
    ASSERT_FALSE(out.isEmpty()) << error.toStdString();
    const QJsonObject dump = QJsonDocument::fromJson(out.toUtf8()).object();
    QStringList fields;
    for (const auto& f : dump.value(QStringLiteral("fields")).toArray()) fields << f.toString();
    QStringList expectedFields;
    for (const DBaseField& c : DBaseColumns(def, BritishFormats(), SampleNow())) expectedFields << c.name;
    // Compares names and order. It also backs the value checks below, where a missing column would
    // look like an empty text or a zero.
    EXPECT_EQ(fields, expectedFields);
    const QJsonArray rows = dump.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 3);
    const auto at = [&](int row, const char* column) {
        return rows[row].toObject().value(QString::fromLatin1(column));
    };
    for (int i = 0; i < 3; ++i) {
        const Record& r = records[static_cast<std::size_t>(i)];
        const auto f = [&](const char* name) { return def.FieldIndex(QString::fromLatin1(name)); };
        EXPECT_EQ(at(i, "LINK").toString(), Link::Display(r.Text(f("Link"))));
        EXPECT_EQ(at(i, "NAME").toString(), r.Text(f("Name")));
        EXPECT_EQ(at(i, "DESCRIPTIO").toString(), r.Text(f("Description One")));
        EXPECT_EQ(at(i, "DESCRIPT1").toString(), r.Text(f("Description Two")));
        EXPECT_EQ(at(i, "TO_").toString(), QStringLiteral("Bob"));
        EXPECT_EQ(at(i, "JOB").toString(), QStringLiteral("1-16"));
        EXPECT_EQ(at(i, "ADDLOC").toInt(), 1);
        EXPECT_EQ(at(i, "COUNT").toInt(), r.Int(f("Count")));
        EXPECT_EQ(at(i, "ACTIVE").toBool(), r.Bool(f("Active")));
        EXPECT_DOUBLE_EQ(at(i, "PRODUCTION").toDouble(), std::round(r.Float(f("Production")) * 100) / 100);
        EXPECT_DOUBLE_EQ(at(i, "PAYRATE").toDouble(), r.MoneyValue(f("Pay Rate")).ToDouble());
        // The sample derives Hired and Start from the same moment as Add Date, so this one value
        // supplies the expectation for three columns.
        const DateTime when = r.Date(f("Add Date"));
        // The script prints dates in ISO form, such as 2026-12-07. A zero date arrives as JSON
        // null, whose toString is empty.
        EXPECT_EQ(at(i, "HIRED").toString(), when.IsZero() ? QString() : when.Date().toString(Qt::ISODate));
        EXPECT_EQ(at(i, "ADDDATE").toString(), when.IsZero() ? QString()
                                                             : when.Date().toString(QStringLiteral("dd/MM/yyyy ")) +
                                                                   when.Time().toString(QStringLiteral("HH:mm:ss")));
        EXPECT_EQ(at(i, "START").toString(), when.Time().toString(QStringLiteral("HH:mm:ss")));
        // The column holds the name of the enum item, not its number: 1 in the third record is
        // Overtime.
        EXPECT_EQ(at(i, "TIMEHT").toString(),
                  def.Field(f("Time HT")).enumItems.at(static_cast<qsizetype>(r.Int(f("Time HT")))));
        EXPECT_EQ(at(i, "NOTES").toString(), r.Text(f("Notes")));
    }
}

}  // namespace
}  // namespace horvik::test
