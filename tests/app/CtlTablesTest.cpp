/*
 * Drives the general table commands add, set, dump and delete through horvikctl and reads the
 * results back as CSV. Each test gets its own runner, and SetUp creates the database before any
 * command uses it. Commands go through Ctl, which fixes the clock, the data folder and the
 * administrator, so that stamped dates and users can be compared literally. Rows adds the exit
 * code check and the parsing.
 */
#include "app/CtlRunner.h"
#include "core/Csv.h"

#include <gtest/gtest.h>

namespace horvik::test {
namespace {

// The administrator's table commands on a new database.
class CtlTables : public ::testing::Test {
protected:
    void SetUp() override { m_ctl.Init(); }
    // Prepending works backwards, so the last pair added comes first: the command line reads
    // --now, the time, --data, the folder, then the arguments. Admin puts --user before all of
    // these.
    CtlResult Ctl(QStringList args) {
        args.prepend(m_ctl.DataFolder());
        args.prepend(QStringLiteral("--data"));
        args.prepend(QStringLiteral("2026-12-19 13:30:05"));
        args.prepend(QStringLiteral("--now"));
        return m_ctl.Admin(args);
    }
    // The first row holds the field names, so a table without records still gives one row and the
    // first record is at index 1.
    QList<QStringList> Rows(const QStringList& args) {
        CtlResult r = Ctl(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return ParseCsv(r.out);
    }

    CtlRunner m_ctl;
};

TEST_F(CtlTables, AddSetDumpAndDeleteGoThroughTheLoggedWritePath) {
    CtlResult added = Ctl({QStringLiteral("add"), QStringLiteral("Dept"), QStringLiteral("ID=SHOP"),
                           QStringLiteral("PaychexDept=W1")});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    const QString link = added.out.trimmed();
    // The key has 12 hex digits, and the display form below relies on that split: four digits,
    // then eight.
    ASSERT_EQ(link.size(), 12);

    QList<QStringList> rows =
        Rows({QStringLiteral("dump"), QStringLiteral("Dept"), QStringLiteral("--fields"), QStringLiteral("Link,ID,PaychexDept,Add Date")});
    ASSERT_EQ(rows.size(), 2);
    // Add Date was not given on the command line; it is the time passed with --now.
    EXPECT_EQ(rows[1], (QStringList{link, QStringLiteral("SHOP"), QStringLiteral("W1"),
                                    QStringLiteral("2026-12-19 13:30:05")}));

    // A link may be typed in its display form.
    const QString display = QString::number(link.left(4).toInt(nullptr, 16)) + QLatin1Char('-') +
                            QString::number(link.mid(4).toUInt(nullptr, 16));
    // Each part of the link is written as a decimal number, so 000100000099 would be typed as
    // 1-153. The command has to find the same record by it.
    CtlResult set = Ctl({QStringLiteral("set"), QStringLiteral("Dept"), display, QStringLiteral("PaychexDept=G2")});
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    rows = Rows({QStringLiteral("dump"), QStringLiteral("Dept"), QStringLiteral("--where"), QStringLiteral("ID=SHOP"),
                 QStringLiteral("--fields"), QStringLiteral("PaychexDept")});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1], QStringList{QStringLiteral("G2")});

    EXPECT_EQ(Ctl({QStringLiteral("delete"), QStringLiteral("Dept"), link, QStringLiteral("--yes")}).exitCode, 0);
    // Only the header is left.
    EXPECT_EQ(Rows({QStringLiteral("dump"), QStringLiteral("Dept")}).size(), 1);

