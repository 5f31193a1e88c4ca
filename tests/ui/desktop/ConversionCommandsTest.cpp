/*
 * The test runs the conversion of old data files through the desktop program. It writes a one-row
 * employee file into a folder, types that folder into the conversion window, and then looks for
 * the results in the open session: the converted record, the backup archive, the closing message
 * and the remembered folder.
 */
#include "interchange/LegacyWriter.h"
#include "shell/Session.h"
#include "store/Query.h"
#include "store/schema/PerTable.h"
#include "ui/desktop/DesktopFixture.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/interchange/ConversionWindow.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "support/DialogScript.h"
#include "support/TempDir.h"

namespace horvik::ui {
namespace {

using test::Child;
using test::DialogScript;
using test::LegacyWriter;

// "Import from Horvik version 4 or earlier" on the demo data, as its administrator runs it.
TEST(ConversionCommandsTest, ConvertNowBacksUpAndConvertsTheTypedFolder) {
    test::TempDir dir;
    MessageCloser messages;
    DesktopProgram program(PrivateDesktop(dir, {QStringLiteral("demo")}, QDateTime(QDate(2026, 3, 10), QTime(10, 0))));
    ASSERT_TRUE(program.Start());

    const QString old = dir.File(QStringLiteral("old/"));
    // LegacyWriter writes into this folder below, so it has to exist first.
    ASSERT_TRUE(QDir().mkpath(old));
    LegacyWriter per(QStringLiteral("per"), QStringLiteral("4"),
                     {LegacyWriter::Field{QStringLiteral("link"), 18}, LegacyWriter::Field{QStringLiteral("ID"), 1, 10},
                      LegacyWriter::Field{QStringLiteral("Name"), 1, 30}});
    // The link is given as the two numbers 9 and 1. After the conversion they appear as one text
    // of twelve digits, 0009 followed by 00000001.
    per.Add(per.NewRow()
                .LinkTo(QStringLiteral("link"), 9, 1)
                .Text(QStringLiteral("ID"), QStringLiteral("OLDIE"))
                .Text(QStringLiteral("Name"), QStringLiteral("Old Timer")));
    per.WriteTo(old);

    QString title;
    DialogScript script;
    script.On<ConversionWindow>("the conversion dialog", [&](ConversionWindow& window) {
        title = window.windowTitle();
        Child<QLineEdit>(window, "folder").setText(old);
        // The conversion has ended by the time RunCommand returns, which is why the checks below
        // need no waiting.
        Child<QPushButton>(window, "convertNow").click();
    });
    program.RunCommand(QStringLiteral("cmImportfromHorvik"));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(title, QStringLiteral("Horvik Data Restructure"));

    Session& session = *program.TheSession();
    const std::optional<Record> oldie = session.Data().Per().First(Query().Equals(Per::ID, QStringLiteral("OLDIE")));
    // The optional is dereferenced next, so a missing record must end the test here.
    ASSERT_TRUE(oldie);
    EXPECT_EQ(oldie->Text(Per::Link), QStringLiteral("000900000001"));
    EXPECT_FALSE(QDir(session.TheFolders().Backup()).entryList({QStringLiteral("*.zip")}, QDir::Files).isEmpty());
    bool closing = false;
    // Searches the whole collection, since start-up can leave messages of its own ahead of this
    // one. The count of 1 matches the single row written above.
    for (const QString& text : messages.Texts()) {
        closing = closing || text.contains(QStringLiteral("Finished Conversion.\r\nTable: Per  Records Added: 1"));
    }
    EXPECT_TRUE(closing);
    // The typed folder is kept as a user setting, in the same spelling as it was entered.
    EXPECT_EQ(session.Store().ReadText(SettingsScope::User, QStringLiteral("Paths"), QStringLiteral("Convert4Path")),
              old);
}

}  // namespace
}  // namespace horvik::ui
