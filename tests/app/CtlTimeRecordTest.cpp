/*
 * Checks the timerec verbs list, add, edit, lunch and delete, mostly by changing records and
 * listing them again. SetUp creates the database and two employees, whose links the tests compare
 * with later. Calls pass through Ctl as the administrator or Nobody without a user, both with the
 * same fixed clock and folder. Above them, Out is for commands that must succeed and print one
 * value, and List and Times turn the December records into rows or short spans. Results are read
 * from standard output, while questions and refusals are looked for in standard error.
 */
#include "app/CtlRunner.h"
#include "core/Csv.h"

#include <gtest/gtest.h>

namespace horvik::test {
namespace {

// horvikctl timerec on a new database at 2026-12-16 10:00: Ann and Bob, Ann's records added by the
// administrator unless a test says otherwise.
class CtlTimeRecord : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before Init so that every run, the first included, sees the same settings and
        // formats. With false the time zone stays that of the machine; the tests pass and compare
        // local times only.
        m_ctl.UsePlainRegion(false);
        m_ctl.Init();
        // The add prints the new record's link, which is what a Times record holds in its Emp
        // field instead of the ID.
        m_ann = Out({QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=ANN"),
                     QStringLiteral("Name=Ann Archer")});
        m_bob = Out(
            {QStringLiteral("add"), QStringLiteral("Per"), QStringLiteral("ID=BOB"), QStringLiteral("Name=Bob Baker")});
    }

    // These options stand before the command. The fixed clock also decides what counts as today
    // for commands that are given no dates.
    QStringList Global() const {
        return {QStringLiteral("--now"), QStringLiteral("2026-12-16 10:00:00"), QStringLiteral("--data"),
                m_ctl.DataFolder()};
    }
    CtlResult Ctl(const QStringList& args) { return m_ctl.Admin(Global() + args); }
    // Passes neither --user nor the password, so the command runs with nobody logged in.
    CtlResult Nobody(const QStringList& args) { return m_ctl.Run(Global() + args); }
    QString Out(const QStringList& args) {
        const CtlResult r = Ctl(args);
        // EXPECT does not stop the test, so after a failure the caller goes on with whatever was
        // printed, perhaps an empty string.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out.trimmed();
    }
    // Returns the key of the new record. Options in more go at the end, and without a --type among
    // them the record is Regular.
    QString AddAnn(const QString& in, const QString& out, const QStringList& more = {}) {
        return Out(QStringList{QStringLiteral("timerec"), QStringLiteral("add"), QStringLiteral("--employee"),
                               QStringLiteral("ANN"), QStringLiteral("--in"), in, QStringLiteral("--out"), out} +
                   more);
    }
    // Asks for the whole of December and all types, so that neither the default range nor the
    // default type filter can hide a record. Row 0 is the header.
    QList<QStringList> List(const QStringList& more = {}) {
        const CtlResult r =
            Ctl(QStringList{QStringLiteral("timerec"), QStringLiteral("list"), QStringLiteral("--from"),
                            QStringLiteral("2026-12-01"), QStringLiteral("--to"), QStringLiteral("2026-12-31"),
                            QStringLiteral("--types"), QStringLiteral("all")} +
                more);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return ParseCsv(r.out);
    }
    // In and out times of the listed records, "hh:mm-hh:mm".
    QStringList Times(const QStringList& more = {}) {
        QStringList spans;
        const QList<QStringList> rows = List(more);
        // Starts at 1 to skip the header. Columns 4 and 5 are In Time and Out Time, and a shift
        // past midnight keeps its mark, as in "22:00-06:00 +1".
        for (qsizetype i = 1; i < rows.size(); ++i) spans << rows[i][4] + QLatin1Char('-') + rows[i][5];
        return spans;
    }

    CtlRunner m_ctl;
    QString m_ann;
    QString m_bob;
};

