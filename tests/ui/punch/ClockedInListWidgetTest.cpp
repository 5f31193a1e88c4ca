/*
 * Exercises the clocked-in table widget and its item model against a real ClockedInList filled
 * from fixture records. SetUp inserts the clock-in rows and builds the list and the widget, but
 * fills neither: a test sets the viewer's rights, then calls Reload with a fixed time, which
 * recomputes the list and resets the model. Expected values come either from the list itself, to
 * show that model and list agree, or from times worked out by hand. Rows, rights or a clock time
 * changed after a Reload show up only at the next one. Mouse tests also need the widget on screen,
 * which ShowWidget sees to.
 */
#include "timeclock/ClockedInList.h"
#include "timeclock/CopySources.h"
#include "timeclock/TimeclockFixture.h"
#include "ui/punch/ClockedInItemModel.h"
#include "ui/punch/ClockedInListWidget.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <set>

namespace horvik::test {
namespace {

using Col = ClockedInColumn;

// The returned check owns its set, so the caller's set may change or go away afterwards. It
// upper-cases the asked name but not the entries: asking for "fdIN" finds "FDIN", while an entry
// written in lower case would never match.
RightsQuery Granting(std::set<QString> rights) {
    return [rights = std::move(rights)](const QString& name) { return rights.count(name.toUpper()) > 0; };
}

// Holds rights to the shift's and the day's hours but none for the week's, which is why the model
// test expects Day shown and Week hidden. Tests that need more rights extend a copy.
const std::set<QString> kListRights = {QStringLiteral("CMSHOWHOURS"), QStringLiteral("CMSHOWDAYHOURS"),
                                       QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS")};

// Ann and Bob on job J phase P with four hours left on its estimate, Eve on job K with half an hour left,
// Dee paused on K; Cy is hidden from the list. The list is looked at on 16 December at 10:00.
class ClockedInListWidgetTest : public TimeclockFixture {
protected:
    void SetUp() override {
        TimeclockFixture::SetUp();
        Config().Set(Loc::ShowRemain, true);
        Config().Set(Loc::BoClkInJob, true);
        m_d1 = AddDept(QStringLiteral("D1"));
        const QString& d1 = m_d1;
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann Archer"), d1);
        m_bob = AddEmployee(QStringLiteral("BOB"), QStringLiteral("Bob Baker"), d1);
        m_eve = AddEmployee(QStringLiteral("EVE"), QStringLiteral("Eve East"), d1);
        m_dee = AddEmployee(QStringLiteral("DEE"), QStringLiteral("Dee Dunn"), d1);
        // The last argument hides Cy. He still gets a clock-in row below, so five rows go in and
        // four lines must come out.
        const QString cy = AddEmployee(QStringLiteral("CY"), QStringLiteral("Cy Cole"), d1, true);
        const QString j = AddAccount(QStringLiteral("J"), QStringLiteral("Job J"), 0);
        const QString k = AddAccount(QStringLiteral("K"), QStringLiteral("Job K"), 0);
        const QString p = AddAccount(QStringLiteral("P"), QStringLiteral("Phase P"), 1);
        // The last argument is in seconds. By 10:00 Ann has two hours and Bob one on the same job
        // and phase, three of the four hours, so neither of them raises the alarm.
        AddRow(m_ann, Dec(16, 8, 0), HoursType::Regular, j, p, d1, 4 * 3600.0);
        AddRow(m_bob, Dec(16, 9, 0), HoursType::Regular, j, p, d1, 4 * 3600.0);
        // 1800 seconds is half an hour. By 10:00 Eve has been on K for 45 minutes, more than that
        // even before Dee's time is counted.
        AddRow(m_eve, Dec(16, 9, 15), HoursType::Regular, k, {}, d1, 1800.0);
        AddRow(m_dee, Dec(16, 9, 30), HoursType::Pause, k, {}, d1, 3 * 3600.0);
        AddRow(cy, Dec(16, 9, 45), HoursType::Regular, j, {}, d1, 0.0);
        m_viewer.hasRight = Granting(kListRights);
        m_list = std::make_unique<ClockedInList>(*m_data, Config(), CopyClockedInSources(*m_caches));
        m_widget = std::make_unique<ClockedInListWidget>(*m_list);
    }

    // Stores a clock-in whose InDate and RealIn are the same moment. Empty job or phase texts make
    // a row without them, which tests use when only the employee or the time matters.
    QString AddRow(const QString& emp, DateTime in, HoursType type, const QString& job, const QString& phase,
                   const QString& dept, double phaseRemain) {
        Record r = m_data->In().NewImage();
        r.Set(In::Emp, emp);
        r.Set(In::InHT, static_cast<int>(type));
        r.Set(In::InDate, in);
        r.Set(In::RealIn, in);
        r.Set(In::Job, job);
        r.Set(In::Phase, phase);
        r.Set(In::Dept, dept);
        r.Set(In::PhaseRemain, phaseRemain);
        r.Set(In::Location, 0);
        m_data->In().InsertImage(r);
        return r.Text(In::Link);
    }

    // Clicks are aimed through visualRect, which needs a laid-out widget. The assertion leaves
    // only this helper when it fails; the calling test carries on.
    void ShowWidget() {
        m_widget->resize(1200, 400);
        m_widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_widget.get()));
    }

