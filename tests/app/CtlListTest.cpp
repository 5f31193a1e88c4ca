/*
 * Checks the list command on two departments: how columns made from formulas print, how a column
 * order and a sort are stored and used again, and which requests are refused. The fixture gives
 * the layouts a settings folder of its own and keeps the two links, which every printed row
 * carries in its Key column. Ctl runs a command as the administrator at a fixed time, and Rows
 * builds on it to return the parsed table with the header as row 0.
 */
#include "app/CtlRunner.h"
#include "core/Csv.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace horvik::test {
namespace {

// The administrator's lists of two departments on a new database.
class CtlList : public ::testing::Test {
protected:
    void SetUp() override {
        // The layouts are per-user settings: a folder of the test's own, not the workstation's.
        m_ctl.SetVariable(QStringLiteral("HORVIK_SETTINGS"), m_settings.Path());
        // The settings folder is already in place when the first command runs.
        m_ctl.Init();
        for (const char* dept : {"SHOP", "YARD"}) {
            // The first letter picks the rate. 1.5 shows the rounding to two decimals, and 2500 is
            // large enough to need a thousands separator.
            const CtlResult r = Ctl(
                {QStringLiteral("add"), QStringLiteral("Dept"), QStringLiteral("ID=%1").arg(QLatin1String(dept)),
                 QStringLiteral("SD1Rate=%1").arg(dept[0] == 'S' ? QStringLiteral("1.5") : QStringLiteral("2500"))});
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            // Index 0 is SHOP and index 1 is YARD; the expected rows count on this order.
            m_links << r.out.trimmed();
        }
    }
    // The pairs are put in front in reverse, so that --now and its time end up first and the
    // command last.
    CtlResult Ctl(QStringList args) {
        args.prepend(m_ctl.DataFolder());
        args.prepend(QStringLiteral("--data"));
        args.prepend(QStringLiteral("2026-12-19 13:30:05"));
        args.prepend(QStringLiteral("--now"));
        return m_ctl.Admin(args);
    }
    // Callers check the row count before they index, because a failed command is only noted here
    // and the test goes on.
    QList<QStringList> Rows(QStringList args) {
        args.prepend(QStringLiteral("list"));
        CtlResult r = Ctl(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return ParseCsv(r.out);
    }

    // Declared before the runner, so the folder is destroyed after it.
    TempDir m_settings;
    CtlRunner m_ctl;
    QStringList m_links;
};

TEST_F(CtlList, FormulaColumnsPrintTheKeyAndEachKindInItsForm) {
    // Commas inside brackets or quotes do not split the list: the text holds nine columns, and the
    // whole IIF call is one of them. The last formula is incomplete on purpose.
    const QList<QStringList> rows =
        Rows({QStringLiteral("Dept"), QStringLiteral("--columns"),
              QStringLiteral("[ID],LEN([ID]),[SD1Rate]*1000,0-[SD1Rate],[ID]=\"SHOP\",TODAY,[SD1StartTime],"
                             "IIF([ID]=\"SHOP\",\"a,b\",UPPER(\"c\")),[ID]+")});
    ASSERT_EQ(rows.size(), 3);
    // Each formula is its own heading, unchanged, after the Key column.
    EXPECT_EQ(rows[0],
              (QStringList{QStringLiteral("Key"), QStringLiteral("[ID]"), QStringLiteral("LEN([ID])"),
                           QStringLiteral("[SD1Rate]*1000"), QStringLiteral("0-[SD1Rate]"),
                           QStringLiteral("[ID]=\"SHOP\""), QStringLiteral("TODAY"), QStringLiteral("[SD1StartTime]"),
                           QStringLiteral("IIF([ID]=\"SHOP\",\"a,b\",UPPER(\"c\"))"), QStringLiteral("[ID]+")}));
    // 1.5 x 1000 prints as 1,500.00 and a negative number goes in parentheses. A comparison prints
    // Yes or No here, where eval prints True. An unset time stays blank, and a broken formula
    // fills its own cell without failing the list.
    EXPECT_EQ(rows[1],
              (QStringList{m_links[0], QStringLiteral("SHOP"), QStringLiteral("4"), QStringLiteral("1,500.00"),
                           QStringLiteral("(1.50)"), QStringLiteral("Yes"), QStringLiteral("2026-12-19 13:30:05"),
                           QString(), QStringLiteral("a,b"), QStringLiteral("Expr error: [ID]+")}));
    // 2500 x 1000 gives two separators, and IIF takes its other branch, the upper-cased "c".
    EXPECT_EQ(rows[2],
              (QStringList{m_links[1], QStringLiteral("YARD"), QStringLiteral("4"), QStringLiteral("2,500,000.00"),
                           QStringLiteral("(2,500.00)"), QStringLiteral("No"), QStringLiteral("2026-12-19 13:30:05"),
                           QString(), QStringLiteral("C"), QStringLiteral("Expr error: [ID]+")}));
}

// Order and sort are applied to the current list in any case; --save is what makes them last.
TEST_F(CtlList, OrderAndSortAreClicksThatSaveStoresForTheNextList) {
    const QStringList columns{QStringLiteral("Dept"), QStringLiteral("--columns"), QStringLiteral("[ID],[SD1Rate]")};
    // The sort names the column as [id] and still finds [ID]. Descending puts YARD before SHOP,
    // the reverse of the order in which they were added.
    QList<QStringList> rows =
        Rows(columns + QStringList{QStringLiteral("--order"), QStringLiteral("[SD1Rate],[ID]"),
                                   QStringLiteral("--sort"), QStringLiteral("[id]:desc"), QStringLiteral("--save")});
    const QList<QStringList> expected{
        {QStringLiteral("Key"), QStringLiteral("[SD1Rate]"), QStringLiteral("[ID]")},
        {m_links[1], QStringLiteral("2,500.00"), QStringLiteral("YARD")},
        {m_links[0], QStringLiteral("1.50"), QStringLiteral("SHOP")},
    };
    EXPECT_EQ(rows, expected);
    // The next list is filled with the stored layout; without --save nothing changes it.
    EXPECT_EQ(Rows(columns), expected);
    // The result is dropped on purpose: what counts is that this unsaved ascending sort leaves the
    // stored descending one in place.
    Rows(columns + QStringList{QStringLiteral("--sort"), QStringLiteral("[ID]")});
    EXPECT_EQ(Rows(columns), expected);
    // Another column set is another layout: the stored order does not name its columns.
    rows = Rows({QStringLiteral("Dept"), QStringLiteral("--columns"), QStringLiteral("[ID],LEN([ID])")});
    ASSERT_EQ(rows.size(), 3);
    // Had the saved order been applied, [SD1Rate] would come first here.
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("Key"), QStringLiteral("[ID]"), QStringLiteral("LEN([ID])")}));
}