    QList<QStringList> log = Rows({QStringLiteral("dump"), QStringLiteral("Log"), QStringLiteral("--where"),
                                   QStringLiteral("FileID=DEPT"), QStringLiteral("--fields"), QStringLiteral("Code,Key")});
    // The header and one entry for each write. Codes 4, 2 and 1 stand in the order of the add, the
    // set and the delete, all with the record's link as their key. The dumps in between leave no
    // entry for this table.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[1], (QStringList{QStringLiteral("4"), link}));
    EXPECT_EQ(log[2], (QStringList{QStringLiteral("2"), link}));
    EXPECT_EQ(log[3], (QStringList{QStringLiteral("1"), link}));
}

TEST_F(CtlTables, ValuesThatDoNotReadAsTheirKindAreRefusedAndNothingIsWritten) {
    struct Case {
        QStringList args;
        int exitCode;
        QString message;
    };
    // A value that cannot be read as its field's kind exits 1, while naming a field that users may
    // not set counts as wrong usage and exits 2. In the second case ID=X is valid, but it must not
    // be stored without the bad rate.
    const Case cases[] = {
        {{QStringLiteral("add"), QStringLiteral("Times"), QStringLiteral("In Date=yesterday")}, 1,
         QStringLiteral("Invalid value \"yesterday\" for field \"In Date\"")},
        {{QStringLiteral("add"), QStringLiteral("Dept"), QStringLiteral("ID=X"), QStringLiteral("SD1Rate=lots")}, 1,
         QStringLiteral("Invalid value \"lots\" for field \"SD1Rate\"")},
        {{QStringLiteral("add"), QStringLiteral("Dept"), QStringLiteral("ID=X"), QStringLiteral("UpdLoc=3")}, 2,
         QStringLiteral("UpdLoc is stamped by the system")},
    };
    for (const Case& c : cases) {
        CtlResult r = Ctl(c.args);
        // Compares whole lines, so the message has to stand alone on one of them.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message.toStdString();
        // A warning about the administrator's initial password may come first, the usage after.
        EXPECT_TRUE(r.err.split(QLatin1Char('\n')).contains(c.message)) << r.err.toStdString();
    }
    EXPECT_EQ(Rows({QStringLiteral("dump"), QStringLiteral("Times")}).size(), 1);
    EXPECT_EQ(Rows({QStringLiteral("dump"), QStringLiteral("Dept")}).size(), 1);

    CtlResult unknown = Ctl({QStringLiteral("dump"), QStringLiteral("Nothing")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral(
        "unknown table Nothing; the tables are Log, Per, Times, In, User, Mail, Sent, Est, Acct, Dept, Loc, SP, ID\n")))
        << unknown.err.toStdString();
    // The key is well formed but belongs to no record, so this is a failed edit with exit 1,
    // unlike the unknown table above with exit 2.
    CtlResult missing = Ctl({QStringLiteral("set"), QStringLiteral("Dept"), QStringLiteral("000100000099"),
                             QStringLiteral("PaychexDept=x")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.trimmed().split(QLatin1Char('\n')).last().startsWith(
        QStringLiteral("Edit record with key \"000100000099\" not found.")));
}

TEST_F(CtlTables, DumpShowsEachKindInItsPlainForm) {
    ASSERT_EQ(Ctl({QStringLiteral("add"), QStringLiteral("Times"), QStringLiteral("In Date=2026-12-18 08:00:00"),
                   QStringLiteral("Out Date=2026-12-18 16:30:00"), QStringLiteral("Notes=line one")})
                  .exitCode,
              0);
    // Stamped with the user of --user, the administrator.
    QList<QStringList> rows = Rows({QStringLiteral("dump"), QStringLiteral("Times"), QStringLiteral("--fields"),
                                    QStringLiteral("In Date,Out Date,Notes,UpdUser")});
    ASSERT_EQ(rows.size(), 2);
    // Dates come back just as they were typed, and the user is shown as a link: 000000000001 is
    // the administrator's own record.
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("2026-12-18 08:00:00"), QStringLiteral("2026-12-18 16:30:00"),
                                    QStringLiteral("line one"), QStringLiteral("000000000001")}));
}

}  // namespace
}  // namespace horvik::test