TEST_F(CtlTimeRecord, ListPrintsTheScreensList) {
    // Crosses midnight on purpose: the list dates it by its start, the 15th, and marks the out
    // time with +1.
    const QString night = AddAnn(QStringLiteral("2026-12-15 22:00"), QStringLiteral("2026-12-16 06:00"),
                                 {QStringLiteral("--notes"), QStringLiteral("night shift")});
    AddAnn(QStringLiteral("2026-12-16 12:00"), QStringLiteral("2026-12-16 12:30"),
           {QStringLiteral("--type"), QStringLiteral("lunch")});
    const QList<QStringList> rows = List();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("Key"), QStringLiteral("Employee"), QStringLiteral("Type"),
                                    QStringLiteral("In Date"), QStringLiteral("In Time"), QStringLiteral("Out Time"),
                                    QStringLiteral("Hours (hh:mm)"), QStringLiteral("Job"), QStringLiteral("Phase"),
                                    QStringLiteral("Location"), QStringLiteral("Notes"), QStringLiteral("Dept")}));
    // From 22:00 to 06:00 the next day makes 8:00 hours. Job, Phase and Dept were not given and
    // stay empty, while Location shows 0.
    EXPECT_EQ(rows[1], (QStringList{night, QStringLiteral("ANN - Ann Archer"), QStringLiteral("Regular"),
                                    QStringLiteral("2026-12-15"), QStringLiteral("22:00"), QStringLiteral("06:00 +1"),
                                    QStringLiteral("8:00"), QString(), QString(), QStringLiteral("0"),
                                    QStringLiteral("night shift"), QString()}));
    EXPECT_EQ(rows[2][2], QStringLiteral("Lunch"));

    struct Case {
        const char* name;
        QStringList options;
        // Counts the header too, so 1 means that no record was listed.
        qsizetype rows;
    };
    // The lunch is not Regular, so the first case leaves the header and the night shift. Bob has
    // no records and gives the header alone; his ID is typed in lower case and still accepted.
    // From the 16th on, the night shift drops out because it began on the 15th, which leaves the
    // header and the lunch.
    const Case cases[] = {
        {"regular by default", {QStringLiteral("timerec"), QStringLiteral("list")}, 2},
        {"another employee",
         {QStringLiteral("timerec"), QStringLiteral("list"), QStringLiteral("--employee"), QStringLiteral("bob")},
         1},
        {"before the range",
         {QStringLiteral("timerec"), QStringLiteral("list"), QStringLiteral("--from"), QStringLiteral("2026-12-16"),
          QStringLiteral("--types"), QStringLiteral("all")},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CtlResult r = Ctl(c.options);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(ParseCsv(r.out).size(), c.rows);
    }

    // The long hours format shows the seconds.
    ASSERT_EQ(Ctl({QStringLiteral("set"), QStringLiteral("Loc"), QStringLiteral("0"), QStringLiteral("HoursFormat=1")})
                  .exitCode,
              0);
    // The format is stored in the database and holds for every later list, so this check comes
    // last.
    EXPECT_EQ(List()[1][5], QStringLiteral("06:00:00 +1"));
}

// The neighbour questions are answered by --yes or --no, else by their default (yes).
TEST_F(CtlTimeRecord, AddAnswersTheNeighbourQuestions) {
    struct Case {
        const char* name;
        QStringList answer;
        // The span that the first record should have after the answer, in the form Times gives.
        QString secondIn;
        QString question;
    };
    const QString overlap = QStringLiteral(
        "WARNING: Clock In time for ANN - Ann Archer overlaps previous Clock Out time.  Move previous Clock Out time "
        "back so it does not overlap ?");
    // The first record runs 08:00 to 17:00 and the second starts at 16:00. Yes moves the first
    // one's end back to 16:00; no leaves it at 17:00, and the two records then overlap for an
    // hour. The answer taken is printed after the question, even when it is the default.
    const Case cases[] = {
        {"default", {}, QStringLiteral("08:00-16:00"), overlap + QStringLiteral(" Yes")},
        {"no", {QStringLiteral("--no")}, QStringLiteral("08:00-17:00"), overlap + QStringLiteral(" No")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one database, so the records of the case before are removed first.
        // Otherwise they would be neighbours too and raise questions of their own.
        for (const QStringList& row : List()) {
            if (row[0] != QStringLiteral("Key"))
                (void)Ctl({QStringLiteral("timerec"), QStringLiteral("delete"), row[0], QStringLiteral("--yes")});
        }
        AddAnn(QStringLiteral("2026-12-16 08:00"), QStringLiteral("2026-12-16 17:00"));
        // The end comes from --hours: 16:00 and 1:30 give 17:30. The ID in lower case finds ANN,
        // and the question still shows it in capitals.
        const CtlResult r =
            Ctl(QStringList{QStringLiteral("timerec"), QStringLiteral("add"), QStringLiteral("--employee"),
                            QStringLiteral("ann"), QStringLiteral("--in"), QStringLiteral("2026-12-16 16:00"),
                            QStringLiteral("--hours"), QStringLiteral("1:30")} +
                c.answer);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.question)) << r.err.toStdString();
        // The question went to standard error, so standard output holds nothing but the new key
        // and a script can read it directly.
        EXPECT_EQ(r.out.trimmed().size(), 12);
        EXPECT_EQ(Times(), (QStringList{c.secondIn, QStringLiteral("16:00-17:30")}));
    }
}

