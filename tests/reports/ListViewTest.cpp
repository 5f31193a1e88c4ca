/*
 * Exercises the report list view and the controls around it: a search field, a lookup and a time
 * field. A list gets its table and column callback first, builds rows at Fill, and is then checked
 * through cell texts, column data and the selected row. Layout tests pass widths, order and sort
 * from one list to another through a settings store. The following tests write to the employee
 * table and expect the hooks of the caches to bring the change to a filled list. The controls are
 * driven by direct calls, with a hand-run timer and callbacks in place of a window.
 */
#include "core/Settings.h"
#include "reports/ReportFixture.h"
#include "reports/listview/Lookup.h"
#include "reports/listview/SearchEdit.h"
#include "reports/listview/TRView.h"
#include "store/MemTable.h"
#include "store/schema/PerTable.h"

#include <gtest/gtest.h>

namespace horvik::test {
namespace {

// Lists over the fixture's employees Ann, Bob and Cy, read from the employee copy.
class ListViewTest : public ReportFixture {
protected:
    // The C locale is set after the base set-up, so the expected dates and numbers do not depend
    // on the region of the machine.
    void SetUp() override {
        ReportFixture::SetUp();
        m_env.SetFormats(DisplayFormats(QLocale::c()));
    }

    // Returns a list that is not filled yet. The columns are made by onCreateFields during Fill,
    // so a test may still replace that callback, the filters or the listener. Each formula is also
    // its column's caption, and the first one becomes column 1, because column 0 holds the key.
    // Without a store no layout is read.
    std::unique_ptr<TRView> PerList(const QStringList& formulas, Settings* store = nullptr) {
        auto view = std::make_unique<TRView>(m_env, QStringLiteral("TEmpScr"), QStringLiteral("List"), store);
        view->SetTable(RVTable::Of(m_caches->PerMem(), QStringLiteral("ID")));
        // The formulas are captured by value, since the callback runs after this function has
        // returned.
        view->onCreateFields = [formulas](TRView& v) {
            for (const QString& f : formulas) v.AddColumn(0, f, f, true, 10);
        };
        return view;
    }

