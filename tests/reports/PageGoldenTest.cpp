#include <QDir>
#include <QFile>

#include "reports/ReportFixture.h"

namespace horvik::test {
namespace {

// A golden case is a folder of the test data named "report-..." with the report's "script" and the page
// stream it must produce in "expected.rpt", with its text form in "expected.txt" for review. With
// HORVIK_REGENERATE_GOLDEN=1 both are written from the run instead.
struct GoldenCase {
    std::string name;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

std::vector<GoldenCase> ListCases() {
    std::vector<GoldenCase> cases;
    const QDir data(QStringLiteral(HORVIK_TEST_DATA));
    for (const QString& name : data.entryList({QStringLiteral("report-*")}, QDir::Dirs, QDir::Name)) {
        cases.push_back({name.toStdString()});
    }
    return cases;
}

QString CaseFile(const GoldenCase& c, const char* file) {
    return QStringLiteral(HORVIK_TEST_DATA "/") + QString::fromStdString(c.name) + QLatin1Char('/') +
           QString::fromLatin1(file);
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PageGoldenTest : public ReportFixture, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(PageGoldenTest, PageStreamMatches) {
    AddTwoDays();
    const QByteArray script = ReadAll(CaseFile(GetParam(), "script"));
    ASSERT_FALSE(script.isEmpty()) << "no script";
    const ReportRun& run = Run(QString::fromUtf8(script));
    const QByteArray pages = run.Pages().Bytes();
    const QByteArray text = PagesText(PageFile::Read(pages, QStringLiteral("run"))).toUtf8();
    if (qEnvironmentVariableIntValue("HORVIK_REGENERATE_GOLDEN") == 1) {
        for (const auto& [file, bytes] : {std::pair{"expected.rpt", pages}, std::pair{"expected.txt", text}}) {
            QFile out(CaseFile(GetParam(), file));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        return;
    }
    const QByteArray expected = ReadAll(CaseFile(GetParam(), "expected.rpt"));
    ASSERT_FALSE(expected.isEmpty()) << "missing expected.rpt";
    EXPECT_EQ(ReadAll(CaseFile(GetParam(), "expected.txt")), text);
    EXPECT_TRUE(pages == expected) << "the page stream differs from expected.rpt";
    // A reopened file shows the same pages as the run.
    const PageFile reopened = PageFile::Read(expected, QStringLiteral("expected.rpt"));
    EXPECT_EQ(PagesText(reopened).toUtf8(), text);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageGoldenTest, ::testing::ValuesIn(ListCases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& param) {
                             std::string name = param.param.name;
                             for (char& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace horvik::test
