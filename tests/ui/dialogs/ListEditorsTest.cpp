/*
 * Checks three input widgets: a line edit that searches a table as one types, a combo box that
 * looks records up through a registered relation, and a time box. The first two read the small
 * table SetUp fills; the time box needs none.
 */
#include "reports/formula/Registry.h"
#include "store/MemTable.h"
#include "ui/screens/ListEditors.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace horvik::ui {
namespace {

// Four employees in a work table of their own, keyed by link.
class ListEditors : public ::testing::Test {
protected:
    void SetUp() override {
        TableDef def(QStringLiteral("Per"));
        def.DefineText(QStringLiteral("Link"), 12);
        def.DefineText(QStringLiteral("ID"), 10);
        def.DefineText(QStringLiteral("Name"), 40);
        m_per.Define(def, QStringLiteral("Link"));
        int n = 0;
        for (const char* name : {"Archer, Ann", "smart, Al", "Smith, Zoe", "Baker, Bob"}) {
            Record r = m_per.NewImage();
            // Eleven zeros and one digit fill the 12 characters of Link, which holds for up to
            // nine records.
            r.Set(0, QStringLiteral("00000000000%1").arg(++n));
            // The ID is the first three letters in capitals, so "Baker, Bob" gets "BAK".
            r.Set(1, QString::fromLatin1(name).left(3).toUpper());
            r.Set(2, QString::fromLatin1(name));
            m_per.Append(r);
        }
    }
    MemTable m_per{QStringLiteral("PerMem")};
};

TEST_F(ListEditors, TypingSmiSearchesOnceAfterTheDelayAndSelectsTheRest) {
    SearchLineEdit edit;
    edit.Search().SetDataSource(&m_per, QStringLiteral("Name"));
    edit.show();
    edit.setFocus();
    QTest::keyClicks(&edit, QStringLiteral("smi"));
    EXPECT_EQ(edit.Search().SearchCount(), 0);
    // Longer than the search delay, so three quick keys end in one search.
    QTest::qWait(700);
    EXPECT_EQ(edit.Search().SearchCount(), 1);
    // The typed "smi" keeps its case and the found record supplies the rest, selected from
    // position 3. "smart, Al" shares just "sm".
    EXPECT_EQ(edit.text(), QStringLiteral("smith, Zoe"));
    EXPECT_EQ(edit.selectionStart(), 3);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("th, Zoe"));
}

TEST_F(ListEditors, ALookupOffersTheLinkedRecordsAndLabelsTheChosenOne) {
    FormulaRegistry registry;
    registry.RegisterRelation(QStringLiteral("Times"), &m_per, QStringLiteral("Per"), QStringLiteral("Emp"));
    QLabel label;
    LookupCombo combo(registry, &label);
    EXPECT_EQ(label.text(), QStringLiteral("<blank>"));
    ASSERT_TRUE(combo.Bind(QStringLiteral("Times"), QStringLiteral("Emp")));
    ASSERT_EQ(combo.count(), 5);  // none, and the four
    combo.setCurrentIndex(4);
    // setCurrentIndex does not emit activated, which Qt keeps for a person's choice, so the test
    // emits it.
    Q_EMIT combo.activated(4);
    EXPECT_EQ(combo.Lookup().Value(), QStringLiteral("000000000004"));
    EXPECT_EQ(label.text(), QStringLiteral("BAK"));
    Q_EMIT combo.activated(0);
    EXPECT_EQ(label.text(), QStringLiteral("<blank>"));
}

TEST(TimeEditBoxTest, ShowsSecondsAndTheCurrentTimeForANegativeValue) {
    TimeEditBox box;
    // Times are fractions of a day: 0.5 is noon and 30.0 / 86400 is thirty seconds.
    box.SetTime(0.5 + 30.0 / 86400);
    EXPECT_EQ(box.text(), QStringLiteral("12:00:30"));
    EXPECT_DOUBLE_EQ(box.Time(), 0.5 + 30.0 / 86400);
    box.SetTime(-1);
    EXPECT_LE(std::abs(box.time().secsTo(QTime::currentTime())), 2);
}

}  // namespace
}  // namespace horvik::ui