    // Gives the texts of one column in row order, so a comparison checks the order of the rows as
    // well as their content.
    static QStringList Column(const TRView& view, int column) {
        QStringList out;
        for (int r = 0; r < view.RowCount(); ++r) out << view.CellText(r, column, CellStyle::Plain);
        return out;
    }
};

struct KindCase {
    const char* name;
    const char* formula;
    RVKind kind;
    RVAlign align;
    const char* annText;  // plain text of Ann's row
};

// The kind follows from the formula's result and sets the alignment: text left, numbers right,
// Booleans and date-times centred. An empty date field keeps the kind DateTime although its cell
// is blank. A literal such as -1234.5 is Real and takes the list's number picture, while LEN stays
// Integer and is written plainly.
TEST_F(ListViewTest, ColumnsTakeTheirKindFromTheFormulaAndWriteEachKindInItsForm) {
    const KindCase cases[] = {
        {"string", "[Name]", RVKind::String, RVAlign::Left, "Ann Archer"},
        {"integer", "LEN([Name])", RVKind::Integer, RVAlign::Right, "10"},
        {"real in the list's picture", "-1234.5", RVKind::Real, RVAlign::Right, "(1,234.50)"},
        {"boolean", "[Name]=\"Ann Archer\"", RVKind::Boolean, RVAlign::Center, "Yes"},
        {"date-time", "TODAY", RVKind::DateTime, RVAlign::Center, "2026-12-21 09:00:00"},
        {"date-time zero is empty", "[Terminated]", RVKind::DateTime, RVAlign::Center, ""},
    };
    QStringList formulas;
    for (const KindCase& c : cases) formulas << QString::fromLatin1(c.formula);
    auto view = PerList(formulas);
    view->Fill();
    ASSERT_EQ(view->RowCount(), 3);
    const int ann = view->RowOfKey(m_ann);
    ASSERT_GE(ann, 0);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const KindCase& c = cases[i];
        // Case i belongs to column i + 1, after the key column.
        const RVColumn& column = view->Active().columns[static_cast<std::size_t>(i + 1)];
        EXPECT_EQ(column.kind, c.kind) << c.name;
        EXPECT_EQ(column.Align(), c.align) << c.name;
        EXPECT_EQ(column.Hint(), QString::fromLatin1(c.formula)) << c.name;
        EXPECT_EQ(view->CellText(ann, i + 1, CellStyle::Plain), QString::fromLatin1(c.annText)) << c.name;
    }
    // The hidden first column holds the key; a Boolean is drawn, not written, on the screen.
    EXPECT_EQ(view->Active().columns[0].caption, QStringLiteral("Key"));
    EXPECT_FALSE(view->Active().columns[0].shown);
    EXPECT_EQ(view->CellText(ann, 0, CellStyle::Plain), m_ann);
    // Column 4 is the Boolean of the fourth case, whose plain text is "Yes".
    EXPECT_EQ(view->CellText(ann, 4, CellStyle::Screen), QString());
}

// A picture has up to three sections, for positive, negative and zero values. Its comma and point
// are marks that the region replaces, so German writes 1.234.567,89. The section follows the
// rounded value: -0.004 shows as 0.00 without brackets. Halves round away from zero, -7.25 giving
// -7.3, and # digits vanish when not needed, along with the decimal point.
TEST(ListFormats, NumbersFollowThePictureAndTheRegionsSeparators) {
    struct Case {
        double value;
        const char* picture;
        QLocale::Language language;
        const char* text;
    } cases[] = {
        {1234567.891, kRealColumnFormat, QLocale::C, "1,234,567.89"},
        {-1234.5, kRealColumnFormat, QLocale::C, "(1,234.50)"},
        {-0.004, kRealColumnFormat, QLocale::C, "0.00"},  // shows as zero: no brackets
        {0.5, kRealColumnFormat, QLocale::C, "0.50"},
        {1234567.891, kRealColumnFormat, QLocale::German, "1.234.567,89"},
        {2.0, "0.##", QLocale::C, "2"},
        {-7.25, "0.0", QLocale::C, "-7.3"},  // no negative section: a minus sign
        {0.0, "#,##0.00;(#,##0.00);\"nil\"", QLocale::C, "nil"},
        {12.0, "\"$\"#,##0.00", QLocale::C, "$12.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatNumber(c.value, QString::fromLatin1(c.picture), QLocale(c.language)),
                  QString::fromLatin1(c.text))
            << c.value << " " << c.picture;
    }
}

// The error belongs to the cell, not to the row or the list: column 1 is marked as failed in each
// row, while column 2 of the same rows has its values.
TEST_F(ListViewTest, AFormulaThatDoesNotReadShowsItsErrorInEveryRowAndTheListStillFills) {
    auto view = PerList({QStringLiteral("[Name]+"), QStringLiteral("[ID]")});
    view->Fill();
    ASSERT_EQ(view->RowCount(), 3);
    // The list holds the same text three times, once for each row.
    EXPECT_EQ(Column(*view, 1), QStringList(3, QStringLiteral("Expr error: [Name]+")));
    EXPECT_EQ(Column(*view, 2), QStringList({QStringLiteral("ANN"), QStringLiteral("BOB"), QStringLiteral("CY")}));
    for (int r = 0; r < 3; ++r) {
        EXPECT_TRUE(view->Row(r).Failed(1));
        EXPECT_FALSE(view->Row(r).Failed(2));
    }
}

TEST_F(ListViewTest, KindLetterColumnsAreFilledByTheBuildLineEvent) {
    auto view = PerList({QStringLiteral("[ID]")});
    // This replaces the callback set by PerList, so the formula passed there has no effect.
    view->onCreateFields = [](TRView& v) {
        v.AddColumn(0, QStringLiteral("ID"), QStringLiteral("[ID]"), true, 10);
        v.AddColumn(0, QStringLiteral("Letters"), QStringLiteral("I"), true, 5);
    };
    // Cell 2 is the Letters column, after the key and ID. The lengths of ANN, BOB and CY give 3, 3
    // and 2.
    view->onBuildLine = [](const Record& r, RVRow& row) { row.cells[2] = FValue::Integer(r.Text(Per::ID).size()); };
    view->Fill();
    EXPECT_EQ(view->Active().columns[2].kind, RVKind::Integer);
    EXPECT_EQ(Column(*view, 2), QStringList({QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("2")}));
}

// A screen's own rows, which the test changes between fills.
TEST_F(ListViewTest, AFillSelectsTheRowThatWasSelectedOrTheOneAfterItOrBeforeTheLast) {
    struct Case {
        const char* name;
        int selected;  // -1 none
        // Indices into the rows as first filled, in ascending order, which the erasing loop relies
        // on.
        std::vector<int> removed;
        QString expected;
    };
    // The records are gathered in a vector of their own and sorted by ID, so that 0, 1 and 2 stand
    // for ANN, BOB and CY whatever the order of the copy.
    const std::vector<Record> all = [&] {
        std::vector<Record> rows;
        for (int i = 0; i < m_caches->PerMem().RecordCount(); ++i) rows.push_back(m_caches->PerMem().At(i));
        std::sort(rows.begin(), rows.end(),
                  [](const Record& a, const Record& b) { return a.Text(Per::ID) < b.Text(Per::ID); });
        return rows;
    }();
    const Case cases[] = {
        {"kept", 1, {}, QStringLiteral("BOB")},
        {"gone: the one after", 1, {1}, QStringLiteral("CY")},
        {"last gone: the one before", 2, {2}, QStringLiteral("BOB")},
        {"both gone: the first", 1, {1, 2}, QStringLiteral("ANN")},
        {"nothing selected: the first", -1, {}, QStringLiteral("ANN")},
    };
    for (const Case& c : cases) {
        std::vector<Record> rows = all;
        TRView view(m_env, QStringLiteral("TEmpScr"), QStringLiteral("List"));
        // The table asks the function for its rows at each Fill, so changes to the vector show at
        // the next one. The vector is declared before the view and therefore outlives it.
        view.SetTable(RVTable::Of(m_data->Per(), [&rows]() -> const std::vector<Record>& { return rows; }));
        view.AddColumn(0, QStringLiteral("ID"), QStringLiteral("[ID]"), true, 10);
        view.Fill();
        view.Select(c.selected);
        // Erasing from the back keeps the remaining indices valid. For {1, 2}, erasing 1 first
        // would leave two rows, and index 2 would point past the last one.
        for (auto it = c.removed.rbegin(); it != c.removed.rend(); ++it) rows.erase(rows.begin() + *it);
        // The first Fill and Select set what the list has to remember; this second Fill has to
        // find that row, or its neighbour, among the rows that are left.
        view.Fill();
        ASSERT_GE(view.SelectedRow(), 0) << c.name;
        EXPECT_EQ(view.CellText(view.SelectedRow(), 1, CellStyle::Plain), c.expected) << c.name;
    }
}

// The limit itself is allowed: a width of 9 becomes 100 at the next Fill, while 10 stays.
TEST_F(ListViewTest, ColumnsNarrowerThanTenPixelsOpenToAHundredAtTheNextFill) {
    auto view = PerList({QStringLiteral("[ID]"), QStringLiteral("[Name]")});
    view->Fill();
    view->View(0).columns[1].width = 9;
    view->View(0).columns[2].width = 10;
    view->Fill();
    EXPECT_EQ(view->Active().columns[1].width, 100);
    EXPECT_EQ(view->Active().columns[2].width, 10);
}

// The designed view is Key, ID, Name, Dept (widths 70 each); Dept is grouped in one case.
TEST_F(ListViewTest, AStoredLayoutAppliesOnlyWhenItNamesEveryColumnWithOneWholeWidthEach) {
    // Widths belong to names by position: with "50;61;62;63" and "Key;Dept;Name;ID" the Name
    // column gets 62. One flaw in either text rejects both, so the designed order and the width 70
    // remain. A grouped column is left out of the reordering: Dept is stored second but still
    // shown last, while the widths apply.
    struct Case {
        const char* name;
        const char* width;
        const char* order;
        bool groupDept;
        const char* shownOrder;  // captions of the shown columns after the first fill
        int nameWidth;
    };
    const Case cases[] = {
        {"applied", "50;61;62;63", "Key;Dept;Name;ID", false, "Dept;Name;ID", 62},
        {"names compared without case", "50;61;62;63", "key;dept;name;id", false, "Dept;Name;ID", 62},
        {"order lacking a column", "50;61;62", "Key;Name;ID", false, "ID;Name;Dept", 70},
        {"a column named twice", "50;61;62;63", "Key;Name;Name;ID", false, "ID;Name;Dept", 70},
        {"fewer widths than names", "50;61;62", "Key;Dept;Name;ID", false, "ID;Name;Dept", 70},
        {"a width that is no whole number", "50;61;62.5;63", "Key;Dept;Name;ID", false, "ID;Name;Dept", 70},
        {"an empty width", "50;;62;63", "Key;Dept;Name;ID", false, "ID;Name;Dept", 70},
        {"a grouped column keeps its place", "50;61;62;63", "Key;Dept;Name;ID", true, "Name;ID;Dept", 62},
    };
    for (const Case& c : cases) {
        MemorySettings store;
        // The section name is made of the screen, the list and the number of the view, so each
        // view of a list has its own Order and Width.
        store.Write(SettingsScope::User, QStringLiteral("Windows\\TEmpScr.List.0"), QStringLiteral("Width"),
                    QString::fromLatin1(c.width));
        store.Write(SettingsScope::User, QStringLiteral("Windows\\TEmpScr.List.0"), QStringLiteral("Order"),
                    QString::fromLatin1(c.order));
        auto view = PerList({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Dept")}, &store);
        const bool group = c.groupDept;
        view->onCreateFields = [group](TRView& v) {
            for (const char* f : {"ID", "Name", "Dept"}) {
                v.AddColumn(0, QString::fromLatin1(f), QStringLiteral("[%1]").arg(QLatin1String(f)), true, 10);
            }
            if (group) v.SetGrouped(3, true);
        };
        view->Fill();
        QStringList shown;
        // ShownColumns gives column indices in display order. The key column is hidden and
        // therefore missing from the expected captions, although the stored texts must name it.
        for (int col : view->ShownColumns()) shown << view->Active().columns[static_cast<std::size_t>(col)].caption;
        EXPECT_EQ(shown.join(QLatin1Char(';')), QString::fromLatin1(c.shownOrder)) << c.name;
        // Index 2 is Name in each case, because the columns stay in design order and only the
        // display order changes.
        EXPECT_EQ(view->Active().columns[2].width, c.nameWidth) << c.name;
    }
}

// The store is the only link between the two lists, so whatever the second shows beyond its design
// must have been saved by the first.
TEST_F(ListViewTest, ALayoutSavedByOneListIsTheLayoutOfTheNextWithItsViewAndSort) {
    MemorySettings store;
    // Both lists use the same design. A stored layout applies only if it names the same columns,
    // so a different design would make the second list ignore it.
    const auto design = [](TRView& v) {
        v.AddColumn(0, QStringLiteral("ID"), QStringLiteral("[ID]"), true, 10);
        v.AddColumn(0, QStringLiteral("Name"), QStringLiteral("[Name]"), true, 20);
        const int second = v.AddView(QStringLiteral("Short"));
        v.AddColumn(second, QStringLiteral("ID"), QStringLiteral("[ID]"), true, 10);
    };
    {
        auto first = PerList({}, &store);
        first->onCreateFields = design;
        first->Fill();
        // Column 2 is Name and column 1 is ID. The saved order becomes "Key;Name;ID", and the
        // widths are written in that same order: 100, 155, 70.
        first->SetShownOrder({2, 1});
        first->View(0).columns[2].width = 155;
        first->SetSort(2, true);
        first->SaveLayout(store);
    }
    EXPECT_EQ(store.ReadText(SettingsScope::User, QStringLiteral("Windows\\TEmpScr.List.0"), QStringLiteral("Order")),
              QStringLiteral("Key;Name;ID"));
    EXPECT_EQ(store.ReadText(SettingsScope::User, QStringLiteral("Windows\\TEmpScr.List.0"), QStringLiteral("Width")),
              QStringLiteral("100;155;70"));
    // The second view is saved too, in a section of its own, although it was not the active one.
    EXPECT_EQ(store.ReadText(SettingsScope::User, QStringLiteral("Windows\\TEmpScr.List.1"), QStringLiteral("Order")),
              QStringLiteral("Key;ID"));
    auto next = PerList({}, &store);
    next->onCreateFields = design;
    next->Fill();
    // Fill reads the layout before the rows are compared, so order, width and sort are all in
    // force; descending by name puts Cy first.
    EXPECT_EQ(next->ShownColumns(), (std::vector<int>{2, 1}));
    EXPECT_EQ(next->Active().columns[2].width, 155);
    EXPECT_EQ(next->SortColumn(), 2);
    EXPECT_TRUE(next->SortDescending());
    EXPECT_EQ(Column(*next, 2),
              QStringList({QStringLiteral("Cy Cole"), QStringLiteral("Bob Baker"), QStringLiteral("Ann Archer")}));
}

// Changes made through the table reach the filled list through the hooks, and both filters apply
// to them as they do to a Fill. The list reports each change by row number: Dee goes in at 2
// behind Ann and Cy, Ann changes at 0, and Cy leaves from 1, which moves Dee up to 1.
TEST_F(ListViewTest, RowsFollowTheCopyThroughTheWritePathAfterTheListsOwnFilter) {
    auto view = PerList({QStringLiteral("[Name]")});
    // The list has two filters: a formula, which leaves out BOB, and a function on the record,
    // which leaves out names starting with X. A record has to pass both.
    view->tableFilter = QStringLiteral("[ID]<>\"BOB\"");
    view->onRecFilter = [](const Record& r) { return !r.Text(Per::Name).startsWith(QStringLiteral("X")); };
    view->Follow(m_caches->Hooks());
    QStringList told;
    view->listener.inserted = [&](int row) { told << QStringLiteral("inserted %1").arg(row); };
    view->listener.changed = [&](int row) { told << QStringLiteral("changed %1").arg(row); };
    view->listener.removed = [&](int row) { told << QStringLiteral("removed %1").arg(row); };
    view->Fill();
    EXPECT_EQ(Column(*view, 1), QStringList({QStringLiteral("Ann Archer"), QStringLiteral("Cy Cole")}));

    const QString dee = AddEmployee(QStringLiteral("DEE"), QStringLiteral("Dee Dunn"));
    // This record is refused by onRecFilter, so the listener must not hear of it.
    AddEmployee(QStringLiteral("XAV"), QStringLiteral("Xav Hidden"));
    Record r;
    ASSERT_TRUE(m_data->Per().FindImage(Per::ID, Value(QStringLiteral("ANN")), r));
    r.Set(Per::Name, QStringLiteral("Ann Avery"));
    ASSERT_TRUE(m_data->Per().UpdateImage(r));
    // DeleteLogged takes no argument, so the record to delete is chosen by this search.
    ASSERT_TRUE(m_data->Per().FindImage(Per::ID, Value(QStringLiteral("CY")), r));
    m_data->Per().DeleteLogged();
    EXPECT_EQ(Column(*view, 1), QStringList({QStringLiteral("Ann Avery"), QStringLiteral("Dee Dunn")}));
    EXPECT_EQ(told,
              QStringList({QStringLiteral("inserted 2"), QStringLiteral("changed 0"), QStringLiteral("removed 1")}));
    EXPECT_EQ(view->RowOfKey(dee), 1);

    // The list filtered and walked its own way: the shared copy shows every record and stands where it stood.
    int walked = 0;
    // The callback returns true on each call. The four records are ANN, BOB, DEE and XAV, the
    // filtered ones included, CY having been deleted.
    m_caches->PerMem().ForEach(QString(), [&](const Record&) { return ++walked > 0; });
    EXPECT_EQ(walked, 4);
    EXPECT_EQ(m_caches->PerMem().Current(), nullptr);
}

// A screen chooses its own rows (jobs only, the employees a user may see): its copy changes the rows it
// lists and adds none.
TEST_F(ListViewTest, AScreensRowsFollowTheCopyWithoutTakingInNewRecords) {
    // CY is left out, so the later change to CY concerns a record that this list does not show.
    std::vector<Record> rows;
    for (int i = 0; i < m_caches->PerMem().RecordCount(); ++i) {
        if (m_caches->PerMem().At(i).Text(Per::ID) != QStringLiteral("CY")) rows.push_back(m_caches->PerMem().At(i));
    }
    TRView view(m_env, QStringLiteral("TEmpScr"), QStringLiteral("List"));
    // The third argument names the copy whose changes the list follows, while the function alone
    // decides which rows belong to the list.
    view.SetTable(RVTable::Of(
        m_data->Per(), [&rows]() -> const std::vector<Record>& { return rows; }, &m_caches->PerMem()));
    view.AddColumn(0, QStringLiteral("Name"), QStringLiteral("[Name]"), true, 20);
    view.Follow(m_caches->Hooks());
    view.Fill();
    AddEmployee(QStringLiteral("DEE"), QStringLiteral("Dee Dunn"));
    for (const char* id : {"BOB", "CY"}) {
        Record r;
        ASSERT_TRUE(m_data->Per().FindImage(Per::ID, Value(QString::fromLatin1(id)), r));
        r.Set(Per::Name, QStringLiteral("Renamed %1").arg(QLatin1String(id)));
        ASSERT_TRUE(m_data->Per().UpdateImage(r));
    }
    QStringList names;
    for (int r = 0; r < view.RowCount(); ++r) names << view.CellText(r, 1, CellStyle::Plain);
    // Sorting takes the row order out of the comparison; only the set of names counts here.
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("Ann Archer"), QStringLiteral("Renamed BOB")}));
}