    // A click, then the double-click event on the same cell, as the window system delivers them.
    void DoubleClick(const QModelIndex& cell) {
        // visualRect answers in viewport coordinates, so the events go to the viewport and not to
        // the widget around it.
        QWidget* viewport = m_widget->viewport();
        const QPoint at = m_widget->visualRect(cell).center();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QMouseEvent event(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent delivers at once, so the event may live on the stack and a signal it causes is
        // already recorded when this returns.
        QApplication::sendEvent(viewport, &event);
    }

    // Goes through ColumnIndex, so tests name a column without depending on its position. A list
    // line and its model row have the same number because the totals row comes after the lines.
    QModelIndex CellOf(int line, Col column) const {
        return m_widget->ItemModel().index(line, m_list->ColumnIndex(column));
    }

    QString m_d1, m_ann, m_bob, m_eve, m_dee;
    // Read at Reload, so replace hasRight before the call.
    ClockedInViewer m_viewer;
    // Declared before the widget, which is built on it: members are destroyed in reverse order, so
    // the widget goes first.
    std::unique_ptr<ClockedInList> m_list;
    std::unique_ptr<ClockedInListWidget> m_widget;
};

TEST_F(ClockedInListWidgetTest, ModelShowsTheListsLinesColumnsColoursAndTotals) {
    ClockedInItemModel& model = m_widget->ItemModel();
    // Attached before the first Reload, so that it watches the resets as well. In Fatal mode a
    // breach of the model contract ends the test program instead of just failing this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m_widget->Reload(m_viewer, Dec(16, 10, 0));

    ASSERT_EQ(m_list->LineCount(), 4) << "Cy is hidden";
    ASSERT_EQ(model.rowCount(), m_list->LineCount() + 1) << "the lines, then the totals";
    const std::vector<ClockedInColumnInfo>& columns = m_list->Columns();
    ASSERT_EQ(model.columnCount(), static_cast<int>(columns.size()));
    for (int c = 0; c < model.columnCount(); ++c) {
        const ClockedInColumnInfo& info = columns[static_cast<std::size_t>(c)];
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), info.caption);
        // The model keeps hidden columns; only the view hides them. That is why the loop can
        // compare captions and texts for them too.
        EXPECT_EQ(m_widget->isColumnHidden(c), !info.visible) << info.caption.toStdString();
        for (int line = 0; line < m_list->LineCount(); ++line) {
            EXPECT_EQ(model.index(line, c).data().toString(), m_list->Line(line).texts.at(c));
        }
        const QModelIndex total = model.index(model.TotalsRow(), c);
        EXPECT_EQ(total.data().toString(), m_list->TotalText(info.column));
        EXPECT_TRUE(total.data(ClockedInItemModel::TotalsRowRole).toBool());
        // Without the selectable flag the totals row cannot become the chosen employee.
        EXPECT_FALSE(model.flags(total).testFlag(Qt::ItemIsSelectable));
    }
    EXPECT_EQ(model.headerData(m_list->ColumnIndex(Col::Shift), Qt::Horizontal).toString(),
              QStringLiteral("Hours (hh:mm)"));
    EXPECT_FALSE(m_widget->isColumnHidden(m_list->ColumnIndex(Col::Day)));
    EXPECT_TRUE(m_widget->isColumnHidden(m_list->ColumnIndex(Col::Week))) << "no right to the week's hours";