TEST_F(CtlTimeRecord, GroupBookingPrintsTheScreensMessage) {
    // One command books the same 8 hours for each listed employee, on a day that lies after the
    // fixed clock. A group add prints a message in place of the keys.
    const CtlResult r =
        Ctl({QStringLiteral("timerec"), QStringLiteral("add"), QStringLiteral("--group"), QStringLiteral("ANN,BOB"),
             QStringLiteral("--type"), QStringLiteral("Holiday"), QStringLiteral("--in"),
             QStringLiteral("2026-12-24 00:00"), QStringLiteral("--hours"), QStringLiteral("8"),
             QStringLiteral("--pay-rate"), QStringLiteral("20"), QStringLiteral("--group-rates")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QStringLiteral("Added 8:00 hours to 2 selected employees."));
    // The plain dump is used because the timerec list has no pay rate column.
    const CtlResult dump = Ctl({QStringLiteral("dump"), QStringLiteral("Times"), QStringLiteral("--fields"),
                                QStringLiteral("Emp,Time HT,Pay Rate")});
    const QList<QStringList> rows = ParseCsv(dump.out);
    ASSERT_EQ(rows.size(), 3);
    // Each employee has a record of their own, in the order of --group. The rate typed as 20 comes
    // back with two decimals.
    EXPECT_EQ(rows[1], (QStringList{m_ann, QStringLiteral("Holiday"), QStringLiteral("20.00")}));
    EXPECT_EQ(rows[2], (QStringList{m_bob, QStringLiteral("Holiday"), QStringLiteral("20.00")}));
}

TEST_F(CtlTimeRecord, EditPrintsTheChangeList) {
    const QString key = AddAnn(QStringLiteral("2026-12-16 08:00"), QStringLiteral("2026-12-16 12:00"));
    const QStringList header = {QStringLiteral("Field Changed"), QStringLiteral("Old Value"),
                                QStringLiteral("New Value")};
    // An edit without any change is not an error: it exits 0 and prints the header alone.
    const CtlResult none = Ctl({QStringLiteral("timerec"), QStringLiteral("edit"), key});
    ASSERT_EQ(none.exitCode, 0) << none.err.toStdString();
    EXPECT_EQ(ParseCsv(none.out), QList<QStringList>{header});

    const CtlResult r =
        Ctl({QStringLiteral("timerec"), QStringLiteral("edit"), key, QStringLiteral("--type"), QStringLiteral("sick")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QStringList> rows = ParseCsv(r.out);
    ASSERT_EQ(rows.size(), 2);
    // One row for the one field that differs, under its table name "Time HT" and not the option's
    // name. The type typed as "sick" is shown in its proper spelling.
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("Time HT"), QStringLiteral("Regular"), QStringLiteral("Sick")}));
}

TEST_F(CtlTimeRecord, DeleteAsksAndLunchPrintsTheParts) {
    const QString key = AddAnn(QStringLiteral("2026-12-16 08:00"), QStringLiteral("2026-12-16 17:00"));
    // Without --yes a delete is declined, as this question's default is No, unlike that of the
    // neighbour questions. The record has to survive, since the lunch below splits it.
    const CtlResult declined = Ctl({QStringLiteral("timerec"), QStringLiteral("delete"), key});
    EXPECT_EQ(declined.exitCode, 1);
    EXPECT_TRUE(declined.err.contains(QStringLiteral("Delete this record ? No")));

    // Half an hour from 10:00 cuts 08:00-17:00 into work until 10:00, a break until 10:30 and work
    // until 17:00.
    const CtlResult lunch =
        Ctl({QStringLiteral("timerec"), QStringLiteral("lunch"), key, QStringLiteral("--hours"), QStringLiteral("0.5"),
             QStringLiteral("--type"), QStringLiteral("break"), QStringLiteral("--start"), QStringLiteral("10:00")});
    ASSERT_EQ(lunch.exitCode, 0) << lunch.err.toStdString();
    const QStringList parts = lunch.out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(parts.size(), 3);
    // The original record keeps its key and becomes the first part; the break and the rest of the
    // day get new ones.
    EXPECT_EQ(parts[0], key);
    const QList<QStringList> rows = List();
    ASSERT_EQ(rows.size(), 4);
    // The keys are printed in the order of the list, which is by time here. The added 1 skips the
    // header.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[i + 1][0], parts[i]);
    EXPECT_EQ(Times(), (QStringList{QStringLiteral("08:00-10:00"), QStringLiteral("10:00-10:30"),
                                    QStringLiteral("10:30-17:00")}));

    // parts[1] is the break itself, and only a Regular record can be split.
    const CtlResult refused = Ctl({QStringLiteral("timerec"), QStringLiteral("lunch"), parts[1],
                                   QStringLiteral("--hours"), QStringLiteral("0.25")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Hours Type must be \"Regular\" to add break or lunch")));

    const CtlResult deleted =
        Ctl({QStringLiteral("timerec"), QStringLiteral("delete"), parts[1], QStringLiteral("--yes")});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.err.toStdString();
    // Deleting the break does not join the two halves again: the header and both work records
    // remain.
    EXPECT_EQ(List().size(), 3);
}

