/*
 * Changes records by separate runs of the program and reads them back as CSV, to see that typed
 * commands keep the rules of the screens. add prints a link, and that link is the key the later
 * set, delete and syslog calls take, so a test keeps it from its first step. Exit code 0 is
 * success, 1 a refusal by a rule, a missing right or an unconfirmed question, and 2 an argument
 * that can't be accepted at all. The clock is fixed, which makes logged dates comparable.
 */
#include "app/CtlRunner.h"
#include "core/Csv.h"

#include <gtest/gtest.h>

namespace horvik::test {
namespace {

// Question and answer No in one text: --yes answers a question such as the one before a delete,
// but not this one.
const QString kMustLogIn =
    QStringLiteral("Sorry.  You must be logged in for this option.\nWould you like to log in now ? No");

// add, set, delete and syslog on a new database, through the tables' screens.
class CtlRecords : public ::testing::Test {
protected:
    void SetUp() override { m_ctl.Init(); }
    // The fixed time goes to every run. The syslog test expects exactly this stamp, and finds no
    // entry up to the day before.
    QStringList Data(QStringList args) const {
        return QStringList{QStringLiteral("--now"), QStringLiteral("2026-12-19 13:30:05"), QStringLiteral("--data"),
                           m_ctl.DataFolder()} +
               args;
    }
    CtlResult Admin(const QStringList& args) const { return m_ctl.Admin(Data(args)); }
    CtlResult Nobody(const QStringList& args) const { return m_ctl.Run(Data(args)); }
    // Uses EXPECT because ASSERT needs a void function. After a failure the output is still
    // returned and the test goes on.
    QString Ok(const QStringList& args) const {
        const CtlResult r = Admin(args);
        EXPECT_EQ(r.exitCode, 0) << args.join(QLatin1Char(' ')).toStdString() << ": " << r.err.toStdString();
        return r.out;
    }
    // The first row holds the field names, so a size is the number of records plus one and an
    // empty table gives 1.
    QList<QStringList> Dump(const QString& table, const QString& fields) const {
        return ParseCsv(Ok({QStringLiteral("dump"), table, QStringLiteral("--fields"), fields}));
    }
    // add prints the link of the new record; trimmed cuts the line end so that it can be passed on
    // as a key. W1 is the old value that later change lists and log entries show.
    QString AddDept(const QString& id) const {
        return Ok({QStringLiteral("add"), QStringLiteral("Dept"), QStringLiteral("ID=") + id,
                   QStringLiteral("PaychexDept=W1")})
            .trimmed();
    }

