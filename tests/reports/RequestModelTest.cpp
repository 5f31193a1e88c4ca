/*
 * Plays the request dialog of a report without a window: a script is read, Prepare and Show fill
 * the model, a test sets its public fields as a user would, and Accept answers with a refusal text
 * or with nothing. The outcome is then looked up in the module's choices, in the model's Request
 * and in its remembered values. Session settings, module, caches and employees come from
 * ReportFixture. The cases of a table share one model, so what one case leaves behind is still
 * there for the next.
 */
#include "access/Passwords.h"
#include "reports/request/RequestModel.h"

#include "reports/ReportFixture.h"

namespace horvik::test {
namespace {

class RequestModelTest : public ReportFixture {
protected:
    // The remembered dates are filled in before the model is built from them. They differ from the
    // dates the tests enter, so a remembered 7 December 2026 shows that an OK has changed nothing.
    void SetUp() override {
        ReportFixture::SetUp();
        m_remembered.startDate = QDate(2026, 12, 7);
        m_remembered.endDate = QDate(2026, 12, 13);
        m_model = std::make_unique<RequestModel>(m_s, m_remembered);
    }
    // Hands out the fixture's own model, not a new one: a second call prepares the same object
    // again, and a reference kept from an earlier call then refers to the newly prepared state.
    RequestModel& Prepared(const char* script) {
        m_model->Prepare(Read(QString::fromUtf8(script)));
        m_model->Show();
        return *m_model;
    }

