#include "store/Caches.h"
#include "store/MemTable.h"
#include "timeclock/ClockIn.h"
#include "timeclock/PunchFixture.h"

namespace horvik::test {
namespace {

struct Expected {
    HoursType type;
    DateTime in;
    DateTime out;
};

// The time clock as the desktop runs it: lookups in the in-memory copies, each dialog answered with OK.
struct CopyClock {
    CopyClock(DataModule& data, CurrentLocation& location, const Record& configuration, Interaction& ui)
        : caches(data, location), clock(data, configuration, ui, PortsOn(caches)) {}

    static PunchPorts PortsOn(Caches& copies) {
        copies.AttachCopies();
        copies.ReloadCaches();
        PunchPorts ports = CachePorts(copies);
        ports.showDialog = [](PunchDialogModel& d) { return d.TryAccept(); };
        return ports;
    }

    Caches caches;
    PunchContext clock;
};

// A day at the time clock with a new location's settings: the clock-in dialog asks for notes, the
// clock-out dialog for lunch minutes and notes, the pause dialog for its type.
class PunchDayTest : public PunchFixture {
protected:
    void SetUp() override {
        PunchFixture::SetUp();
        Record defaults = m_data->Loc().NewImage();
        m_location->FillNewDefaults(defaults);
        for (int field : {Loc::BoClkInNotes, Loc::BoClkoutNotes, Loc::BoAskLunch, Loc::ShowTimeDlg, Loc::UseAutoLunch,
                          Loc::AutoLunch, Loc::LunchDed, Loc::MaxLunch, Loc::HoursFormat}) {
            Config().Set(field, defaults.Get(field));
        }
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann"));
    }

    // F5, F3 (lunch), F4, F8, each dialog answered with OK as it stands.
    void TypicalDay() {
        for (int i = 0; i < 3; ++i) AnswerDialog([](PunchDialogModel&) {});
        ASSERT_EQ(ClockInAt(Dec(16, 8, 0), m_ann).result, PunchResult::Stored);
        ASSERT_EQ(PunchAt(Dec(16, 12, 0), m_ann, PunchAction::Pause).result, PunchResult::Stored);
        ASSERT_EQ(RowOf(m_ann)->Int(In::InHT), static_cast<int>(HoursType::Lunch));
        ASSERT_EQ(PunchAt(Dec(16, 12, 30), m_ann, PunchAction::Resume).result, PunchResult::Stored);
        ASSERT_EQ(RowOf(m_ann)->Int(In::InHT), static_cast<int>(HoursType::Regular));
        ASSERT_EQ(PunchAt(Dec(16, 17, 0), m_ann, PunchAction::ClockOut).result, PunchResult::Stored);
    }

    void ExpectRecords(const std::vector<Expected>& expected) {
        const std::vector<Record> records = TimeRecords(m_ann);
        ASSERT_EQ(records.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(records[i].Int(Times::TimeHT), static_cast<int>(expected[i].type));
            EXPECT_EQ(records[i].Date(Times::InDate), expected[i].in);
            EXPECT_EQ(records[i].Date(Times::OutDate), expected[i].out);
        }
    }