    CtlRunner m_ctl;
};

TEST_F(CtlRecords, WritesNeedTheRightAndPrintItsRefusedQuestion) {
    const QString shop = AddDept(QStringLiteral("SHOP"));
    // Adding, changing, deleting and reading the log all need the login, with --yes or without it.
    // The dump at the end proves that SHOP kept W1 and no X came in.
    const QStringList refused[] = {
        {QStringLiteral("add"), QStringLiteral("Dept"), QStringLiteral("ID=X")},
        {QStringLiteral("add"), QStringLiteral("Dept"), QStringLiteral("ID=X"), QStringLiteral("--yes")},
        {QStringLiteral("set"), QStringLiteral("Dept"), shop, QStringLiteral("PaychexDept=Z9"),
         QStringLiteral("--yes")},
        {QStringLiteral("delete"), QStringLiteral("Dept"), shop, QStringLiteral("--yes")},
        {QStringLiteral("syslog")},
    };
    for (const QStringList& args : refused) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CtlResult r = Nobody(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(kMustLogIn)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_EQ(Dump(QStringLiteral("Dept"), QStringLiteral("ID,PaychexDept")),
              (QList<QStringList>{{QStringLiteral("ID"), QStringLiteral("PaychexDept")},
                                  {QStringLiteral("SHOP"), QStringLiteral("W1")}}));
}

TEST_F(CtlRecords, KeysStampsAndPasswordsAreNoValuesToType) {
    const QString shop = AddDept(QStringLiteral("SHOP"));
    const QString yard = AddDept(QStringLiteral("YARD"));
    // Each of these ends with 2: a link, the ID of Loc, a stamp, a password, an unknown field, and
    // a field name without an equals sign.
    const QStringList usage[] = {
        // Written by its key, this would overwrite the other department.
        {QStringLiteral("set"), QStringLiteral("Dept"), shop, QStringLiteral("Link=") + yard},
        {QStringLiteral("add"), QStringLiteral("Dept"), QStringLiteral("ID=X"), QStringLiteral("Link=") + yard},
        {QStringLiteral("set"), QStringLiteral("Loc"), QStringLiteral("0"), QStringLiteral("ID=5")},
        {QStringLiteral("add"), QStringLiteral("Dept"), QStringLiteral("ID=X"),
         QStringLiteral("Add Date=2026-01-01 00:00:00")},
        {QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=EVE"), QStringLiteral("Password=x")},
        {QStringLiteral("add"), QStringLiteral("Dept"), QStringLiteral("NoSuchField=1")},
        {QStringLiteral("add"), QStringLiteral("Dept"), QStringLiteral("ID")},
    };
    for (const QStringList& args : usage) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(Admin(args).exitCode, 2);
    }
    // Both departments must still have their own link and ID, and Loc its single record: header
    // plus one makes 2.
    EXPECT_EQ(Dump(QStringLiteral("Dept"), QStringLiteral("Link,ID")),
              (QList<QStringList>{{QStringLiteral("Link"), QStringLiteral("ID")},
                                  {shop, QStringLiteral("SHOP")},
                                  {yard, QStringLiteral("YARD")}}));
    EXPECT_EQ(Dump(QStringLiteral("Loc"), QStringLiteral("ID")).size(), 2);
}

TEST_F(CtlRecords, AddTakesTheScreensDefaultsAndRules) {
    const QString ann =
        Ok({QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=ANN"), QStringLiteral("Name=Ann")})
            .trimmed();
    ASSERT_EQ(ann.size(), 12);
    const QList<QStringList> sp =
        ParseCsv(Ok({QStringLiteral("dump"), QStringLiteral("SP"), QStringLiteral("--fields"), QStringLiteral("Link"),
                     QStringLiteral("--where"), QStringLiteral("ID=DEFAULT")}));
    // One header and one profile; without this check the index 1 used below could reach past the
    // end.
    ASSERT_EQ(sp.size(), 2);
    const QList<QStringList> rows =
        ParseCsv(Ok({QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--fields"),
                     QStringLiteral("Active,Sec,Home Location,Clock in by,Clock out by"), QStringLiteral("--where"),
                     QStringLiteral("ID=ANN")}));
    ASSERT_EQ(rows.size(), 2);
    // Only ID and Name were given to add, so these five are defaults. Sec holds the link of the
    // profile DEFAULT, read from its table above instead of written out here.
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("Yes"), sp[1][0], QStringLiteral("0"), QStringLiteral("09:00:00"),
                                    QStringLiteral("18:00:00")}));

    struct Case {
        QStringList args;
        QString message;
    };
    // These break rules of the screen and end with 1, unlike the bad fields of the test before,
    // which end with 2. ANN must already exist for the first case, and the last one tries to take
    // the ID of the administrator's record.
    const Case cases[] = {
        {{QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=ANN")}, QStringLiteral("Duplicate ID")},
        {{QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("Name=Nobody")},
         QStringLiteral("'ID' is required")},
        {{QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=BOB"), QStringLiteral("VacTaken=3")},
         QStringLiteral("Field \"VacTaken\" is read-only on this screen.")},
        {{QStringLiteral("set"), QStringLiteral("Per"), ann, QStringLiteral("ID=ADMIN")},
         QStringLiteral("Duplicate ID")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CtlResult r = Admin(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.trimmed().split(QLatin1Char('\n')).last(), c.message) << r.err.toStdString();
    }
    EXPECT_EQ(Dump(QStringLiteral("Per"), QStringLiteral("ID")).size(), 3);  // the header, ADMIN and ANN
}

TEST_F(CtlRecords, SetPrintsTheChangeList) {
    const QString shop = AddDept(QStringLiteral("SHOP"));
    struct Case {
        QStringList assignments;
        QString out;
    };
    // The order counts, as each case starts from the value the one before it left: W1 becomes G2,
    // G2 stays and lists no change, then G2 becomes B2. A value typed as it already was, such as
    // ID=SHOP, gets no line.
    const Case cases[] = {
        {{QStringLiteral("PaychexDept=G2"), QStringLiteral("ID=SHOP")},
         QStringLiteral("Field Changed,Old Value,New Value\nPaychexDept,W1,G2\n")},
        {{QStringLiteral("PaychexDept=G2")}, QStringLiteral("Field Changed,Old Value,New Value\n")},
        // The later value wins, as typed.
        {{QStringLiteral("PaychexDept=A1"), QStringLiteral("PaychexDept=B2")},
         QStringLiteral("Field Changed,Old Value,New Value\nPaychexDept,G2,B2\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(Ok(QStringList{QStringLiteral("set"), QStringLiteral("Dept"), shop} + c.assignments)
                      .replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                  c.out);
    }
}

TEST_F(CtlRecords, DeleteAsksAndTheScreensChecksComeFirst) {
    const QString shop = AddDept(QStringLiteral("SHOP"));
    const QString ann = Ok({QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=ANN")}).trimmed();
    Ok({QStringLiteral("add"), QStringLiteral("Times"), QStringLiteral("Emp=") + ann,
        QStringLiteral("In Date=2020-01-02 08:00:00")});
    struct Case {
        QStringList args;
        int exitCode;
        QString lastLine;
    };
    // The check for time records wins over --yes, which only answers the question; the Times
    // record added above triggers it. SHOP has to survive the first case, because the last one
    // deletes it.
    const Case cases[] = {
        {{QStringLiteral("delete"), QStringLiteral("Dept"), shop}, 1, QStringLiteral("Delete this record ? No")},
        {{QStringLiteral("delete"), QStringLiteral("Per"), ann, QStringLiteral("--yes")},
         1,
         QStringLiteral("Can't delete.  Employee has time records.  Make inactive instead.")},
        {{QStringLiteral("delete"), QStringLiteral("Dept"), shop, QStringLiteral("--yes")},
         0,
         QStringLiteral("Delete this record ? Yes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CtlResult r = Admin(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err.trimmed().split(QLatin1Char('\n')).last(), c.lastLine) << r.err.toStdString();
    }
    EXPECT_EQ(Dump(QStringLiteral("Dept"), QStringLiteral("ID")).size(), 1);
    EXPECT_EQ(Dump(QStringLiteral("Per"), QStringLiteral("ID")).size(), 3);
}

TEST_F(CtlRecords, SyslogListsTheEntriesOldestFirstWithTheirDetails) {
    const QString shop = AddDept(QStringLiteral("SHOP"));
    Ok({QStringLiteral("set"), QStringLiteral("Dept"), shop, QStringLiteral("PaychexDept=G2")});
    Ok({QStringLiteral("delete"), QStringLiteral("Dept"), shop, QStringLiteral("--yes")});

    const QList<QStringList> all =
        ParseCsv(Ok({QStringLiteral("syslog"), QStringLiteral("--table"), QStringLiteral("Dept")}));
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0], (QStringList{QStringLiteral("Link"), QStringLiteral("Code"), QStringLiteral("Log Event"),
                                   QStringLiteral("File"), QStringLiteral("Key"), QStringLiteral("Location"),
                                   QStringLiteral("Date"), QStringLiteral("User"), QStringLiteral("Workstation"),
                                   QStringLiteral("Details")}));
    QStringList codes;
    for (qsizetype i = 1; i < all.size(); ++i) codes << all[i][1];
    // The steps above were add, set and delete, so oldest first the codes are 4 for the new
    // record, 2 for the change and 1 for the deletion. Row 2 is therefore the change and row 1 the
    // new record.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(all[2][3], QStringLiteral("DEPT"));
    EXPECT_EQ(all[2][4], shop);
    EXPECT_EQ(all[2][6], QStringLiteral("2026-12-19 13:30:05"));
    EXPECT_TRUE(all[2][2].startsWith(QStringLiteral("Change record: SHOP"))) << all[2][2].toStdString();
    EXPECT_EQ(all[2][7], QStringLiteral("ADMIN - Administrator"));
    EXPECT_EQ(all[2][9], QStringLiteral("PaychexDept changed from \"W1\" to \"G2\""));
    // The details of a new record put each field on a line of its own inside a single CSV field,
    // so the output has to go through ParseCsv and can't be split at line ends.
    EXPECT_TRUE(all[1][9].contains(QStringLiteral("ID = \"SHOP\"\nPaychexDept = \"W1\""))) << all[1][9].toStdString();

    const QList<QStringList> changes =
        ParseCsv(Ok({QStringLiteral("syslog"), QStringLiteral("--table"), QStringLiteral("Dept"),
                     QStringLiteral("--type"), QStringLiteral("2")}));
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[1][1], QStringLiteral("2"));
    // The range ends the day before the fixed time, which leaves only the header.
    EXPECT_EQ(ParseCsv(Ok({QStringLiteral("syslog"), QStringLiteral("--to"), QStringLiteral("2026-12-18")})).size(), 1);

    // A record never logged: the notice, then every entry.
    const CtlResult never = Admin({QStringLiteral("syslog"), QStringLiteral("--table"), QStringLiteral("Dept"),
                                   QStringLiteral("--key"), QStringLiteral("0-999")});
    ASSERT_EQ(never.exitCode, 0) << never.err.toStdString();
    EXPECT_TRUE(never.err.contains(
        QStringLiteral("No change log entries for the current record.  Showing all change log entries.")));
    // Compared with a syslog call without any filter: the fallback gives up the table filter along
    // with the key.
    EXPECT_EQ(ParseCsv(never.out).size(), ParseCsv(Ok({QStringLiteral("syslog")})).size());
    const QList<QStringList> one =
        ParseCsv(Ok({QStringLiteral("syslog"), QStringLiteral("--table"), QStringLiteral("Dept"),
                     QStringLiteral("--key"), shop, QStringLiteral("--user"), QStringLiteral("admin")}));
    // The lower case admin finds ADMIN, and the three entries of SHOP are back with the header. An
    // unknown user is an error with code 1, not an empty list.
    EXPECT_EQ(one.size(), 4);
    EXPECT_EQ(Admin({QStringLiteral("syslog"), QStringLiteral("--user"), QStringLiteral("NOBODY")}).exitCode, 1);
}

}  // namespace
}  // namespace horvik::test