    RememberedRequest m_remembered;
    std::unique_ptr<RequestModel> m_model;
};

TEST_F(RequestModelTest, PanelsFollowTheScriptAndTheDataTable) {
    struct Case {
        const char* script;
        bool dates, department, lunch, late, employee, pay, exportButtons;
    };
    // DATA Times brings the date, department and lunch panels without any ASK, while DATA Per
    // shows a panel only when the script asks for it. ASK LATEGRACE puts the late panel in the
    // place of the lunch panel, so the two are not expected together.
    const Case cases[] = {
        {"DATA Per", false, false, false, false, false, false, false},
        {"DATA Per\nASK DATERANGE\nASK CUREMP", true, false, false, false, true, false, false},
        {"DATA Times", true, true, true, false, false, false, false},
        {"DATA Times\nASK LATEGRACE", true, true, false, true, false, false, false},
        {"DATA Times\nGROUP EMP [emp] \\PAYSUM", true, true, true, false, false, true, false},
        {"EXPORTASCII\nDATA Per", false, false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const RequestModel::Panels& p = Prepared(c.script).Visible();
        EXPECT_EQ(p.dates, c.dates);
        EXPECT_EQ(p.department, c.department);
        EXPECT_EQ(p.includeLunch, c.lunch);
        EXPECT_EQ(p.late, c.late);
        EXPECT_EQ(p.employee, c.employee);
        EXPECT_EQ(p.pay, c.pay);
        EXPECT_EQ(p.exportButtons, c.exportButtons);
        EXPECT_EQ(m_model->Caption(), QStringLiteral("Test"));
    }
    // The pay-summary panel lists the footers but the page footer and preselects the PAYSUM one.
    RequestModel& m = Prepared("DATA Times\nGROUP EMP [emp]\nGROUP DEPT [dept] \\PAYSUM");
    // DEPTFOOTER stands first although the script declares EMP first, so the list does not follow
    // the order of the GROUP lines.
    EXPECT_EQ(m.PayBands(), (QStringList{QStringLiteral("DEPTFOOTER"), QStringLiteral("EMPFOOTER"), QStringLiteral("REPORTFOOTER")}));
    EXPECT_EQ(m.payBand, QStringLiteral("DEPTFOOTER"));
}

TEST_F(RequestModelTest, OkChecksTheDatesTheEmployeeAndThePassword) {
    Record ann = *m_caches->PerMem().FindByKey(m_ann);
    // The record keeps a hash, not the text. The cases type "secret" and "SECRET" against the
    // stored "Secret", so the check must ignore letter case.
    ann.Set(Per::Password, HashPassword(QStringLiteral("Secret")));
    m_data->Per().SetCurrent(*m_data->Per().First(Query().Equals(Per::Link, m_ann)));
    (void)m_data->Per().UpdateImage(ann);
    m_s.ownTimesOnly = true;
    struct Case {
        const char* name;
        QDate start, end;
        QString employee;
        const char* password;
        std::optional<QString> refusal;
    };
    const QDate d1(2024, 3, 1);
    const QDate d10(2024, 3, 10);
    // Each refused case breaks one check and keeps the other values right, so the text tells which
    // check refused. The accepted case has to stay last: it moves the remembered start to 1 March
    // 2024, and a refused case after it would no longer find 7 December 2026.
    const Case cases[] = {
        {"dates the wrong way", d10, d1, m_ann, "secret", QStringLiteral("Starting date cannot be greater than ending date")},
        {"wrong password", d1, d10, m_ann, "guess", QStringLiteral("Invalid password")},
        {"unknown employee", d1, d10, QStringLiteral("000000009999"), "secret", QStringLiteral("Employee not found")},
        {"password in another case", d1, d10, m_ann, "SECRET", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestModel& m = Prepared("DATA Times\nASK CUREMP");
        ASSERT_TRUE(m.Visible().password);
        ASSERT_FALSE(m.Visible().allEmployees);
        m.startDate = c.start;
        m.endDate = c.end;
        m.employee = c.employee;
        m.password = QString::fromUtf8(c.password);
        EXPECT_EQ(m.Accept(OutputMode::Preview), c.refusal);
        // The values are taken even when a check fails; the remembered ones only after an accepted OK.
        EXPECT_EQ(m_module.Choices().sdate, DateTime::FromDate(c.start));
        EXPECT_EQ(m.Remembered().startDate, c.refusal ? QDate(2026, 12, 7) : c.start);
    }
    // The choices still hold the values of the last case. The end date is stretched to the last
    // second of its day, so that times on 10 March itself still fall inside the range.
    EXPECT_EQ(m_module.Choices().edate.Date(), d10);
    EXPECT_EQ(m_module.Choices().edate.Time().toString(QStringLiteral("HH:mm:ss")), QStringLiteral("23:59:59"));
    EXPECT_EQ(m_module.Choices().selEmpName, QStringLiteral("ANN - Ann Archer"));
    EXPECT_FALSE(m_model->Request().allEmployees);
}

TEST_F(RequestModelTest, AllEmployeesNameTheDepartmentOrTheUsersDepartments) {
    m_s.userDepartments = QStringLiteral("Shop, Yard");
    RequestModel& m = Prepared("DATA Times\nASK CUREMP");
    m.allEmployees = true;
    m.department = m_shop;
    ASSERT_EQ(m.Accept(OutputMode::Print), std::nullopt);
    // A chosen department wins over the user's own list and is named in the singular. Once it is
    // cleared, the text of userDepartments is taken as it stands, followed by the plural word.
    EXPECT_EQ(m_module.Choices().selEmpName, QStringLiteral("Shop department"));
    EXPECT_EQ(m.Request().department, m_shop);
    EXPECT_EQ(m.Mode(), OutputMode::Print);
    m.department.clear();
    ASSERT_EQ(m.Accept(OutputMode::Preview), std::nullopt);
    EXPECT_EQ(m_module.Choices().selEmpName, QStringLiteral("Shop, Yard departments"));
    EXPECT_TRUE(m.Request().allEmployees);
}

TEST_F(RequestModelTest, TheNextDialogShowsTheLastChoices) {
    RequestModel& m = Prepared("DATA Times\nASK CUREMP\nASK INACTIVE");
    m.startDate = QDate(2026, 11, 2);
    m.endDate = QDate(2026, 11, 8);
    m.allEmployees = false;
    m.employee = m_bob;
    m.includeLunch = true;
    m.includeInactive = true;
    ASSERT_EQ(m.Accept(OutputMode::Preview), std::nullopt);
    EXPECT_TRUE(m.Request().breaksIncluded);
    // A copy, taken after the accepted OK because the remembered values change only then. The
    // second model is built from this copy alone and shares no dialog state with the first.
    const RememberedRequest kept = m.Remembered();
    EXPECT_EQ(kept.rptUser, m_bob);
    EXPECT_FALSE(kept.allEmps);
    EXPECT_TRUE(kept.includeLunch);
    EXPECT_TRUE(kept.includeInactive);
    // A new program start reads the remembered values back.
    RequestModel again(m_s, kept);
    // This script has no ASK INACTIVE, which is why the inactive choice is not compared on the
    // second model.
    again.Prepare(Read(QStringLiteral("DATA Times\nASK CUREMP")));
    again.Show();
    EXPECT_EQ(again.startDate, QDate(2026, 11, 2));
    EXPECT_EQ(again.endDate, QDate(2026, 11, 8));
    EXPECT_EQ(again.employee, m_bob);
    EXPECT_FALSE(again.allEmployees);
    EXPECT_TRUE(again.EmployeeEnabled());
    EXPECT_TRUE(again.includeLunch);
}

// With a fingerprint reader the restricted user is identified first and the dialog keeps him: no
// password to type, no other employee chosen in his place, and a failed identification ends the run.
TEST_F(RequestModelTest, AFingerprintReaderIdentifiesTheEmployeeBeforeTheDialog) {
    m_s.ownTimesOnly = true;
    m_s.fingerprintReader = true;
    struct Case {
        const char* name;
        std::optional<QString> identified;
        bool identifies;
    };
    const Case cases[] = {
        {"identified", m_bob, true},
        {"identification failed", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        // The callback counts its calls, so the check below can tell that Identify asks exactly
        // once. It refers to locals of this loop pass and may be called only during the pass; the
        // end of the test clears it.
        m_s.identifyEmployee = [&]() {
            ++asked;
            return c.identified;
        };
        m_model->Prepare(Read(QStringLiteral("DATA Times\nASK CUREMP")));
        ASSERT_TRUE(m_model->NeedsIdentification());
        EXPECT_FALSE(m_model->Visible().password);
        EXPECT_EQ(m_model->Identify(), c.identifies);
        EXPECT_EQ(asked, 1);
        if (!c.identifies) continue;
        m_model->Show();
        EXPECT_EQ(m_model->employee, m_bob);
        EXPECT_FALSE(m_model->EmployeeEnabled());
        m_model->employee = m_ann;  // a changed choice does not count
        ASSERT_EQ(m_model->Accept(OutputMode::Preview), std::nullopt);
        EXPECT_EQ(m_module.Choices().curEmp, m_bob);
        EXPECT_FALSE(m_model->Request().allEmployees);
    }
    // Without an identification nobody's time is shown.
    m_model->Prepare(Read(QStringLiteral("DATA Times\nASK CUREMP")));
    m_model->Show();
    // Identify is left out of this run, so the model has no identified employee, and even an
    // existing employee set by hand is refused.
    m_model->employee = m_ann;
    EXPECT_EQ(m_model->Accept(OutputMode::Preview), QStringLiteral("Employee not found"));
    // A report that asks no password needs no identification.
    m_s.ownTimesOnly = false;
    m_model->Prepare(Read(QStringLiteral("DATA Times\nASK CUREMP")));
    EXPECT_FALSE(m_model->NeedsIdentification());
    m_s.identifyEmployee = nullptr;
    m_s.fingerprintReader = false;
}

}  // namespace
}  // namespace horvik::test