    QString m_ann;
};

TEST_F(PunchDayTest, ClockInLunchResumeClockOutGiveRegularLunchRegular) {
    TypicalDay();
    EXPECT_EQ(m_ui.DialogsShown(), (std::vector<QString>{QStringLiteral("Clock In"), QStringLiteral("Pause Time"),
                                                         QStringLiteral("Clock Out")}));
    ExpectRecords({{HoursType::Regular, Dec(16, 8, 0), Dec(16, 12, 0)},
                   {HoursType::Lunch, Dec(16, 12, 0), Dec(16, 12, 30)},
                   {HoursType::Regular, Dec(16, 12, 30), Dec(16, 17, 0)}});
    EXPECT_TRUE(Rows().empty());
    std::vector<QString> statuses;
    for (const MessageRequest& m : m_ui.Messages()) statuses.push_back(m.text);
    EXPECT_EQ(
        statuses,
        (std::vector<QString>{
            QStringLiteral("ANN - Ann CLOCKED IN at 08:00:00"),
            QStringLiteral("ANN - Ann\rClocked in : 16/12/2026 08:00:00\rTIME PAUSED at: 16/12/2026 12:00:00"),
            QStringLiteral("ANN - Ann\rTime paused at: 16/12/2026 12:00:00\rTIME RESUMED at: 16/12/2026 12:30:00"),
            QStringLiteral(
                "ANN - Ann\rClocked in : 16/12/2026 12:30:00\rCLOCKED OUT AT: 16/12/2026 17:00:00\r4.50 total hours."),
        }));
}

TEST_F(PunchDayTest, AutomaticLunchTopsUpTheLunchTaken) {
    Config().Set(Loc::UseAutoLunch, true);  // every 6 hours 45 minutes, at most 45 a day
    TypicalDay();
    // 8.5 regular hours: 45 minutes due, 30 taken, 15 cut from the middle of the afternoon.
    ExpectRecords({{HoursType::Regular, Dec(16, 8, 0), Dec(16, 12, 0)},
                   {HoursType::Lunch, Dec(16, 12, 0), Dec(16, 12, 30)},
                   {HoursType::Regular, Dec(16, 12, 30), Dec(16, 14, 37, 30)},
                   {HoursType::Lunch, Dec(16, 14, 37, 30), Dec(16, 14, 52, 30)},
                   {HoursType::Regular, Dec(16, 14, 52, 30), Dec(16, 17, 0)}});
    EXPECT_TRUE(m_ui.Messages().back().text.endsWith(QStringLiteral("\r\rNote: 15 lunch minutes deducted.\r\n")));
}

TEST_F(PunchDayTest, ANightShiftStaysOneRecordOverMidnight) {
    AnswerDialog([](PunchDialogModel&) {});
    AnswerDialog([](PunchDialogModel&) {});
    ASSERT_EQ(ClockInAt(Dec(16, 22, 0), m_ann).result, PunchResult::Stored);
    ASSERT_EQ(PunchAt(Dec(17, 6, 0), m_ann, PunchAction::ClockOut).result, PunchResult::Stored);
    ExpectRecords({{HoursType::Regular, Dec(16, 22, 0), Dec(17, 6, 0)}});
    EXPECT_DOUBLE_EQ(schema::TimesSeconds(TimeRecords(m_ann)[0], m_data->HoursDisplaySettings()), 8 * 3600.0);
    EXPECT_TRUE(m_ui.Messages().back().text.endsWith(QStringLiteral("\r8.00 total hours.")));
}

TEST_F(PunchDayTest, TheTimeClocksCopiesFollowEveryPunch) {
    CopyClock station(*m_data, *m_location, Config(), m_ui);
    Caches& caches = station.caches;
    PunchContext& clock = station.clock;
    const Record ann = *clock.Employee(m_ann);

    At(Dec(16, 8, 0));
    ASSERT_EQ(ClockIn(clock, m_ann).result, PunchResult::Stored);
    ASSERT_EQ(caches.InMem().RecordCount(), 1);
    EXPECT_TRUE(OffersEmployee(clock, IdentifyPurpose::PauseTime, ann));
    EXPECT_FALSE(OffersEmployee(clock, IdentifyPurpose::ClockIn, ann));

    At(Dec(16, 12, 0));
    ASSERT_EQ(RunPunchDialog(clock, m_ann, PunchAction::Pause).result, PunchResult::Stored);
    ASSERT_TRUE(clock.ListedRow(m_ann));
    EXPECT_EQ(clock.ListedRow(m_ann)->Int(In::InHT), static_cast<int>(HoursType::Lunch));
    EXPECT_TRUE(OffersEmployee(clock, IdentifyPurpose::ResumeTime, ann));

    At(Dec(16, 12, 30));
    ASSERT_EQ(RunPunchDialog(clock, m_ann, PunchAction::Resume).result, PunchResult::Stored);
    At(Dec(16, 17, 0));
    ASSERT_EQ(RunPunchDialog(clock, m_ann, PunchAction::ClockOut).result, PunchResult::Stored);
    EXPECT_EQ(caches.InMem().RecordCount(), 0);
    EXPECT_TRUE(OffersEmployee(clock, IdentifyPurpose::ClockIn, ann));
    EXPECT_EQ(TimeRecords(m_ann).size(), 3u);
}

// The punch dialog works on the row the workstation lists; the table decides under the closing lock.
// A row the list has not seen yet is read from the table, and a listed row that moved on elsewhere is
// refused with nothing written, until the list catches up.
TEST_F(PunchDayTest, APunchWorksOnTheListedRowAndTheTableDecides) {
    CopyClock station(*m_data, *m_location, Config(), m_ui);
    Caches& caches = station.caches;
    PunchContext& clock = station.clock;
    // Another workstation writes through its own connection; this one's copy hears of it only when
    // refreshed.
    Database other(SqliteEngine::OpenFolder(m_dir.Path()), m_clock, nullptr);
    DataModule otherData(other);
    otherData.OpenAll();
    const std::size_t before = TimeRecords(m_ann).size();
    const auto clockInElsewhere = [&](DateTime at) {
        Record row = otherData.In().NewImage();
        row.Set(In::Emp, m_ann);
        row.Set(In::InDate, at);
        row.Set(In::RealIn, at);
        otherData.In().InsertImage(row, {}, false);
    };

    clockInElsewhere(Dec(18, 8, 0));
    EXPECT_FALSE(clock.ListedRow(m_ann).has_value());
    At(Dec(18, 9, 0));
    ASSERT_EQ(RunPunchDialog(clock, m_ann, PunchAction::ClockOut).result, PunchResult::Stored);
    EXPECT_EQ(TimeRecords(m_ann).size(), before + 1);

    clockInElsewhere(Dec(18, 10, 0));
    caches.RefreshCaches();
    ASSERT_TRUE(clock.ListedRow(m_ann).has_value());
    // Elsewhere he clocks out and in again; this workstation still lists the 10:00 row.
    otherData.Db().Db().Execute(QStringLiteral("DELETE FROM \"In\""));
    clockInElsewhere(Dec(18, 10, 30));
    m_ui.Clear();
    At(Dec(18, 11, 0));
    EXPECT_EQ(RunPunchDialog(clock, m_ann, PunchAction::ClockOut).result, PunchResult::Refused);
    EXPECT_EQ(Errors(), std::vector<QString>{QString::fromLatin1(kNoClockInRecord)});
    EXPECT_EQ(TimeRecords(m_ann).size(), before + 1);
    ASSERT_EQ(Rows().size(), 1u);

    caches.RefreshCaches();
    ASSERT_EQ(RunPunchDialog(clock, m_ann, PunchAction::ClockOut).result, PunchResult::Stored);
    const std::vector<Record> records = TimeRecords(m_ann);
    ASSERT_EQ(records.size(), before + 2);
    EXPECT_EQ(records.back().Date(Times::InDate), Dec(18, 10, 30));
    EXPECT_TRUE(Rows().empty());
}

}  // namespace
}  // namespace horvik::test