// A search timer the test runs out by hand.
struct SteppedTimer final : SearchTimer {
    int starts = 0;
    int delay = -1;
    bool running = false;
    void Start(int milliseconds) override {
        ++starts;
        delay = milliseconds;
        running = true;
    }
    void Stop() override { running = false; }
};

// Each key starts the timer again, so three keys give three starts and a single search when it
// fires. The search ignores case and completes the typed text: "smi" keeps its small s and becomes
// "smith, Zoe". The added part is selected, 7 of 10 characters from position 3, so the next key
// typed replaces it.
TEST_F(ListViewTest, TypingSearchesOnceAfterTheDelayAndShowsTheFoundNameWithTheRestSelected) {
    AddEmployee(QStringLiteral("ZS"), QStringLiteral("Smith, Zoe"));
    AddEmployee(QStringLiteral("AS"), QStringLiteral("smart, Al"));
    SteppedTimer timer;
    TRobSearchEdit search(timer);
    search.SetDataSource(&m_caches->PerMem(), QStringLiteral("Name"));
    for (const char* typed : {"s", "sm", "smi"}) search.KeyReleased(QString::fromLatin1(typed));
    EXPECT_EQ(timer.starts, 3);
    EXPECT_EQ(timer.delay, 500);
    EXPECT_EQ(search.SearchCount(), 0);
    search.TimerFired();
    EXPECT_EQ(search.SearchCount(), 1);
    EXPECT_EQ(search.Text(), QStringLiteral("smith, Zoe"));
    EXPECT_EQ(search.SelectionStart(), 3);
    EXPECT_EQ(search.SelectionLength(), 7);
    ASSERT_NE(search.Position(), nullptr);
    EXPECT_EQ(search.Position()->Text(Per::ID), QStringLiteral("ZS"));
    // Leaving with the same text searches nothing more; a text no name begins with stays where it was.
    search.Leave();
    EXPECT_EQ(search.SearchCount(), 1);
    // This key starts the timer a fourth time, but leaving the field searches at once without
    // waiting for it.
    search.KeyReleased(QStringLiteral("smq"));
    search.Leave();
    EXPECT_EQ(search.SearchCount(), 2);
    EXPECT_EQ(search.Position()->Text(Per::ID), QStringLiteral("ZS"));
    // Without AutoSearch a key starts no timer; a negative delay is none.
    search.autoSearch = false;
    search.KeyReleased(QStringLiteral("b"));
    // The count is still 4, three keys of the first word and "smq", so the last key started
    // nothing.
    EXPECT_EQ(timer.starts, 4);
    search.SetKeyDelay(-5);
    EXPECT_EQ(search.KeyDelay(), 0);
}

