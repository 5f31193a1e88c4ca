/*
 * Checks that a list's column order, column width and sort come back after the program is
 * destroyed and started again on the same folders. Start builds and shows a program,
 * OpenDepartments opens the list in a new tab, and Captions reads the header as it is laid out on
 * screen. The test changes the header, notes what it shows, runs Start a second time and compares,
 * so the second run can know the layout only from what the first one stored.
 */
#include "ui/desktop/DesktopFixture.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/screens/RecordScreenWidget.h"
#include "ui/windows/MainWindow.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

#include "support/TempDir.h"

namespace horvik::ui {
namespace {

const QDateTime kStart(QDate(2026, 3, 10), QTime(10, 0));

// The department list of the demo database, opened by the administrator (logged in from the command
// line, as the demo logs nobody in once it is made), in a program closed and started again on the same
// folders.
class ListLayout : public ::testing::Test {
protected:
    void Start() {
        m_program = std::make_unique<DesktopProgram>(PrivateDesktop(
            m_dir, {QStringLiteral("demo"), QStringLiteral("L"), QStringLiteral("ADMIN"), QStringLiteral("ADMIN")},
            kStart));
        ASSERT_TRUE(m_program->Start());
        MainWindow& window = *m_program->Window();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Null means that the command did not add exactly one tab, or that the new tab is no record
    // screen. The pointer is good only while m_program lives.
    QTableView* OpenDepartments() {
        QTabWidget& tabs = *m_program->Window()->Tabs();
        const int before = tabs.count();
        m_program->RunCommand(QStringLiteral("fvDept"));
        QTest::qWait(20);
        if (tabs.count() != before + 1) return nullptr;
        auto* screen = qobject_cast<RecordScreenWidget*>(tabs.currentWidget());
        return screen != nullptr ? screen->List() : nullptr;
    }
    // Moving a section changes its visual place and not the model's column, so each visual
    // position is mapped to its logical index before the caption is read.
    static QStringList Captions(const QTableView& list) {
        QStringList captions;
        const QHeaderView& header = *list.horizontalHeader();
        for (int visual = 0; visual < header.count(); ++visual) {
            captions << list.model()->headerData(header.logicalIndex(visual), Qt::Horizontal).toString();
        }
        return captions;
    }

    test::TempDir m_dir;
    MessageCloser m_messages;
    std::unique_ptr<DesktopProgram> m_program;
};

TEST_F(ListLayout, ColumnOrderWidthsAndSortSurviveARestart) {
    Start();
    QTableView* list = OpenDepartments();
    ASSERT_NE(list, nullptr);
    QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QStringList designed = Captions(*list);
    ASSERT_GE(designed.size(), 3);
    ASSERT_EQ(designed.mid(0, 3),
              (QStringList{QStringLiteral("Link"), QStringLiteral("ID"), QStringLiteral("Manager")}));
    // With fewer than two rows any sort order would pass.
    ASSERT_GE(list->model()->rowCount(), 2);

    QHeaderView& header = *list->horizontalHeader();
    // Positions 0, 1, 2 held Link, ID, Manager and now hold Manager, Link, ID; so position 1 below
    // is Link and position 2 is ID.
    header.moveSection(2, 0);  // Manager first
    header.resizeSection(header.logicalIndex(1), 155);
    list->sortByColumn(header.logicalIndex(2), Qt::DescendingOrder);  // by ID, descending
    const QStringList moved = Captions(*list);
    ASSERT_EQ(moved.mid(0, 3), (QStringList{QStringLiteral("Manager"), QStringLiteral("Link"), QStringLiteral("ID")}));
    QStringList ids;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        ids << list->model()->index(row, header.logicalIndex(2)).data().toString();
    QStringList descending = ids;
    std::sort(descending.begin(), descending.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) > 0; });
    EXPECT_EQ(ids, descending);

    // Start builds the new program before its assignment drops the old one, so without this reset
    // both would be alive at once. The old list and header go with the program and are fetched
    // anew.
    m_program.reset();
    Start();
    list = OpenDepartments();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Captions(*list), moved);
    EXPECT_EQ(list->horizontalHeader()->sectionSize(list->horizontalHeader()->logicalIndex(1)), 155);
    EXPECT_EQ(list->horizontalHeader()->sortIndicatorSection(), list->horizontalHeader()->logicalIndex(2));
    EXPECT_EQ(list->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QStringList again;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        again << list->model()->index(row, list->horizontalHeader()->logicalIndex(2)).data().toString();
    }
    EXPECT_EQ(again, ids);
}

}  // namespace
}  // namespace horvik::ui
