/*
 * Runs every golden case whose name starts with "payroll-" through the export format it names and
 * compares the bytes written. A case's options choose and configure the dialog in MakeExport, the
 * fixture's week supplies the records, and the result goes to a temporary file that ExpectGolden
 * checks. All cases share one period, so differences between them come from their options.
 */
#include "interchange/GoldenFiles.h"
#include "interchange/PayrollFixture.h"
#include "interchange/payroll/AdpExport.h"
#include "interchange/payroll/DataTelExport.h"
#include "interchange/payroll/EasyPayExport.h"
#include "interchange/payroll/PaychexExport.h"
#include "interchange/payroll/PayrollCsExport.h"
#include "interchange/payroll/SharpExport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

#include <memory>
#include <string>
#include <vector>

namespace horvik::test {
namespace {

class PayrollGoldenTest : public PayrollFixture, public ::testing::WithParamInterface<GoldenCase> {
protected:
    std::unique_ptr<PayrollExport> MakeExport(const QMap<QString, QString>& o) {
        // Only the exact text "1" switches an option on; a missing key reads as empty and counts
        // as off.
        const auto on = [&o](const char* key) { return o.value(QString::fromLatin1(key)) == QStringLiteral("1"); };
        const QString format = o.value(QStringLiteral("format"));
        const QDate start(2026, 12, 6);
        const QDate end(2026, 12, 12);
        if (format == QStringLiteral("adp")) {
            // Written to the configuration before the dialog is built. Without the key the setting
            // is left as it stands, unlike the flags of the other formats, which are always set.
            if (o.contains(QStringLiteral("group"))) Config().Set(Loc::ADPGroup, on("group"));
            auto e = std::make_unique<TExpADP>(Context(), start, end);
            if (o.contains(QStringLiteral("batch"))) e->SetBatchID(o.value(QStringLiteral("batch")));
            return e;
        }
        if (format == QStringLiteral("paychex")) {
            auto e = std::make_unique<TExpPayChex>(Context(), start, end);
            // These three setters run even when a case omits the key, so the dialog's own start
            // values never reach the golden bytes.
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
            // Without this key the dialog keeps the card date it started with.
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
        // The null result makes the test stop at its ASSERT_NE instead of using a missing dialog.
        ADD_FAILURE() << "unknown format " << format.toStdString();
        return nullptr;
    }
};

TEST_P(PayrollGoldenTest, WritesTheExpectedBytes) {
    const QMap<QString, QString> options = ReadGoldenOptions(GetParam());
    ASSERT_FALSE(options.isEmpty()) << "no options";
    // The week must exist before the employee lookup below, which dereferences the cache entry of
    // each of the five links.
    BuildWeek();
    std::unique_ptr<PayrollExport> dialog = MakeExport(options);
    ASSERT_NE(dialog, nullptr);
    if (options.contains(QStringLiteral("employee"))) {
        for (const QString& link : {m_ann, m_bob, m_cid, m_dee, m_fay}) {
            // The option holds an employee ID while the dialog wants a link, so the ID is matched
            // against the cached records. If none matches, no employee is chosen and the export
            // runs unfiltered.
            if (m_caches->PerMem().FindByKey(Value(link))->Text(Per::ID) == options.value(QStringLiteral("employee"))) {
                dialog->SetEmpLookup(link);
            }
        }
    }
    const QString out = m_dir.File(QStringLiteral("export.out"));
    dialog->SetFileEdit(out);
    dialog->SetView(false);
    ASSERT_EQ(dialog->BitBtn1Click(), ExportOutcome::Written);
    ExpectGolden(GetParam(), Read(out));
}

// A new golden case with this prefix becomes a test by itself; code changes are needed only for a
// new format or option key.
INSTANTIATE_TEST_SUITE_P(Cases, PayrollGoldenTest, ::testing::ValuesIn(ListGoldenCases("payroll-")),
                         GoldenCaseName);

}  // namespace
}  // namespace horvik::test
