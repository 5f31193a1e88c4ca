/*
 * Runs the command line program on a new database and checks the exchange with QuickBooks through
 * IIF files: a timer list comes in, punched times go out. The steps of a test share one data
 * folder, so their order matters. An import creates the employees who can then punch, and an
 * export is refused until a list has been imported. Exported times are marked, and a later export
 * with --new-only relies on that mark.
 */
#include "app/CtlRunner.h"

#include <gtest/gtest.h>

#include <QFile>

namespace horvik::test {
namespace {

// A timer list of the company "Acme": Ann and Bob active, Hal hidden, the job Roof and the service Tile.
const QByteArray kTimerList =
    "!TIMERHDR\tVER\tREL\tCOMPANYNAME\tIMPORTEDBEFORE\tFROMTIMER\tCOMPANYCREATETIME\r\n"
    "TIMERHDR\t8\t0\t\"Acme\"\tN\tN\t987654321\r\n"
    "EMP\t\"Ann Archer\"\t\t\tANN\t\t\t\t\tN\r\n"
    "EMP\tBob Baker\t\t\tBOB\t\t\t\t\tN\r\n"
    "EMP\tHal Hidden\t\t\tHAL\t\t\t\t\tY\r\n"
    "CUST\tRoof\r\n"
    "INVITEM\tTile\t\t\tSERV\tTiling" +
    QByteArray(19, '\t') + "N\r\n";

class CtlQuickBooks : public ::testing::Test {
protected:
    // The three Loc settings go off before a test punches, as Punch hands over only a time, a kind
    // and an ID. An ASSERT that fails here keeps gtest from running the test body.
    void SetUp() override {
        m_ctl.UsePlainRegion();
        m_ctl.Init();
        Write(File("timer.iif"), kTimerList);
        const CtlResult r =
            Ctl({QStringLiteral("set"), QStringLiteral("Loc"), QStringLiteral("0"), QStringLiteral("boClkInNotes=No"),
                 QStringLiteral("boClkoutNotes=No"), QStringLiteral("boAskLunch=No")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    // Puts the data folder before the command, so each call works on the database that SetUp made.
    // Without the administrator's login a punch still works, but import-iif is refused.
    CtlResult Ctl(const QStringList& args, bool administrator = true) const {
        const QStringList all = QStringList{QStringLiteral("--data"), m_ctl.DataFolder()} + args;
        return administrator ? m_ctl.Admin(all) : m_ctl.Run(all);
    }

    CtlResult Import(const QStringList& options = {}) const {
        return Ctl(QStringList{QStringLiteral("import-iif"), File("timer.iif")} + options);
    }

    CtlResult Export(const QStringList& options, bool administrator = true) const {
        return Ctl(QStringList{QStringLiteral("export"), QStringLiteral("iif"), QStringLiteral("--from"),
                               QStringLiteral("2026-12-14"), QStringLiteral("--to"), QStringLiteral("2026-12-15")} +
                       options,
                   administrator);
    }

    // Ann works 07:00 to 16:20 on Monday and Tuesday.
    void Punch() const {
        // Each day needs its in before its out, and each punch is a run of its own. From 07:00 to
        // 16:20 is 9:20, the DURATION that the export test expects on both of its lines.
        for (int day = 14; day <= 15; ++day) {
            for (const char* punch : {"in", "out"}) {
                const QString now = QStringLiteral("2026-12-%1 %2")
                                        .arg(day)
                                        .arg(QString::fromLatin1(QByteArray(punch) == "in" ? "07:00:00" : "16:20:00"));
                const CtlResult r = Ctl({QStringLiteral("--now"), now, QStringLiteral("punch"),
                                         QString::fromLatin1(punch), QStringLiteral("ANN")},
                                        false);
                ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            }
        }
    }

    [[nodiscard]] QString File(const char* name) const { return m_ctl.Home().File(QString::fromLatin1(name)); }

    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static QByteArray Read(const QString& path) {
        QFile f(path);
        // A text that no export writes stands for a file that can't be opened, so it can't pass
        // for an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    CtlRunner m_ctl;
};

// The rows of the CSV after the counts message, without their links.
QStringList Rows(const QString& out) {
    QStringList rows;
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Starts at 1 to skip the counts. trimmed drops a carriage return left by the split at the
    // line feed, and splitting at commas holds only while no field contains one.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringList fields = lines.at(i).trimmed().split(QLatin1Char(','));
        // A row of four loses its third field, the link: Added,Per,LINK,ANN becomes Added,Per,ANN.
        // Rows of another length stay whole, so a changed layout shows up in the comparison.
        if (fields.size() == 4) fields.removeAt(2);
        rows << fields.join(QLatin1Char(','));
    }
    return rows;
}

TEST_F(CtlQuickBooks, ImportPrintsTheCountsAndEveryCountedRecord) {
    CtlResult r = Import();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("2 Employees; 0 Jobs; 1 Phases imported or updated from Quickbooks\n")))
        << r.out.toStdString();
    // A short CUST line has no HIDDEN column: the job is inactive and only --yes takes it.
    EXPECT_EQ(Rows(r.out), (QStringList{QStringLiteral("Change,Table,ID"), QStringLiteral("Added,Per,ANN"),
                                        QStringLiteral("Added,Per,BOB"), QStringLiteral("Added,Acct,Tile")}));

    // The second import works on the database the first one filled. Records already there count
    // too, so ANN and BOB unchanged plus HAL added make 3, and the rows follow the order of the
    // list, not the kind of change.
    r = Import({QStringLiteral("--yes")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("3 Employees; 1 Jobs; 1 Phases"))) << r.out.toStdString();
    EXPECT_EQ(Rows(r.out), (QStringList{QStringLiteral("Change,Table,ID"), QStringLiteral("Unchanged,Per,ANN"),
                                        QStringLiteral("Unchanged,Per,BOB"), QStringLiteral("Added,Per,HAL"),
                                        QStringLiteral("Added,Acct,Roof"), QStringLiteral("Unchanged,Acct,Tile")}));

    r = Ctl({QStringLiteral("import-iif"), File("missing.iif")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Unable to open import file."))) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("0 Employees; 0 Jobs; 0 Phases imported or updated from Quickbooks")));
    EXPECT_FALSE(r.out.contains(QStringLiteral("Change,Table")));

    // Exit code 2 means wrong arguments, here no file and then an unknown option; a well-formed
    // command without the needed login ends with 1.
    EXPECT_EQ(Ctl({QStringLiteral("import-iif")}).exitCode, 2);
    EXPECT_EQ(Import({QStringLiteral("--all")}).exitCode, 2);
    EXPECT_EQ(Ctl({QStringLiteral("import-iif"), File("timer.iif")}, false).exitCode, 1);
}

TEST_F(CtlQuickBooks, ExportWritesTheActivitiesOnceAndMarksThem) {
    ASSERT_EQ(Import().exitCode, 0);
    Punch();
    const QString first = File("first.iif");
    CtlResult r = Export({QStringLiteral("--out"), first});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), first);
    // The company name and creation time come back from the imported header, while FROMTIMER turns
    // from N to Y. VER and REL gain a leading blank.
    const QByteArray header =
        "!TIMERHDR\tVER\tREL\tCOMPANYNAME\tIMPORTEDBEFORE\tFROMTIMER\tCOMPANYCREATETIME\r\n"
        "TIMERHDR\t 8\t 0\tAcme\tN\tY\t987654321\r\n"
        "!TIMEACT\tDATE\tJOB\tEMP\tITEM\tPITEM\tDURATION\tPROJ\tNOTE\tXFERTOPAYROLL\t"
        "BILLINGSTATUS\r\n";
    QByteArray withAlready = header;
    // IMPORTEDBEFORE is Y in the full export and N in the one with --new-only below. The tabs on
    // both sides tie the replacement to that one pair of flags.
    withAlready.replace("\tN\tY\t", "\tY\tY\t");
    EXPECT_EQ(Read(first), withAlready +
                               "TIMEACT\t12/14/26\t\tAnn Archer\t\tRegular Pay\t9:20\t\t\tY\t1\r\n"
                               "TIMEACT\t12/15/26\t\tAnn Archer\t\tRegular Pay\t9:20\t\t\tY\t1\r\n");
    // Both times now carry the mark. simplified turns line ends into single blanks, so the header
    // and two rows read as one line.
    r = Ctl({QStringLiteral("dump"), QStringLiteral("Times"), QStringLiteral("--fields"), QStringLiteral("Exported")});
    EXPECT_EQ(r.out.simplified(), QStringLiteral("Exported Yes Yes"));

    // Without --out the file goes to the folder the last export chose.
    r = Export({QStringLiteral("--new-only"), QStringLiteral("--not-billable")});
    // Nothing new is left, yet the export succeeds and writes a file of headers alone. It lands
    // beside first.iif under a default name.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), File("ExportQB.iif"));
    EXPECT_EQ(Read(File("ExportQB.iif")), header);
}

TEST_F(CtlQuickBooks, ExportRefusesWhatItCannotDo) {
    CtlResult r = Export({QStringLiteral("--out"), File("x.iif")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("You must first import timer lists from Quickbooks Pro")))
        << r.err.toStdString();
    ASSERT_EQ(Import().exitCode, 0);

    const QString old = File("old.iif");
    Write(old, "previous");
    struct Case {
        QStringList args;
        bool administrator;
        int exitCode;
        QString message;
    } const cases[] = {
        {{QStringLiteral("--out"), old}, true, 1, QStringLiteral("Overwrite ") + old + QStringLiteral(" ? No")},
        {{QStringLiteral("--dept"), QStringLiteral("ZZ")}, true, 1, QStringLiteral("No department has the ID \"ZZ\".")},
        {{QStringLiteral("--employee"), QStringLiteral("ZED")},
         true,
         1,
         QStringLiteral("No employee has the ID \"ZED\".")},
        {{QStringLiteral("--batch"), QStringLiteral("B")},
         true,
         2,
         QStringLiteral("unexpected argument for iif: --batch")},
        {{QStringLiteral("--zero")}, true, 2, QStringLiteral("unexpected argument for iif: --zero")},
        {{QStringLiteral("--out"), File("y.iif")}, false, 1, QString()},
    };
    // No case passes --yes, so the overwrite question is answered No. Code 1 marks a request that
    // was refused, 2 an argument that iif doesn't take.
    for (const Case& c : cases) {
        r = Export(c.args, c.administrator);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    EXPECT_EQ(Read(old), "previous");
    EXPECT_FALSE(QFile::exists(File("y.iif")));

    // Built by hand because Export fixes its own range; 15 to 14 December runs backwards.
    r = Ctl({QStringLiteral("export"), QStringLiteral("iif"), QStringLiteral("--from"), QStringLiteral("2026-12-15"),
             QStringLiteral("--to"), QStringLiteral("2026-12-14"), QStringLiteral("--out"), File("z.iif")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Starting date must be before ending date"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(File("z.iif")));
}

}  // namespace
}  // namespace horvik::test