// Without --columns the list uses the table's designed fields, named without brackets. The order
// has to name each of the twelve once, since leaving one out is a usage error.
TEST_F(CtlList, TheDesignedListShowsTheScreensFields) {
    const QList<QStringList> rows =
        Rows({QStringLiteral("Dept"), QStringLiteral("--sort"), QStringLiteral("ID"), QStringLiteral("--order"),
              QStringLiteral("ID,Link,Manager,PaychexDept,SD1StartTime,SD1EndTime,SD1StartDay,"
                             "SD1Rate,SD2StartTime,SD2EndTime,SD2StartDay,SD2Rate")});
    ASSERT_EQ(rows.size(), 3);
    // Only the first four of the thirteen columns are compared; the rest depend on nothing set
    // here but the rate.
    EXPECT_EQ(rows[0].mid(0, 4), (QStringList{QStringLiteral("Key"), QStringLiteral("ID"), QStringLiteral("Link"),
                                              QStringLiteral("Manager")}));
    // The record's own link in its display form; no manager, no text.
    EXPECT_EQ(rows[1].mid(0, 4), (QStringList{m_links[0], QStringLiteral("SHOP"), QStringLiteral("0-1"), QString()}));
}

// Every case must end with exit code 2 and print no row, not even the header.
TEST_F(CtlList, WrongTablesViewsColumnsAndOrdersAreUsageErrors) {
    const struct {
        // Printed when a case fails, to tell which one it was.
        const char* name;
        QStringList args;
    } cases[] = {
        {"unknown table", {QStringLiteral("Nope")}},
        {"unknown view", {QStringLiteral("Dept"), QStringLiteral("--view"), QStringLiteral("Other")}},
        {"unknown sort column", {QStringLiteral("Dept"), QStringLiteral("--sort"), QStringLiteral("Nope")}},
        {"the hidden key is not shown", {QStringLiteral("Dept"), QStringLiteral("--sort"), QStringLiteral("Key")}},
        {"one-character column", {QStringLiteral("Dept"), QStringLiteral("--columns"), QStringLiteral("[ID],I")}},
        {"semicolon in a column", {QStringLiteral("Dept"), QStringLiteral("--columns"), QStringLiteral("[ID]+\";\"")}},
        {"mail would show anonymous senders",
         {QStringLiteral("Mail"), QStringLiteral("--columns"), QStringLiteral("[From]")}},
        {"sent likewise", {QStringLiteral("Sent"), QStringLiteral("--columns"), QStringLiteral("[Subject]")}},
        {"order lacking a column",
         {QStringLiteral("Dept"), QStringLiteral("--columns"), QStringLiteral("[ID],[Link]"), QStringLiteral("--order"),
          QStringLiteral("[ID]")}},
        {"order naming one twice",
         {QStringLiteral("Dept"), QStringLiteral("--columns"), QStringLiteral("[ID],[Link]"), QStringLiteral("--order"),
          QStringLiteral("[ID],[ID]")}},
        {"unknown option", {QStringLiteral("Dept"), QStringLiteral("--filter"), QStringLiteral("x")}},
    };
    for (const auto& c : cases) {
        const CtlResult r = Ctl(QStringList{QStringLiteral("list")} + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
    }
}

// The same list without a login is a correct command that is refused, hence exit code 1 and not 2.
TEST_F(CtlList, AListNeedsTheTablesViewRight) {
    QStringList args{QStringLiteral("--now"),  QStringLiteral("2026-12-19 13:30:05"),
                     QStringLiteral("--data"), m_ctl.DataFolder(),
                     QStringLiteral("list"),   QStringLiteral("Dept")};
    const CtlResult r = m_ctl.Run(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(QStringLiteral("You must be logged in"))) << r.err.toStdString();
}

}  // namespace
}  // namespace horvik::test
