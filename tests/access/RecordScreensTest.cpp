/*
 * Drives the employee, security profile and other record screens through their usual course: open
 * for browsing, start an edit or an add, set controls by name, then post or delete. Results are
 * read from the controls, the stored records and the messages collected by m_interaction. Rights
 * come from m_rights.granted, which each test fills before it builds a screen. AccessFixture
 * supplies the tables, the location and the built-in profiles.
 */
#include "access/screens/EmpScr.h"
#include "access/screens/RecordScreens.h"
#include "access/screens/SecScr.h"
#include "store/MemTable.h"
#include "store/schema/LocTable.h"
#include "store/schema/TimesTables.h"

#include "AccessFixture.h"

namespace horvik::test {
namespace {

// Rights granted by name; the checks pass exactly these.
class NamedRights final : public ScreenRights {
public:
    // Gives the same answer as HasRight and shows no message, so the texts in Shown() come from
    // the screens themselves.
    bool CheckRight(const QString& name) override { return HasRight(name); }
    // Whole names are compared, ignoring case: FVPER finds FVPer, but a longer name is not
    // answered by a shorter one as it is when a profile is asked.
    bool HasRight(const QString& name) const override { return granted.contains(name, Qt::CaseInsensitive); }
    QStringList granted;
};

class RecordScreensTest : public AccessFixture {
protected:
    // The table flags as a log-in with every table right sets them; the named rights decide the rest.
    void SetUp() override {
        AccessFixture::SetUp();
        for (const auto& table : m_db->Tables()) table->rights = TableRights{};
    }
    ScreenContext Context() { return {m_interaction, m_rights, LogDisplay(m_data->Per(), m_data->Loc())}; }
    // Returns a screen that is already browsing, the state from which the tests call Add or
    // StartEdit.
    std::unique_ptr<TEmpScr> Employees() {
        auto s = std::make_unique<TEmpScr>(*m_data, Context(), *m_location);
        s->OpenBrowsing();
        return s;
    }
    // Holds the texts gathered since the last m_interaction.Clear(), which is why loops that
    // compare messages clear before each case.
    std::vector<QString> Shown() const {
        std::vector<QString> texts;
        for (const MessageRequest& m : m_interaction.Messages()) texts.push_back(m.text);
        return texts;
    }
    NamedRights m_rights;
};

TEST_F(RecordScreensTest, ANewEmployeeStartsWithTheScreensDefaults) {
    m_rights.granted = {QStringLiteral("FAPer")};
    auto s = Employees();
    ASSERT_TRUE(s->Add());
    // Nothing but the ID is typed, so what is read back below was filled in for the user: active,
    // the DEFAULT profile, this location, and the times 9:00 and 18:00.
    ASSERT_TRUE(s->SetControlValue(QStringLiteral("dID"), Value(QStringLiteral("ANN"))));
    ASSERT_TRUE(s->PostEdit());
    const Record ann = *m_data->Per().First(Query().Equals(Per::ID, Value(QStringLiteral("ANN"))));
    EXPECT_TRUE(ann.Bool(Per::Active));
    EXPECT_EQ(ann.Text(Per::Sec), ProfileLink(QStringLiteral("DEFAULT")));
    EXPECT_EQ(ann.Int(Per::HomeLocation), m_location->Number());
    EXPECT_EQ(ann.Date(Per::ClockInBy).Time(), QTime(9, 0));
    EXPECT_EQ(ann.Date(Per::ClockOutBy).Time(), QTime(18, 0));
}

TEST_F(RecordScreensTest, EmployeeFieldsFollowTheirRights) {
    // Both employees are added the same way apart from the ID, so the locked dActive box must
    // follow from the ID, here written in mixed case.
    const QString admin = AddEmployee(QStringLiteral("Admin"));
    const QString ann = AddEmployee(QStringLiteral("ANN"));
    struct Case {
        const char* name;
        QStringList rights;
        QString key;  // empty: a new record
        QString control;
        bool editable;
    };
    const QStringList edit{QStringLiteral("FEPer"), QStringLiteral("FAPer")};
    const Case cases[] = {
        {"the administrator stays active", edit, admin, QStringLiteral("dActive"), false},
        {"others may be made inactive", edit, ann, QStringLiteral("dActive"), true},
        {"the profile needs Employee Edit Security", edit, ann, QStringLiteral("dSec"), false},
        {"with it the profile can change", edit + QStringList{QStringLiteral("EmployeeEditSecurity")}, ann,
         QStringLiteral("dSec"), true},
        {"another's password needs Employee Edit Password", edit, ann, QStringLiteral("dPassword"), false},
        {"with it the password can change", edit + QStringList{QStringLiteral("EmployeeEditPassword")}, ann,
         QStringLiteral("dPassword"), true},
        {"a new employee's password can be typed", edit, QString(), QStringLiteral("dPassword"), true},
        {"balances are shown only", edit, ann, QStringLiteral("dVacTaken"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_rights.granted = c.rights;
        // A fresh screen is built after the rights are granted, so no edit state carries over from
        // the case before.
        auto s = Employees();
        s->StartEdit(c.key);
        ASSERT_NE(s->ControlNamed(c.control), nullptr);
        EXPECT_EQ(s->ControlNamed(c.control)->IsEditable(), c.editable);
    }
}

TEST_F(RecordScreensTest, AnOverrideBoxEnablesItsGroupAndClearedTakesTheLocationsValues) {
    m_rights.granted = {QStringLiteral("FEPer"), QStringLiteral("FAPer")};
    // Set before StartEdit, since the new record takes its values from the location's
    // configuration. 30 and true differ from the 45 and false typed later, which makes the
    // restoring visible.
    m_location->Configuration().Set(Loc::LunchDed, Value(30));
    m_location->Configuration().Set(Loc::UseAutoLunch, Value(true));
    auto s = Employees();
    s->StartEdit(QString());
    // A new employee starts with the location's values in every group.
    EXPECT_EQ(s->Image().Int(Per::LunchDed), 30);
    EXPECT_FALSE(s->ControlNamed(QStringLiteral("dLunchDed"))->IsEditable());
    ASSERT_TRUE(s->SetControlValue(QStringLiteral("dORAutoLunch"), Value(true)));
    EXPECT_TRUE(s->ControlNamed(QStringLiteral("dLunchDed"))->IsEditable());
    ASSERT_TRUE(s->SetControlValue(QStringLiteral("dLunchDed"), Value(45)));
    ASSERT_TRUE(s->SetControlValue(QStringLiteral("dUseAutoLunch"), Value(false)));
    // Another group stays as it was.
    EXPECT_FALSE(s->ControlNamed(QStringLiteral("dBreakDed"))->IsEditable());
    // Clearing the box does three things: 45 goes back to 30, dUseAutoLunch goes back to true, and
    // the group is locked again.
    ASSERT_TRUE(s->SetControlValue(QStringLiteral("dORAutoLunch"), Value(false)));
    EXPECT_EQ(s->ControlNamed(QStringLiteral("dLunchDed"))->value.ToInteger(), 30);
    EXPECT_TRUE(s->ControlNamed(QStringLiteral("dUseAutoLunch"))->value.ToBool());
    EXPECT_FALSE(s->ControlNamed(QStringLiteral("dLunchDed"))->IsEditable());
}

TEST_F(RecordScreensTest, ThePasswordBoxNeverShowsTheStoredPassword) {
    m_rights.granted = {QStringLiteral("FEPer"), QStringLiteral("EmployeeEditPassword")};
    const QString ann = AddEmployee(QStringLiteral("ANN"), HashPassword(QStringLiteral("old")));
    const QString stored = StoredPassword(ann);
    auto s = Employees();
    s->StartEdit(ann);
    // The control holds eight stars in place of the hash. They must not be taken for a new
    // password when the record is posted, so the edit below changes just the name and the stored
    // text is compared before and after.
    EXPECT_EQ(s->ControlNamed(QStringLiteral("dPassword"))->value.ToString(), QStringLiteral("********"));
    // Saved untouched, the stored hash stays as it is.
    ASSERT_TRUE(s->SetControlValue(QStringLiteral("dName"), Value(QStringLiteral("Ann"))));
    ASSERT_TRUE(s->PostEdit());
    EXPECT_EQ(StoredPassword(ann), stored);
    s->StartEdit(ann);
    // A value set in this control makes the post store a new hash. It is checked through
    // PasswordMatches with the fixture's scramble key, because the typed word does not appear in
    // the stored text.
    ASSERT_TRUE(s->SetControlValue(QStringLiteral("dPassword"), Value(QStringLiteral("secret"))));
    ASSERT_TRUE(s->PostEdit());
    EXPECT_TRUE(PasswordMatches(StoredPassword(ann), QStringLiteral("secret"), m_passwords.scrambleKey));
    EXPECT_FALSE(StoredPassword(ann).contains(QStringLiteral("secret")));
}

TEST_F(RecordScreensTest, AnEmployeeWithTimeRecordsOrClockedInIsNotDeleted) {
    m_rights.granted = {QStringLiteral("FDPer")};
    const QString old = AddEmployee(QStringLiteral("OLD"));
    const QString in = AddEmployee(QStringLiteral("IN"));
    const QString free = AddEmployee(QStringLiteral("FREE"));
    // Each refusal has its own source: a row in Times for one employee and a row in In for
    // another. FREE has neither and can go.
    Record t = m_data->Times().NewImage();
    t.Set(Times::Emp, Value(old));
    t.Set(Times::InDate, Value(DateTime::FromParts(2019, 3, 4, 8, 0)));
    m_data->Times().InsertImage(t);
    Record row = m_data->In().NewImage();
    row.Set(In::Emp, Value(in));
    m_data->In().InsertImage(row);
    struct Case {
        QString link;
        QString message;  // empty: deleted
    };
    const Case cases[] = {
        {old, QStringLiteral("Can't delete.  Employee has time records.  Make inactive instead.")},
        {in, QStringLiteral("Can't delete.  Employee is clocked in.")},
        {free, QString()},
    };
    for (const Case& c : cases) {
        m_interaction.Clear();
        auto s = Employees();
        s->StartEdit(c.link);
        // The yes is queued for a question Delete may ask, so a false result comes from the rule
        // and not from a declined question.
        m_interaction.QueueAnswer(true);
        EXPECT_EQ(s->Delete(), c.message.isEmpty());
        EXPECT_EQ(Shown(), c.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.message});
        EXPECT_EQ(m_data->Per().First(Query().Equals(Per::Link, Value(c.link))).has_value(), !c.message.isEmpty());
    }
}

TEST_F(RecordScreensTest, SecurityProfilesKeepTheirRules) {
    m_rights.granted = {QStringLiteral("FESP"), QStringLiteral("FDSP")};
    TSecScr screen(*m_data, Context());
    screen.OpenBrowsing();
    const std::vector<TSecScr::RightRow> rows = screen.RightRows();
    const auto has = [&](const QString& group, const QString& text) {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const TSecScr::RightRow& r) { return r.group == group && r.text == text; });
    };
    EXPECT_TRUE(has(QStringLiteral("File Access"), QStringLiteral("Employee File")));
    EXPECT_TRUE(has(QStringLiteral("File Access"), QStringLiteral("Employee File Change Records")));
    EXPECT_TRUE(has(QStringLiteral("File Access"), QStringLiteral("System Log File View Records")));
    // The log can be viewed but has no add right, so this row is missing, in line with FALog being
    // no right in a profile.
    EXPECT_FALSE(has(QStringLiteral("File Access"), QStringLiteral("System Log File Add Records")));
    EXPECT_TRUE(has(QStringLiteral("Other Options"), QStringLiteral("Employee Edit Password")));
    // A single & marks the shortcut letter and is dropped; && stands for one & that is shown.
    EXPECT_EQ(CaptionWithoutMarks(QStringLiteral("Security Pr&ofiles && Rights")),
              QStringLiteral("Security Profiles & Rights"));

