#include "core/HorvikError.h"
#include "timeclock/PauseResume.h"
#include "timeclock/PunchFixture.h"

namespace horvik::test {
namespace {

// The writes of one punch commit together or not at all, and a punch that another workstation beat
// to the row writes nothing.
class PunchAtomicityTest : public PunchFixture {
protected:
    void SetUp() override {
        PunchFixture::SetUp();
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann"));
        ASSERT_EQ(ClockInAt(Dec(16, 8, 0), m_ann).result, PunchResult::Stored);
        m_ui.Clear();
    }

    // A write the database refuses, as a full disk or a lost connection would.
    void FailOn(const QString& when) {
        m_db->Db().Execute(QStringLiteral("CREATE TRIGGER fault ") + when +
                           QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    }

    QString m_ann;
};

TEST_F(PunchAtomicityTest, AFailedWriteLeavesNoPartOfThePunch) {
    struct Case {
        const char* label;
        QString trigger;
        PunchAction action;
        bool autoLunch;
    };
    const Case cases[] = {
        {"deleting the row", QStringLiteral("BEFORE DELETE ON \"In\""), PunchAction::ClockOut, false},
        {"the deduction's record", QStringLiteral("BEFORE INSERT ON \"Times\" WHEN NEW.\"Time HT\" = 3"),
         PunchAction::ClockOut, true},
        {"the deduction's cut", QStringLiteral("BEFORE UPDATE ON \"Times\""), PunchAction::ClockOut, true},
        {"the link counters", QStringLiteral("BEFORE UPDATE ON \"ID\""), PunchAction::ClockOut, false},
        {"restarting the row", QStringLiteral("BEFORE UPDATE ON \"In\""), PunchAction::Pause, false},
    };
    const Record before = *RowOf(m_ann);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Config().Set(Loc::UseAutoLunch, c.autoLunch);
        Config().Set(Loc::AutoLunch, 5.0);
        Config().Set(Loc::LunchDed, 30);
        Config().Set(Loc::MaxLunch, 30);
        FailOn(c.trigger);
        if (c.action == PunchAction::Pause) AnswerDialog([](PunchDialogModel&) {});
        EXPECT_THROW((void)PunchAt(Dec(16, 17, 0), m_ann, c.action), HorvikError);
        EXPECT_TRUE(TimeRecords().empty());
        ASSERT_EQ(Rows().size(), 1u);
        EXPECT_EQ(Rows().front(), before);
        m_db->Db().Execute(QStringLiteral("DROP TRIGGER fault"));
    }
    // Once the database takes writes again, the same punch goes through whole.
    Config().Set(Loc::UseAutoLunch, true);
    ASSERT_EQ(PunchAt(Dec(16, 17, 0), m_ann, PunchAction::ClockOut).result, PunchResult::Stored);
    EXPECT_EQ(TimeRecords().size(), 3u);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(PunchAtomicityTest, ARowClosedElsewhereIsNotClosedAgain) {
    const Record stale = *RowOf(m_ann);
    const Record employee = Employee(m_ann);
    ASSERT_EQ(PunchAt(Dec(16, 12, 0), m_ann, PunchAction::ClockOut).result, PunchResult::Stored);
    m_ui.Clear();
    // Another workstation still listed the row and closes it from its copy.
    const PunchOutcome again = CloseSegment(
        Context(), {PunchAction::ClockOut, PauseType::Lunch, nullptr, stale, employee, Dec(16, 12, 1), {}, false, {}});
    EXPECT_EQ(again.result, PunchResult::Refused);
    EXPECT_EQ(Errors(), std::vector<QString>{QString::fromLatin1(kNoClockInRecord)});
    EXPECT_EQ(TimeRecords().size(), 1u);
}

// A row read with a mark is closed without reading it again only while nothing has been committed
// since; a commit of another workstation or of this one makes the closing step look again.
TEST_F(PunchAtomicityTest, AMarkedRowIsReadAgainOnceAnythingWasCommitted) {
    const Record employee = Employee(m_ann);
    const auto closeMarked = [&](const std::function<void()>& between) {
        std::optional<Database::ChangeMark> mark;
        const std::optional<Record> row = Context().StoredRow(m_ann, mark);
        EXPECT_TRUE(row.has_value());
        EXPECT_TRUE(mark.has_value());
        between();
        return CloseSegment(Context(), {PunchAction::ClockOut, PauseType::Lunch, nullptr, *row, employee,
                                        Dec(16, 12, 0), {}, false, mark});
    };
    // Another workstation clocks Ann out after the read.
    const PunchOutcome other = closeMarked([&] {
        auto peer = std::make_unique<Database>(SqliteEngine::OpenFolder(m_dir.Path()), m_clock, nullptr);
        peer->Db().Execute(QStringLiteral("DELETE FROM \"In\""));
    });
    EXPECT_EQ(other.result, PunchResult::Refused);
    EXPECT_TRUE(TimeRecords().empty());

    // This workstation itself moves the row on (a pause for lunch) after the read.
    ASSERT_EQ(ClockInAt(Dec(16, 9, 0), m_ann).result, PunchResult::Stored);
    AnswerDialog([](PunchDialogModel&) {});
    const PunchOutcome own = closeMarked([&] { (void)PunchAt(Dec(16, 10, 0), m_ann, PunchAction::Pause); });
    EXPECT_EQ(own.result, PunchResult::Refused);
    EXPECT_EQ(TimeRecords().size(), 1u);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows().front().Int(In::InHT), static_cast<int>(HoursType::Lunch));