    // Eve has used up K's half hour with Dee's paused half hour: her Remaining alone is white on red, bold.
    bool sawAlarm = false;
    for (int line = 0; line < m_list->LineCount(); ++line) {
        const ClockedInLine& l = m_list->Line(line);
        const QModelIndex remaining = CellOf(line, Col::Remaining);
        // The role carries the plain seconds behind the formatted text, so the comparison does not
        // depend on how a duration is written.
        EXPECT_EQ(remaining.data(ClockedInItemModel::SecondsRole).toLongLong(), l.remaining);
        EXPECT_EQ(CellOf(line, Col::Name).data(ClockedInItemModel::EmployeeLinkRole).toString(), l.employee);
        // Remembers that some line did alarm. Otherwise the loop would pass without ever checking
        // the colours if no line had the flag.
        sawAlarm = sawAlarm || l.remainingAlarm;
        if (l.remainingAlarm) {
            EXPECT_EQ(remaining.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
            EXPECT_EQ(remaining.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
            EXPECT_TRUE(remaining.data(Qt::FontRole).value<QFont>().bold());
        } else {
            // An invalid value leaves the background to the view's own style.
            EXPECT_FALSE(remaining.data(Qt::BackgroundRole).isValid()) << line;
        }
        EXPECT_FALSE(CellOf(line, Col::Name).data(Qt::BackgroundRole).isValid()) << "only Remaining is coloured";
    }
    EXPECT_TRUE(sawAlarm);
    EXPECT_EQ(CellOf(2, Col::Remaining).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red)) << "Eve";
    EXPECT_EQ(model.index(model.TotalsRow(), m_list->ColumnIndex(Col::Shift)).data().toString(), QStringLiteral("4:15"))
        << "2:00 + 1:00 + 0:45 + 0:30";

    // Later fills reset the model under the tester, with fewer lines too.
    m_widget->Reload(m_viewer, Dec(16, 11, 0));
    // Ann's shift from 8:00 to 11:00; the hour since the first fill has been added to her 2:00.
    EXPECT_EQ(model.index(0, m_list->ColumnIndex(Col::Shift)).data().toString(), QStringLiteral("3:00"));
    Record first = m_data->In().NewImage();
    // DeleteLogged takes no record, so it depends on the find just before it; keep the two
    // together.
    ASSERT_TRUE(m_data->In().FindImage(In::Link, Value(m_list->Line(0).rowLink), first));
    m_data->In().DeleteLogged();
    m_widget->Reload(m_viewer, Dec(16, 11, 0));
    // Three lines left plus the totals row.
    EXPECT_EQ(model.rowCount(), 4);
}

// A long name and the hours caption fit their columns in a narrow window: nothing wrapped, nothing clipped.
TEST_F(ClockedInListWidgetTest, ColumnsAreAsWideAsTheirCaptionsAndTexts) {
    // The variable holds the link AddEmployee returns, not the name; the long name itself is only
    // in the employee record.
    const QString longName = AddEmployee(QStringLiteral("MAX"), QStringLiteral("Maximilian Alexander Montgomery-Smythe"), m_d1);
    AddRow(longName, Dec(16, 9, 50), HoursType::Regular, {}, {}, m_d1, 0.0);
    m_widget->Reload(m_viewer, Dec(16, 10, 0));
    ShowWidget();
    const QAbstractItemModel& model = m_widget->ItemModel();
    const QFontMetrics header = m_widget->horizontalHeader()->fontMetrics();
    const QFontMetrics cells = m_widget->fontMetrics();
    bool sawHours = false;
    for (int column = 0; column < model.columnCount(); ++column) {
        // A hidden column reports a width of 0 and would fail the comparisons below.
        if (m_widget->isColumnHidden(column)) continue;
        const QString caption = model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        sawHours = sawHours || caption == QStringLiteral("Hours (hh:mm)");
        const int width = m_widget->columnWidth(column);
        // Strictly greater, because a column exactly as wide as its text leaves no room for the
        // cell's margins.
        EXPECT_GT(width, header.horizontalAdvance(caption)) << qPrintable(caption);
        // rowCount takes in the totals row, so its texts must fit as well.
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString text = model.data(model.index(row, column), Qt::DisplayRole).toString();
            EXPECT_GT(width, cells.horizontalAdvance(text)) << qPrintable(caption) << " " << qPrintable(text);
        }
    }
    EXPECT_TRUE(sawHours);
    EXPECT_FALSE(m_widget->wordWrap());