    // Saving LOGGEDOUT takes what nobody may have.
    screen.StartEdit(ProfileLink(QStringLiteral("LOGGEDOUT")));
    // The screen accepts the tick, and the save rules take it back at PostEdit. The description
    // changed in the same edit is kept, which shows that the save went through and was not refused
    // as a whole.
    ASSERT_TRUE(screen.SetControlValue(QStringLiteral("dFVMail"), Value(true)));
    ASSERT_TRUE(screen.SetControlValue(QStringLiteral("dDescription"), Value(QStringLiteral("Nobody"))));
    ASSERT_TRUE(screen.PostEdit());
    EXPECT_FALSE(Profile(QStringLiteral("LOGGEDOUT")).ByName(QStringLiteral("FVMail")).ToBool());
    EXPECT_EQ(Profile(QStringLiteral("LOGGEDOUT")).Text(SP::Description), QStringLiteral("Nobody"));

    const QString clerk = AddProfile(QStringLiteral("CLERK"), {});
    AddEmployee(QStringLiteral("ANN"), QString(), QStringLiteral("CLERK"));
    struct Case {
        QString link;
        QString message;
    };
    const Case cases[] = {
        {ProfileLink(QStringLiteral("DEFAULT")), QStringLiteral("You can't delete the DEFAULT security profile.")},
        {clerk, QStringLiteral("Unable to delete.  Security profile in use by employee ANN - Name of ANN")},
    };
    for (const Case& c : cases) {
        m_interaction.Clear();
        screen.StartEdit(c.link);
        m_interaction.QueueAnswer(true);
        EXPECT_FALSE(screen.Delete());
        EXPECT_EQ(Shown(), std::vector<QString>{c.message});
        // One screen serves both cases, so the edit on the refused profile is closed before the
        // next StartEdit.
        screen.EndEdit();
    }
}

TEST_F(RecordScreensTest, EachCommandOpensItsScreen) {
    m_rights.granted = {QStringLiteral("FELoc")};
    struct Case {
        const char* command;
        QString caption;
        bool editing;
    };
    // The prefix alone does not settle the mode: feAcct opens the Phases screen for browsing,
    // while feLoc starts in editing. fvLoc opens the same caption without an edit although FELoc
    // is granted.
    const Case cases[] = {
        {"fvPER", QStringLiteral("Employees"), false},      {"fvAcct", QStringLiteral("Jobs"), false},
        {"feAcct", QStringLiteral("Phases"), false},        {"fvSP", QStringLiteral("Security Profiles"), false},
        {"fvDept", QStringLiteral("Departments"), false},   {"fvLoc", QStringLiteral("Location Config"), false},
        {"feLoc", QStringLiteral("Location Config"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        auto s = OpenCommandScreen(QString::fromLatin1(c.command), {*m_data, *m_location, {}}, Context());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->ScreenCaption(), c.caption);
        EXPECT_EQ(s->IsEditing(), c.editing);
    }
    // A command that has no screen to open here gives null, which callers have to check before
    // using the result.
    EXPECT_EQ(OpenCommandScreen(QStringLiteral("fvTimes"), {*m_data, *m_location, {}}, Context()), nullptr);
}

}  // namespace
}  // namespace horvik::test