    // Nothing in between: the row closes as it was read.
    m_ui.Clear();
    const PunchOutcome plain = closeMarked([] {});
    EXPECT_EQ(plain.result, PunchResult::Stored);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(PunchAtomicityTest, ARowMovedOnElsewhereIsNotClosedFromTheOldCopy) {
    const Record stale = *RowOf(m_ann);
    const Record employee = Employee(m_ann);
    AnswerDialog([](PunchDialogModel&) {});
    ASSERT_EQ(PunchAt(Dec(16, 12, 0), m_ann, PunchAction::Pause).result, PunchResult::Stored);
    m_ui.Clear();
    const PunchOutcome old = CloseSegment(
        Context(), {PunchAction::ClockOut, PauseType::Lunch, nullptr, stale, employee, Dec(16, 12, 5), {}, false, {}});
    EXPECT_EQ(old.result, PunchResult::Refused);
    EXPECT_EQ(TimeRecords().size(), 1u);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows().front().Int(In::InHT), static_cast<int>(HoursType::Lunch));
    // The automatic break path checks the row the same way.
    Config().Set(Loc::AddBreak, 5);
    const Record lunchRow = *RowOf(m_ann);
    ASSERT_EQ(PunchAt(Dec(16, 12, 30), m_ann, PunchAction::Resume).result, PunchResult::Stored);
    EXPECT_EQ(
        ResumeWithAutomaticBreak(
            Context(), {PunchAction::Resume, PauseType::Lunch, nullptr, lunchRow, employee, Dec(16, 12, 40), {}, false, {}},
            Dec(16, 12, 40), Dec(16, 12, 40))
            .result,
        PunchResult::Refused);
    EXPECT_EQ(TimeRecords().size(), 3u);
}

TEST_F(PunchAtomicityTest, TwoWorkstationsCannotClockTheSameEmployeeInTwice) {
    // A second workstation on the same database file, with its own connection and copy of nothing.
    FixedClock clock = FixedClock::AtLocal(QDateTime(QDate(2026, 12, 16), QTime(8, 1)));
    Database other(SqliteEngine::OpenFolder(m_dir.Path()), clock, nullptr);
    other.Context().workstation = QStringLiteral("WS2");
    DataModule otherData(other);
    otherData.OpenAll();
    CurrentLocation otherLocation(other, LocationFolders{});
    otherLocation.Choose();
    ReadyCounter ready;
    ScriptedInteraction ui(ready);
    PunchContext otherContext(otherData, otherLocation.Configuration(), ui, TablePorts(otherData));

    Record row = otherData.In().NewImage();
    row.Set(In::Emp, m_ann);
    row.Set(In::InDate, Dec(16, 8, 1));
    row.Set(In::RealIn, Dec(16, 8, 1));
    EXPECT_EQ(StoreClockIn(otherContext, row, QString()).result, PunchResult::Refused);
    EXPECT_EQ(Rows().size(), 1u);
}

}  // namespace
}  // namespace horvik::test
