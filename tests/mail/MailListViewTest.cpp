/*
 * Compares two paths from the same stored messages to what an owner sees: the mail screen's rows
 * and a list view filled through the formula environment. The fixture builds the caches first,
 * then registers the general functions and opens the formula module on those caches. The test
 * posts messages, opens a screen and a view for each employee, and checks them row by row.
 * Shut-down runs the other way round, because the module works on the caches.
 */
#include "mail/MailFixture.h"
#include "mail/MailListView.h"
#include "reports/FormulaModule.h"
#include "reports/functions/Functions.h"
#include "store/Caches.h"

#include <gtest/gtest.h>

namespace horvik::test {
namespace {

// The mail list as a list view shows each owner what the mail screen shows, row for row.
class MailListViewTest : public MailFixture {
protected:
    // The base set-up comes first because it provides the database and location that the caches
    // are built on. The module opens last, when the caches are loaded and the functions
    // registered.
    void SetUp() override {
        MailFixture::SetUp();
        m_caches = std::make_unique<Caches>(*m_data, *m_location);
        m_caches->AttachCopies();
        m_caches->ReloadCaches();
        RegisterGeneralFunctions(m_env.Registry());
        m_module.Open(*m_data, *m_caches, *m_location);
    }
    // Members are destroyed in reverse order of declaration, so m_caches would go before m_module.
    // Closing the module here first keeps it from holding caches that no longer exist.
    void TearDown() override {
        m_module.Close();
        m_caches.reset();
        MailFixture::TearDown();
    }

    FormulaEnvironment m_env;
    FormulaModule m_module{m_env};
    std::unique_ptr<Caches> m_caches;
};

// The four posts cover a private and an open message, an anonymous sender, and a private message
// whose sender is the third employee.
TEST_F(MailListViewTest, EachOwnerSeesTheScreensRowsWithPrivacyAndAnonymousSenders) {
    Post({m_ann, m_bob, QStringLiteral("Secret"), true});
    Post({m_ann, m_bob, QStringLiteral("Open"), false});
    Post({m_bob, m_cay, QStringLiteral("Guess"), false, true});
    Post({m_cay, m_ann, QStringLiteral("Private to Ann"), true});
    for (const QString& owner : {m_ann, m_bob, m_cay}) {
        SCOPED_TRACE(owner.toStdString());
        const MailScreen& screen = ScreenOf(owner);
        std::unique_ptr<TRView> view = MailListView(
            m_env, m_data->Mail(), std::make_shared<const EmployeeTexts>(*m_data), owner, RecipientText::Name);
        view->Fill();
        // An assertion rather than an expectation, since the loop below indexes the screen's rows
        // by the view's row number.
        ASSERT_EQ(view->RowCount(), static_cast<int>(screen.Rows().size()));
        QStringList captions;
        // ShownColumns gives indexes into the active layout's columns, so the captions come out in
        // display order.
        for (int c : view->ShownColumns()) captions << view->Active().columns[static_cast<std::size_t>(c)].caption;
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Received"), QStringLiteral("Priority"), QStringLiteral("Date"),
                                         QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Subject"),
                                         QStringLiteral("Private")}));
        // Cell columns count from 1 for Received to 7 for Private. Column 3, the date, is checked
        // by its caption alone.
        for (int r = 0; r < view->RowCount(); ++r) {
            const MailRow& row = screen.Rows()[static_cast<std::size_t>(r)];
            EXPECT_EQ(view->Row(r).key, row.link);
            EXPECT_EQ(view->CellText(r, 1, CellStyle::Plain),
                      row.received ? QStringLiteral("Yes") : QStringLiteral("No"));
            EXPECT_EQ(view->CellText(r, 2, CellStyle::Plain), PriorityName(row.priority));
            EXPECT_EQ(view->CellText(r, 4, CellStyle::Plain), row.from);
            EXPECT_EQ(view->CellText(r, 5, CellStyle::Plain), row.to);
            EXPECT_EQ(view->CellText(r, 6, CellStyle::Plain), row.subject);
            EXPECT_EQ(view->CellText(r, 7, CellStyle::Plain),
                      row.isPrivate ? QStringLiteral("Yes") : QStringLiteral("No"));
        }
    }
    // Cay sees neither private message; the anonymous sender stays unnamed.
    std::unique_ptr<TRView> cay =
        MailListView(m_env, m_data->Mail(), std::make_shared<const EmployeeTexts>(*m_data), m_cay, RecipientText::Name);
    cay->Fill();
    QStringList subjects;
    for (int r = 0; r < cay->RowCount(); ++r)
        subjects << cay->CellText(r, 6, CellStyle::Plain) + QLatin1Char('/') + cay->CellText(r, 4, CellStyle::Plain);
    // Of the four posts only Secret drops out for Cay. Private to Ann is private too, but Cay sent
    // it and so keeps seeing it.
    EXPECT_EQ(subjects, (QStringList{QStringLiteral("Open/ANN - Name of ANN"), QStringLiteral("Guess/Anonymous"),
                                     QStringLiteral("Private to Ann/CAY - Name of CAY")}));
}

}  // namespace
}  // namespace horvik::test