    // The minute's refresh keeps a column a person widened and widens one made too narrow for its texts.
    const int name = m_list->ColumnIndex(Col::Name);
    const int job = m_list->ColumnIndex(Col::Job);
    // Taken before the column is squeezed, as the width the refresh has to bring back.
    const int fittedJob = m_widget->columnWidth(job);
    m_widget->setColumnWidth(name, 600);
    m_widget->setColumnWidth(job, 10);
    // The two widths fail in opposite ways: refitting every column would shrink 600, and never
    // refitting would leave 10.
    m_widget->Reload(m_viewer, Dec(16, 10, 1));
    EXPECT_EQ(m_widget->columnWidth(name), 600);
    EXPECT_EQ(m_widget->columnWidth(job), fittedJob);
}

// The selection follows the employee's link and not the row number, since a refill can move a
// person to another line.
TEST_F(ClockedInListWidgetTest, SelectedEmployeeStaysSelectedAcrossFills) {
    ShowWidget();
    m_widget->Reload(m_viewer, Dec(16, 10, 0));
    EXPECT_EQ(m_widget->CurrentEmployeeLink(), m_ann) << "the first line starts selected";
    QTest::mouseClick(m_widget->viewport(), Qt::LeftButton, {}, m_widget->visualRect(CellOf(2, Col::Name)).center());
    EXPECT_EQ(m_widget->CurrentEmployeeLink(), m_eve);

    // A row clocked in before everybody else's moves Eve down a line; she stays the selected employee.
    const QString fay = AddEmployee(QStringLiteral("FAY"), QStringLiteral("Fay Fox"), m_d1);
    AddRow(fay, Dec(16, 7, 0), HoursType::Regular, {}, {}, m_d1, 0.0);
    m_widget->Reload(m_viewer, Dec(16, 10, 0));
    EXPECT_EQ(m_list->Line(3).employee, m_eve);
    EXPECT_EQ(m_widget->CurrentEmployeeLink(), m_eve);
    EXPECT_EQ(m_widget->currentIndex().row(), 3);

    // A click on the totals row chooses nobody.
    QTest::mouseClick(m_widget->viewport(), Qt::LeftButton, {},
                      m_widget->visualRect(m_widget->ItemModel().index(m_widget->ItemModel().TotalsRow(), 5)).center());
    // The earlier choice stays as it was; it is not cleared.
    EXPECT_EQ(m_widget->CurrentEmployeeLink(), m_eve);
}