// Binding works for a field that links to another table, as Emp in Times does, and returns false
// for a plain one such as Notes. The choices show the ID and Name of the linked records.
TEST_F(ListViewTest, ALookupShowsTheChosenRecordsInfoTextOrBlank) {
    TLookup lookup(m_env.Registry());
    ASSERT_TRUE(lookup.Bind(QStringLiteral("Times"), QStringLiteral("Emp")));
    EXPECT_FALSE(TLookup(m_env.Registry()).Bind(QStringLiteral("Times"), QStringLiteral("Notes")));
    EXPECT_EQ(lookup.ChoiceColumns(), (std::vector<QString>{QStringLiteral("ID"), QStringLiteral("Name")}));
    int changes = 0;
    lookup.onChange = [&] { ++changes; };
    EXPECT_EQ(lookup.LabelText(), QStringLiteral("<blank>"));
    const std::vector<const Record*> choices = lookup.Choices(QStringLiteral("bob"));
    // The assertion guards the calls to front() below, which need at least one choice.
    ASSERT_EQ(choices.size(), 1u);
    lookup.SetValue(lookup.ValueOf(*choices.front()));
    // Setting the value it already has must not call onChange again, so the count stays at 1.
    lookup.SetValue(lookup.ValueOf(*choices.front()));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lookup.Value(), m_bob);
    EXPECT_EQ(lookup.LabelText(), QStringLiteral("BOB - Bob Baker"));
    // No employee has this key, so the label falls back to the blank text as if nothing were
    // chosen.
    lookup.SetValue(QStringLiteral("0001FFFFFFFF"));
    EXPECT_EQ(lookup.LabelText(), QStringLiteral("<blank>"));
    // The filter is consulted each time the choices are asked for; it removes one of the three
    // employees.
    lookup.recordFilter = [](const Record& r) { return r.Text(Per::ID) != QStringLiteral("ANN"); };
    EXPECT_EQ(lookup.Choices().size(), 2u);
}

