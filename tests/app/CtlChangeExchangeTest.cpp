/*
 * Exchanges changed records between two data folders by way of a zip archive and checks that both
 * end up with the same employees. The fixture turns two fresh databases into locations 1 and 2 and
 * gives each an employee with a fixed change date. A change travels by export-changed in one
 * folder and import-changed in the other, so a full exchange takes two such trips. Both directions
 * use the same archive path, so an archive left from one trip stands in the way of the next.
 */
#include "app/CtlRunner.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <functional>

namespace horvik::test {
namespace {

// Two data folders of locations 1 and 2, each with an employee of its own.
class CtlChangeExchange : public ::testing::Test {
protected:
    void SetUp() override {
        m_ctl.UsePlainRegion();
        for (const int location : {1, 2}) {
            const QString data = Folder(location);
            ASSERT_EQ(m_ctl.Run({QStringLiteral("--data"), data, QStringLiteral("init")}).exitCode, 0);
            // A new database is location 0; this one becomes location 1 or 2.
            Ok(location, {QStringLiteral("add"), QStringLiteral("Loc"), QStringLiteral("ID=%1").arg(location),
                          QStringLiteral("Current=Yes")});
            // The new location has been made the current one by now, so the database is not left
            // without a current location when 0 goes.
            Ok(location, {QStringLiteral("delete"), QStringLiteral("Loc"), QStringLiteral("0"), QStringLiteral("--yes")});
            // The fixed time becomes the UpdDate of the employee. It puts the record inside the
            // December export and outside the November one.
            Ok(location, {QStringLiteral("--now"), QStringLiteral("2026-12-10 09:00:00"), QStringLiteral("add"),
                          QStringLiteral("Per"), QStringLiteral("ID=E%1").arg(location),
                          QStringLiteral("Name=Employee of %1").arg(location), QStringLiteral("Active=Yes")});
        }
    }

    [[nodiscard]] QString Folder(int location) const { return m_ctl.Home().File(QStringLiteral("loc%1").arg(location)); }
    [[nodiscard]] QString Archive() const { return m_ctl.Home().File(QStringLiteral("changes.zip")); }
    CtlResult Ctl(int location, const QStringList& args) const {
        return m_ctl.Admin(QStringList{QStringLiteral("--data"), Folder(location)} + args);
    }
    // A failed assertion here only leaves this helper, not its caller. When it happens during
    // SetUp, the test framework still skips the test body.
    void Ok(int location, const QStringList& args) const {
        const CtlResult r = Ctl(location, args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    // Besides ID and name the dump shows Link, UpdDate and UpdLoc, so equal dumps mean that the
    // import kept the identity of a record and the time and place of its last change.
    QString Employees(int location) const {
        return Ctl(location, {QStringLiteral("dump"), QStringLiteral("Per"), QStringLiteral("--fields"),
                              QStringLiteral("Link,ID,Name,UpdDate,UpdLoc")})
            .out;
    }
    // Extra arguments go at the end; that is how a case adds an answer to the overwrite question.
    CtlResult ExportDecember(int location, const QStringList& more = {}) const {
        return Ctl(location, QStringList{QStringLiteral("export-changed"), QStringLiteral("--from"),
                                         QStringLiteral("2026-12-01"), QStringLiteral("--to"), QStringLiteral("2026-12-31"),
                                         QStringLiteral("--path"), Archive()} +
                                 more);
    }

    CtlRunner m_ctl;
};

TEST_F(CtlChangeExchange, ArchivesBothWaysBringBothFoldersToTheSameEmployees) {
    const CtlResult exported = ExportDecember(1);
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_EQ(exported.out.trimmed(), QStringLiteral("Export complete to ") + Archive());
    // The first trip brings employee E1 into folder 2. Folder 1 does not know E2 until the second
    // trip below.
    const CtlResult imported = Ctl(2, {QStringLiteral("import-changed"), Archive()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.trimmed().endsWith(QStringLiteral("  Update session finished."))) << imported.out.toStdString();

    // Without an answer the export refuses to replace an existing archive, so the first one has to
    // go before the way back.
    ASSERT_TRUE(QFile::remove(Archive()));
    ASSERT_EQ(ExportDecember(2).exitCode, 0);
    ASSERT_EQ(Ctl(1, {QStringLiteral("import-changed"), Archive()}).exitCode, 0);
    EXPECT_EQ(Employees(1), Employees(2));
    // The leading comma follows the Link, whose value the test does not fix. The 1 at the end is
    // the UpdLoc: the change still belongs to location 1 in both folders.
    EXPECT_TRUE(Employees(1).contains(QStringLiteral(",E1,Employee of 1,2026-12-10 09:00:00,1")));
    EXPECT_TRUE(Employees(1).contains(QStringLiteral(",E2,Employee of 2,2026-12-10 09:00:00,2")));
}

TEST_F(CtlChangeExchange, AnswersAndBadInput) {
    struct Case {
        const char* name;
        // The call is wrapped in a function so that it runs in the loop and not while the table is
        // built.
        std::function<CtlResult()> run;
        int exitCode;
        const char* out;  // the end of standard output; empty: nothing
        const char* err;  // a part of standard error
    };
    // Returns the full path of the new file. The file is closed when the lambda ends, so its bytes
    // are written out before any command opens it.
    const auto write = [this](const char* name, const QByteArray& bytes) {
        QFile f(m_ctl.Home().File(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString junk = write("junk.zip", QByteArray(500, 'j'));
    // The order matters: the second case creates the archive, the third finds it in the way, the
    // fourth replaces it, and the last one offers it to an import with nobody logged in.
    const Case cases[] = {
        {"nothing changed", [&] { return Ctl(1, {"export-changed", "--from", "2026-11-01", "--to", "2026-11-30"}); }, 0, "",
         ""},
        {"first export", [&] { return ExportDecember(1); }, 0, "changes.zip", ""},
        {"existing archive kept", [&] { return ExportDecember(1); }, 1, "Export aborted.", "Overwrite changes.zip ? No"},
        {"existing archive replaced", [&] { return ExportDecember(1, {"--answer", "yes"}); }, 0, "changes.zip", ""},
        {"dates reversed", [&] { return Ctl(1, {"export-changed", "--from", "2026-12-05", "--to", "2026-12-01"}); }, 2, "",
         "--to lies before --from"},
        {"corrupt archive", [&] { return Ctl(2, {"import-changed", junk}); }, 1, "Update cancelled", ""},
        {"missing archive", [&] { return Ctl(2, {"import-changed", m_ctl.Home().File("none.zip")}); }, 1,
         "Update cancelled", ""},
        {"no archive named", [&] { return Ctl(2, {"import-changed"}); }, 2, "", "import-changed needs ARCHIVE"},
        {"nobody logged in", [&] { return m_ctl.Run({"--data", Folder(2), "import-changed", Archive()}); }, 1, "",
         "You must be logged in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CtlResult r = c.run();
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        const QString out = QString::fromLatin1(c.out);
        // Every text ends with an empty one, so an empty expectation needs its own check that
        // nothing was printed. The check of standard error has no such branch: an empty err there
        // accepts any text.
        if (out.isEmpty()) {
            EXPECT_TRUE(r.out.trimmed().isEmpty()) << r.out.toStdString();
        } else {
            EXPECT_TRUE(r.out.trimmed().endsWith(out)) << r.out.toStdString();
        }
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.err))) << r.err.toStdString();
    }
    // Nothing of the bad archives reached location 2: its administrator and its own employee.
    EXPECT_EQ(Employees(2).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 3);
}

}  // namespace
}  // namespace horvik::test