// Runs the same gestures with and without CMCLOCKOUT. The right decides whether employeeActivated
// is emitted at all, not whom it names.
TEST_F(ClockedInListWidgetTest, DoubleClickAndEnterOfferTheLinesEmployeeToThoseWhoMayClockOut) {
    ShowWidget();
    struct Case {
        const char* label;
        bool mayClockOut;
    };
    for (const Case& c : {Case{"with CMCLOCKOUT", true}, Case{"without", false}}) {
        SCOPED_TRACE(c.label);
        std::set<QString> rights = kListRights;
        if (c.mayClockOut) rights.insert(QStringLiteral("CMCLOCKOUT"));
        m_viewer.hasRight = Granting(rights);
        m_widget->Reload(m_viewer, Dec(16, 10, 0));
        // Made anew for each case, so its count starts at zero.
        QSignalSpy activated(m_widget.get(), &ClockedInListWidget::employeeActivated);

        DoubleClick(CellOf(1, Col::Name));
        m_widget->setCurrentIndex(CellOf(3, Col::Name));
        QTest::keyClick(m_widget.get(), Qt::Key_Return);
        const int totals = m_widget->ItemModel().TotalsRow();
        DoubleClick(m_widget->ItemModel().index(totals, 5));

        if (c.mayClockOut) {
            // Two also means that a double-click is announced once, although it arrives as a click
            // and a double-click event. Asserted, because the lines below index into the spy.
            ASSERT_EQ(activated.count(), 2) << "the totals row offers nobody";
            EXPECT_EQ(activated.at(0).at(0).toString(), m_bob);
            EXPECT_EQ(activated.at(1).at(0).toString(), m_dee);
        } else {
            EXPECT_EQ(activated.count(), 0);
        }
    }
}

TEST_F(ClockedInListWidgetTest, ContextMenuHoldsTheListsCommandsForTheSelectedEmployee) {
    // Only the delete command is granted here. Add and Edit must then stay in the menu, disabled,
    // and not disappear.
    m_viewer.hasRight = Granting({QStringLiteral("FDIN"), QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS")});
    m_widget->Reload(m_viewer, Dec(16, 10, 0));
    m_widget->setCurrentIndex(CellOf(1, Col::Name));

    // The menu is owned here and has to outlive the action pointers taken from it.
    const std::unique_ptr<QMenu> menu = m_widget->MakeContextMenu();
    const QList<QAction*> actions = menu->actions();
    const std::vector<ClockedInMenuItem> items = m_list->ContextMenu(m_viewer.hasRight);
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(items.size()));
    const std::tuple<const char*, const char*, bool> expected[] = {
        {"Add Clocked In Employee", "faIN", false},
        {"Delete Clocked In Employee", "fdIN", true},
        {"Edit Clocked In Employees", "feIn", false},
        {"Refresh", kClockedInRefreshCommand, true},
    };
    // Guards the loop below, which indexes the expected table by action number.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(expected)));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const auto& [caption, command, enabled] = expected[i];
        EXPECT_EQ(actions.at(i)->text(), QString::fromLatin1(caption));
        EXPECT_EQ(actions.at(i)->objectName(), QString::fromLatin1(command));
        EXPECT_EQ(actions.at(i)->isEnabled(), enabled) << caption;
    }

    QSignalSpy chosen(m_widget.get(), &ClockedInListWidget::commandChosen);
    // trigger does nothing on a disabled action, so only the two enabled ones, at 1 and 3, are
    // used.
    actions.at(1)->trigger();
    actions.at(3)->trigger();
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("fdIN"));
    EXPECT_EQ(chosen.at(0).at(1).toString(), m_bob);
    // Spelled out instead of using the constant, which pins the text that listeners receive.
    EXPECT_EQ(chosen.at(1).at(0).toString(), QStringLiteral("Refresh"));
}

}  // namespace
}  // namespace horvik::test