// A time is read as a fraction of a day, 08:30:15 being 30615 / 86400. Text that is no time gives
// 0 and calls focus once, but a disabled field gives 0 without asking for the focus.
TEST(TimeEdit, ReadsTimesWithSecondsAndGivesTheFocusBackForAnythingElse) {
    struct Case {
        const char* text;
        bool enabled;
        double expected;
        int focused;
    } cases[] = {
        {"08:30:15", true, (8 * 3600 + 30 * 60 + 15) / 86400.0, 0},
        {"8:05", true, (8 * 3600 + 5 * 60) / 86400.0, 0},
        {"lunch", true, 0, 1},
        {"25:00:00", false, 0, 0},
    };
    for (const Case& c : cases) {
        TTimeEdit edit;
        int focused = 0;
        edit.focus = [&] { ++focused; };
        edit.enabled = c.enabled;
        edit.text = QString::fromLatin1(c.text);
        EXPECT_DOUBLE_EQ(edit.Time(), c.expected) << c.text;
        EXPECT_EQ(focused, c.focused) << c.text;
    }
    TTimeEdit edit;
    edit.now = [] { return 0.75; };
    // A negative value stands for the current time, here 0.75 of a day, or 18:00.
    edit.SetTime(-1);
    EXPECT_EQ(edit.text, QStringLiteral("18:00:00"));
    // Only the fraction of the value is shown: the 45000 whole days are dropped, and 0.5 is noon.
    edit.SetTime(45000.5);
    EXPECT_EQ(edit.text, QStringLiteral("12:00:00"));
}

}  // namespace
}  // namespace horvik::test