// Every refusal exits 1 and writes nothing; usage errors exit 2.
TEST_F(CtlTimeRecord, RefusalsWriteNothing) {
    // The only record, four hours long. Several cases below aim at it, and the check after each
    // case expects it unchanged.
    const QString key = AddAnn(QStringLiteral("2026-12-16 08:00"), QStringLiteral("2026-12-16 12:00"));
    struct Case {
        const char* name;
        QStringList args;
        // Runs the case without a user, to reach the refusal for those not logged in.
        bool asNobody;
        int exitCode;
        QString err;
    };
    // The first case passes --yes, yet the login question is still answered No, so that option
    // cannot stand in for a login. Moving the start to 13:00 would put it after the end at 12:00.
    // A lunch of 4:00 would use up the whole record, and the limit is strict: it must be less than
    // 4:00. The last three never get as far as the data, since the command line itself is wrong,
    // and therefore exit 2.
    const Case cases[] = {
        {"logged out",
         {QStringLiteral("timerec"), QStringLiteral("add"), QStringLiteral("--employee"), QStringLiteral("ANN"),
          QStringLiteral("--yes")},
         true,
         1,
         QStringLiteral("Would you like to log in now ? No")},
        {"unknown employee",
         {QStringLiteral("timerec"), QStringLiteral("add"), QStringLiteral("--employee"), QStringLiteral("ZED")},
         false,
         1,
         QStringLiteral("No employee has the ID \"ZED\".")},
        {"in after out",
         {QStringLiteral("timerec"), QStringLiteral("edit"), key, QStringLiteral("--in"),
          QStringLiteral("2026-12-16 13:00")},
         false,
         1,
         QStringLiteral("ERROR: Clock in time is after clock out time.")},
        {"item not asked",
         {QStringLiteral("timerec"), QStringLiteral("edit"), key, QStringLiteral("--item"), QStringLiteral("X1")},
         false,
         1,
         QStringLiteral("Field \"InWS\" is read-only on this screen.")},
        {"nine of nine hours",
         {QStringLiteral("timerec"), QStringLiteral("lunch"), key, QStringLiteral("--hours"), QStringLiteral("4:00")},
         false,
         1,
         QStringLiteral("Hours entered must be less than 4:00")},
        {"bad time",
         {QStringLiteral("timerec"), QStringLiteral("add"), QStringLiteral("--employee"), QStringLiteral("ANN"),
          QStringLiteral("--in"), QStringLiteral("16.12.2026")},
         false,
         2,
         QStringLiteral("--in expects")},
        {"out and hours",
         {QStringLiteral("timerec"), QStringLiteral("add"), QStringLiteral("--employee"), QStringLiteral("ANN"),
          QStringLiteral("--out"), QStringLiteral("2026-12-16 12:00"), QStringLiteral("--hours"), QStringLiteral("2")},
         false,
         2,
         QStringLiteral("exclude each other")},
        {"no verb", {QStringLiteral("timerec")}, false, 2, QStringLiteral("timerec expects")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CtlResult r = c.asNobody ? Nobody(c.args) : Ctl(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        // Looks for a part of the text only, because other lines, such as a warning or the usage,
        // may surround it.
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        // Checked after every case, so a case that wrote something fails under its own name and
        // not under a later one.
        EXPECT_EQ(Times(), QStringList{QStringLiteral("08:00-12:00")});
    }
}

}  // namespace
}  // namespace horvik::test
