#include "core/HorvikError.h"
#include "interchange/GoldenFiles.h"
#include "interchange/PayrollFixture.h"
#include "interchange/quickbooks/QuickBooksExport.h"
#include "store/schema/AdminTables.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <memory>
#include <string>

namespace horvik::test {
namespace {

constexpr const char* kHeader =
    "!TIMERHDR\tVER\tREL\tCOMPANYNAME\tIMPORTEDBEFORE\tFROMTIMER\tCOMPANYCREATETIME\r\n"
    "TIMERHDR\t 8\t 0\tAcme\tN\tY\tST1\r\n"
    "!TIMEACT\tDATE\tJOB\tEMP\tITEM\tPITEM\tDURATION\tPROJ\tNOTE\tXFERTOPAYROLL\tBILLINGSTATUS\r\n";

// The pay week of the payroll exports, after an import stored the company "Acme" with stamp "ST1".
class QuickBooksExportTest : public PayrollFixture {
protected:
    void SetUp() override {
        PayrollFixture::SetUp();
        if (!m_db) return;
        Config().Set(Loc::QBName, QStringLiteral("Acme"));
        Config().Set(Loc::QBTimeStamp, QStringLiteral("ST1"));
        SaveConfig();
    }

    std::unique_ptr<TExpQBForm> Make() {
        auto dialog = std::make_unique<TExpQBForm>(Context(), QDate(2026, 12, 6), QDate(2026, 12, 12), m_dir.Path());
        dialog->SetViewAfter(false);
        return dialog;
    }

    // Runs the export into a file of the test folder and returns its bytes.
    QByteArray Run(TExpQBForm& dialog, const QString& name = QStringLiteral("ExportQB.iif")) {
        const QString path = m_dir.File(name);
        EXPECT_EQ(dialog.Export(path), ExportOutcome::Written);
        return Read(path);
    }

    // The TIMEACT lines of a file, each as its fields.
    static std::vector<QStringList> Activities(const QByteArray& file) {
        std::vector<QStringList> lines;
        for (const QByteArray& line : file.split('\n')) {
            if (line.startsWith("TIMEACT\t"))
                lines.push_back(QString::fromLatin1(line.trimmed()).split(QLatin1Char('\t')));
        }
        return lines;
    }

    // Exported flags of every stored time record, by In Date and hours type.
    std::map<std::pair<double, int>, bool> Marks() {
        std::map<std::pair<double, int>, bool> marks;
        m_data->Times().Scan(Query(), [&](const Record& r) {
            marks[{r.Date(Times::InDate).Days(), static_cast<int>(r.Int(Times::TimeHT))}] = r.Bool(Times::Exported);
            return true;
        });
        return marks;
    }

    int MarkedCount() {
        int n = 0;
        for (const auto& [key, marked] : Marks()) n += marked ? 1 : 0;
        return n;
    }

