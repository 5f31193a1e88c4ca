#include "interchange/PayrollFixture.h"
#include "interchange/payroll/AdpExport.h"
#include "interchange/payroll/DataTelExport.h"
#include "interchange/payroll/EasyPayExport.h"
#include "interchange/payroll/PaychexExport.h"
#include "interchange/payroll/PayrollCsExport.h"
#include "interchange/payroll/SharpExport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTextStream>

#include <memory>
#include <string>
#include <vector>

namespace horvik::test {
namespace {

// A golden case is a folder of the test data named "payroll-..." with a file "options" (one key=value a
// line: the format and the dialog's choices) and the expected bytes in "expected". With
// HORVIK_REGENERATE_GOLDEN=1 the expected file is written from the export instead.
struct GoldenCase {
    std::string name;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

std::vector<GoldenCase> ListCases() {
    std::vector<GoldenCase> cases;
    const QDir data(QStringLiteral(HORVIK_TEST_DATA));
    for (const QString& name : data.entryList({QStringLiteral("payroll-*")}, QDir::Dirs, QDir::Name)) {
        cases.push_back({name.toStdString()});
    }
    return cases;
}

QString CaseFile(const GoldenCase& c, const QString& file) {
    return QStringLiteral(HORVIK_TEST_DATA "/") + QString::fromStdString(c.name) + QLatin1Char('/') + file;
}

QMap<QString, QString> ReadOptions(const QString& path) {
    QMap<QString, QString> options;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return options;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0) options.insert(line.left(eq), line.mid(eq + 1));
    }
    return options;
}

class PayrollGoldenTest : public PayrollFixture, public ::testing::WithParamInterface<GoldenCase> {
protected:
    std::unique_ptr<PayrollExport> MakeExport(const QMap<QString, QString>& o) {
        const auto on = [&o](const char* key) { return o.value(QString::fromLatin1(key)) == QStringLiteral("1"); };
        const QString format = o.value(QStringLiteral("format"));
        const QDate start(2026, 12, 6);
        const QDate end(2026, 12, 12);
        if (format == QStringLiteral("adp")) {
            if (o.contains(QStringLiteral("group"))) Config().Set(Loc::ADPGroup, on("group"));
            auto e = std::make_unique<TExpADP>(Context(), start, end);
            if (o.contains(QStringLiteral("batch"))) e->SetBatchID(o.value(QStringLiteral("batch")));
            return e;
        }
        if (format == QStringLiteral("paychex")) {
            auto e = std::make_unique<TExpPayChex>(Context(), start, end);
            e->SetUseHVRates(on("rates"));
            e->SetExpZero(on("zero"));
            e->SetUseDept(on("dept"));
            return e;
        }
        if (format == QStringLiteral("millennium")) {
            auto e = std::make_unique<TExpSharp>(Context(), start, end);
            e->SetExpZero(on("zero"));
            return e;
        }
        if (format == QStringLiteral("easypay")) {
            auto e = std::make_unique<TExpEPay>(Context(), start, end);
            e->SetHvPayrates(on("rates"));
            if (o.contains(QStringLiteral("card-date"))) {
                e->SetTcDate(QDate::fromString(o.value(QStringLiteral("card-date")), QStringLiteral("yyyy-MM-dd")));
            }
            return e;
        }
        if (format == QStringLiteral("payrollcs")) return std::make_unique<TExpCS>(Context(), start, end);
        if (format == QStringLiteral("datatel")) {
            auto e = std::make_unique<TExpDTel>(Context(), start, end);
            e->SetPayCycle(o.value(QStringLiteral("pay-cycle")));
            return e;
        }
        ADD_FAILURE() << "unknown format " << format.toStdString();
        return nullptr;
    }
};

TEST_P(PayrollGoldenTest, WritesTheExpectedBytes) {
    const QMap<QString, QString> options = ReadOptions(CaseFile(GetParam(), QStringLiteral("options")));
    ASSERT_FALSE(options.isEmpty()) << "no options";
    BuildWeek();
    std::unique_ptr<PayrollExport> dialog = MakeExport(options);
    ASSERT_NE(dialog, nullptr);
    if (options.contains(QStringLiteral("employee"))) {
        for (const QString& link : {m_ann, m_bob, m_cid, m_dee, m_fay}) {
            if (m_caches->PerMem().FindByKey(Value(link))->Text(Per::ID) == options.value(QStringLiteral("employee"))) {
                dialog->SetEmpLookup(link);
            }
        }
    }
    const QString out = m_dir.File(QStringLiteral("export.out"));
    dialog->SetFileEdit(out);
    dialog->SetView(false);
    ASSERT_EQ(dialog->BitBtn1Click(), ExportOutcome::Written);
    const QByteArray got = Read(out);

    const QString expectedPath = CaseFile(GetParam(), QStringLiteral("expected"));
    if (qEnvironmentVariableIntValue("HORVIK_REGENERATE_GOLDEN") == 1) {
        QFile f(expectedPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(got);
        return;
    }
    QFile f(expectedPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing " << expectedPath.toStdString();
    EXPECT_EQ(got.toStdString(), f.readAll().toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cases, PayrollGoldenTest, ::testing::ValuesIn(ListCases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& param) {
                             std::string n = param.param.name;
                             for (char& ch : n) {
                                 if (ch == '-') ch = '_';
                             }
                             return n;
                         });

}  // namespace
}  // namespace horvik::test