    bool IsMarked(DateTime in, HoursType type) { return Marks().at({in.Days(), static_cast<int>(type)}); }
};

TEST_F(QuickBooksExportTest, RefusesWithoutACompanyStampOrWithTheDatesReversed) {
    auto dialog = Make();
    EXPECT_TRUE(dialog->CheckStamp());
    EXPECT_FALSE(dialog->Validate());
    dialog->SetEndDate(QDate(2026, 12, 5));
    EXPECT_EQ(dialog->Validate(), QStringLiteral("Starting date must be before ending date"));
    dialog->SetEndDate(dialog->StartDate());
    EXPECT_FALSE(dialog->Validate());

    Config().Set(Loc::QBTimeStamp, QString());
    EXPECT_FALSE(Make()->CheckStamp());
    ASSERT_EQ(m_interaction.Messages().size(), 1U);
    EXPECT_EQ(m_interaction.Messages()[0].text,
              QStringLiteral("You must first import timer lists from Quickbooks Pro"));
}

TEST_F(QuickBooksExportTest, StartsFromThePeriodAndTheQuickBooksFolder) {
    auto dialog = Make();
    EXPECT_EQ(dialog->StartDate(), QDate(2026, 12, 6));
    EXPECT_TRUE(dialog->IncAlready());
    EXPECT_TRUE(dialog->IncZero());
    EXPECT_FALSE(dialog->NotBillable());
    EXPECT_TRUE(TExpQBForm(Context(), {}, {}, {}).ViewAfter());
    const FileChoice choice = dialog->SaveChoice();
    EXPECT_EQ(choice.title, QStringLiteral("Save Exported Data as"));
    EXPECT_EQ(choice.defaultPath, m_dir.File(QStringLiteral("ExportQB.iif")));
    EXPECT_TRUE(choice.save);

    // The chosen file's folder becomes the setting; the run is logged.
    QDir(m_dir.Path()).mkdir(QStringLiteral("qb"));
    const std::int64_t logBefore = m_data->Log().RecordCount();
    EXPECT_EQ(dialog->Export(m_dir.File(QStringLiteral("qb/out.iif"))), ExportOutcome::Written);
    EXPECT_EQ(dialog->QBPath(), QDir::toNativeSeparators(m_dir.File(QStringLiteral("qb/"))));
    const std::optional<Record> entry = m_data->Log().First(Query().Equals(LogTable::Code, 7));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Text(LogTable::Data),
              QStringLiteral("06/12/2026 thru 12/12/2026\r\nDestination: ") + m_dir.File(QStringLiteral("qb/out.iif")));
    EXPECT_GT(m_data->Log().RecordCount(), logBefore);
}

TEST_F(QuickBooksExportTest, AFileThatCannotBeCreatedIsRefusedAndMarksNothing) {
    BuildWeek();
    auto dialog = Make();
    EXPECT_EQ(dialog->Export(m_dir.File(QStringLiteral("no/such/folder/x.iif"))), ExportOutcome::NotCreated);
    ASSERT_EQ(m_interaction.Messages().size(), 1U);
    EXPECT_EQ(m_interaction.Messages()[0].text, QStringLiteral("Unable to create export file."));
    EXPECT_EQ(MarkedCount(), 0);
}

// Filters and flags of the dialog, each against the pay week: which employees' lines are written, how
// many, and the billing column they end with.
struct FilterCase {
    const char* name;
    std::function<void(TExpQBForm&, const QuickBooksExportTest&)> choose;
    const char* employees;  // the employees of the lines, in order of first appearance
    int lines;
    const char* billing;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class QuickBooksExportFilters : public QuickBooksExportTest, public ::testing::WithParamInterface<FilterCase> {
public:
    QString Ann() const { return m_ann; }
    QString Bob() const { return m_bob; }
    QString AnnDept() const { return m_caches->PerMem().FindByKey(Value(m_ann))->Text(Per::Dept); }
};

TEST_P(QuickBooksExportFilters, WritesTheChosenRecords) {
    BuildWeek();
    auto dialog = Make();
    GetParam().choose(*dialog, *this);
    const std::vector<QStringList> lines = Activities(Run(*dialog));
    QStringList employees;
    for (const QStringList& line : lines) {
        if (!employees.contains(line.at(3))) employees << line.at(3);
        EXPECT_EQ(line.back(), QString::fromLatin1(GetParam().billing));
        EXPECT_NE(line.at(5), QStringLiteral("")) << "a Pause record or another type without an item";
    }
    EXPECT_EQ(employees.join(QLatin1Char(',')), QString::fromLatin1(GetParam().employees));
    EXPECT_EQ(static_cast<int>(lines.size()), GetParam().lines);
}

const FilterCase kFilterCases[] = {
    {"All", [](TExpQBForm&, const QuickBooksExportTest&) {}, "Ann,Cid,Bob,Fay", 19, "1"},
    {"NotBillable", [](TExpQBForm& d, const QuickBooksExportTest&) { d.SetNotBillable(true); }, "Ann,Cid,Bob,Fay", 19,
     "0"},
    {"NoZeroRate", [](TExpQBForm& d, const QuickBooksExportTest&) { d.SetIncZero(false); }, "Ann,Bob,Fay", 18, "1"},
    {"OneEmployee",
     [](TExpQBForm& d, const QuickBooksExportTest& t) {
         d.SetEmpLookup(static_cast<const QuickBooksExportFilters&>(t).Bob());
     },
     "Bob", 8, "1"},
    {"TwoEmployees",
     [](TExpQBForm& d, const QuickBooksExportTest& t) {
         const auto& f = static_cast<const QuickBooksExportFilters&>(t);
         d.SetEmpLookups({f.Ann(), f.Bob()});
     },
     "Ann,Bob", 17, "1"},
    {"OneDepartment",
     [](TExpQBForm& d, const QuickBooksExportTest& t) {
         d.SetDeptLookup(static_cast<const QuickBooksExportFilters&>(t).AnnDept());
     },
     "Ann", 9, "1"},
};

INSTANTIATE_TEST_SUITE_P(Choices, QuickBooksExportFilters, ::testing::ValuesIn(kFilterCases),
                         [](const ::testing::TestParamInfo<FilterCase>& p) { return std::string(p.param.name); });

TEST_F(QuickBooksExportTest, MarksEveryStoredRecordItWroteEvenWhenOnlyItsPartsWereWritten) {
    BuildWeek();
    // Across midnight into the period: only the split's tail lies in it.
    AddPaid(m_fay, HoursType::Regular, Dec(5, 22, 0), Dec(6, 1, 0), Rates{12.5, 0, 0}, m_assembly);
    auto dialog = Make();
    const std::vector<QStringList> first = Activities(Run(*dialog));
    ASSERT_FALSE(first.empty());

    // Ann's Friday lies wholly above her 40 hours and is written only as an Overtime part.
    EXPECT_TRUE(IsMarked(Dec(11, 8, 0), HoursType::Regular));
    // Bob's evening is written as Overtime and DoubleTime parts.
    EXPECT_TRUE(IsMarked(Dec(8, 16, 30), HoursType::Regular));
    EXPECT_TRUE(IsMarked(Dec(5, 22, 0), HoursType::Regular));
    EXPECT_TRUE(IsMarked(Dec(12, 23, 59), HoursType::Sick));
    // Pauses and records outside the period are not exported and stay unmarked.
    EXPECT_FALSE(IsMarked(Dec(8, 16, 0), HoursType::Pause));
    EXPECT_FALSE(IsMarked(Dec(5, 8, 0), HoursType::Regular));
    EXPECT_FALSE(IsMarked(Dec(13, 0, 0), HoursType::Regular));
    EXPECT_EQ(dialog->MarkedCount(), MarkedCount());
    EXPECT_EQ(MarkedCount(), 18);
    // The progress counts the days of the period up to the last record's day.
    ASSERT_FALSE(m_progress.shown.empty());
    EXPECT_EQ(m_progress.shown.back().caption, QStringLiteral("Exporting data to Quickbooks"));
    EXPECT_EQ(m_progress.shown.back().maximum, 7);
    EXPECT_EQ(m_progress.shown.back().last, 6);
    EXPECT_EQ(m_progress.ended, static_cast<int>(m_progress.shown.size()));

    // Without the records exported before, a second run has the header lines only.
    auto again = Make();
    again->SetIncAlready(false);
    EXPECT_EQ(Run(*again, QStringLiteral("second.iif")), QByteArray(kHeader));
    EXPECT_EQ(again->MarkedCount(), 0);
    // With them, the same activities as the first time, header aside.
    EXPECT_EQ(Activities(Run(*Make(), QStringLiteral("third.iif"))), first);
}

// Removes the export's folder at its first step, so that the finished file cannot be put in place.
class VanishingFolder final : public Progress {
public:
    explicit VanishingFolder(QString folder) : m_folder(std::move(folder)) {}
    void Show(const QString& caption, const QString&, int) override { m_exporting = caption.startsWith("Exporting"); }
    void Step(int, const QString&) override {
        if (m_exporting) QDir(m_folder).removeRecursively();
    }
    void End() override {}

private:
    QString m_folder;
    bool m_exporting = false;
};

TEST_F(QuickBooksExportTest, AWriteFailureMarksNothingAndLeavesNoFile) {
    BuildWeek();
    const QString folder = m_dir.File(QStringLiteral("out"));
    ASSERT_TRUE(QDir(m_dir.Path()).mkdir(QStringLiteral("out")));
    VanishingFolder progress(folder);
    PayrollContext context = Context();
    TExpQBForm dialog(PayrollContext{context.data, context.location, context.caches, context.interaction, progress,
                                     context.desktopFolder, context.today, context.openFile},
                      QDate(2026, 12, 6), QDate(2026, 12, 12), QString());
    dialog.SetViewAfter(false);
    EXPECT_THROW((void)dialog.Export(folder + QStringLiteral("/x.iif")), HorvikError);
    EXPECT_EQ(MarkedCount(), 0);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/x.iif")));
}

TEST_F(QuickBooksExportTest, OpensTheFileWhenAskedAndSaysWhenItCannot) {
    auto dialog = Make();
    dialog->SetViewAfter(true);
    (void)Run(*dialog);
    ASSERT_EQ(m_opened.size(), 1U);
    EXPECT_TRUE(m_interaction.Messages().empty());
    m_openWorks = false;
    (void)Run(*dialog);
    ASSERT_EQ(m_interaction.Messages().size(), 1U);
    EXPECT_EQ(m_interaction.Messages()[0].text, QStringLiteral("Unable to open file for viewing."));
}

class QuickBooksGoldenTest : public QuickBooksExportTest, public ::testing::WithParamInterface<GoldenCase> {};

// The pay week with a note of two lines and a tab and a phase with a tab in its ID on Fay's record, and
// a record two seconds short of 8 hours; options: "places" (HoursPlaces) and the dialog's check boxes as
// 0/1.
TEST_P(QuickBooksGoldenTest, WritesTheExpectedBytes) {
    const QMap<QString, QString> options = ReadGoldenOptions(GetParam());
    ASSERT_FALSE(options.isEmpty()) << "no options";
    BuildWeek();
    Record fay = m_data->Times().NewImage();
    ASSERT_TRUE(m_data->Times().FindImage(Times::InDate, Dec(12, 9, 0), fay));
    fay.Set(Times::Notes, QStringLiteral("first\tline\r\nsecond"));
    fay.Set(Times::Phase, AddAccount(QStringLiteral("P\t1"), QStringLiteral("Phase"), 1));
    m_data->Times().LocateForEdit(m_data->Times().KeyOf(fay));
    (void)m_data->Times().UpdateImage(fay);
    AddPaid(m_fay, HoursType::Regular, Dec(9, 8, 0), Dec(9, 15, 59, 58), Rates{12.5, 0, 0}, m_assembly);
    m_caches->ReloadCaches();
    if (options.contains(QStringLiteral("places"))) {
        Config().Set(Loc::HoursPlaces, options.value(QStringLiteral("places")).toInt());
    }
    auto dialog = Make();
    const auto on = [&](const char* key, bool fallback) {
        const QString v = options.value(QString::fromLatin1(key));
        return v.isEmpty() ? fallback : v == QStringLiteral("1");
    };
    dialog->SetIncAlready(on("already", true));
    dialog->SetIncZero(on("zero", true));
    dialog->SetNotBillable(on("not-billable", false));
    ExpectGolden(GetParam(), Run(*dialog));
}

INSTANTIATE_TEST_SUITE_P(Cases, QuickBooksGoldenTest, ::testing::ValuesIn(ListGoldenCases("quickbooks-")),
                         GoldenCaseName);

}  // namespace
}  // namespace horvik::test
