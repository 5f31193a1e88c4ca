/*
 * Checks the refusals given when a security profile is deleted, the values forced on one when it
 * is saved, and the numbers handed out to user reports. The profile tests work on record images
 * and compare messages or fields afterwards. The numbering tests insert reports, log an employee
 * in and call NumberUserReports, which updates the reports, the stored profile and the rights of
 * the logged-in user. The log-in comes first because the new rights go to that user's profile.
 */
#include "access/AccessFixture.h"
#include "access/ProfileRules.h"
#include "access/Rights.h"

namespace horvik::test {
namespace {

using ProfileRulesTest = AccessFixture;

TEST_F(ProfileRulesTest, BuiltInAndUsedProfilesCannotBeDeleted) {
    const QString clerks = AddProfile(QStringLiteral("CLERKS"), {});
    AddEmployee(QStringLiteral("SMITH"), QString(), QStringLiteral("CLERKS"));
    struct Case {
        const char* id;
        const char* refusal;  // nullptr: may be deleted
    };
    // The ID is looked for as a substring, ignoring case, of a comma-separated list in which ADMIN
    // stands directly before DEFAULT: N,DEF spans the comma and is refused, while ADMINS is not
    // found and passes. The message quotes the ID as given, so admin stays in small letters.
    const Case cases[] = {
        {"ADMIN", "You can't delete the ADMIN security profile."},
        {"admin", "You can't delete the admin security profile."},
        {"Default", "You can't delete the Default security profile."},
        {"LOGGEDOUT", "You can't delete the LOGGEDOUT security profile."},
        // Any part of the list counts, as it always did.
        {"OUT", "You can't delete the OUT security profile."},
        {"N,DEF", "You can't delete the N,DEF security profile."},
        {"MANAGER", nullptr},
        {"ADMINS", nullptr},
        {"TEMP", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        Record profile = m_data->Sp().NewImage();
        profile.Set(SP::ID, Value(QString::fromLatin1(c.id)));
        std::optional<QString> refusal = ProfileDeleteRefusal(*m_data, profile);
        if (c.refusal == nullptr) {
            EXPECT_FALSE(refusal.has_value()) << c.id;
        } else {
            EXPECT_EQ(refusal.value_or(QString()), QString::fromLatin1(c.refusal)) << c.id;
        }
    }
    Record used = Profile(QStringLiteral("CLERKS"));
    ASSERT_EQ(used.Text(SP::Link), clerks);
    EXPECT_EQ(ProfileDeleteRefusal(*m_data, used).value_or(QString()),
              QStringLiteral("Unable to delete.  Security profile in use by employee SMITH - Name of SMITH"));
}

TEST_F(ProfileRulesTest, SavingLoggedOutForcesWhatNobodyMayDo) {
    const std::pair<const char*, bool> forced[] = {{"FVMail", false},
                                                   {"CMCHANGEPASSWORD", false},
                                                   {"ASKPASSWORDFOREMPLREPORTS", true},
                                                   {"RPT000000000009", false}};
    for (const char* id : {"LOGGEDOUT", "loggedout", "OTHER"}) {
        // ADMIN, with the password question switched off below, starts with each listed right at
        // the opposite of its forced value, so a rule that did nothing would show up. OTHER must
        // keep those starting values.
        Record profile = Profile(QStringLiteral("ADMIN"));
        profile.Set(SP::ID, Value(QString::fromLatin1(id)));
        profile.Set(QStringLiteral("ASKPASSWORDFOREMPLREPORTS"), Value(false));
        const Record before = profile;
        ApplyProfileSaveRules(profile);
        const bool rules = QLatin1String(id).compare(QLatin1String("LOGGEDOUT"), Qt::CaseInsensitive) == 0;
        for (const auto& [name, value] : forced) {
            const bool expected = rules ? value : before.ByName(QString::fromLatin1(name)).ToBool();
            EXPECT_EQ(profile.ByName(QString::fromLatin1(name)).ToBool(), expected) << id << " " << name;
        }
        EXPECT_TRUE(profile.ByName(QStringLiteral("FVTimes")).ToBool()) << id;
    }
}

class NumberUserReportsTest : public AccessFixture {
protected:
    QString AddReport(int spid) {
        Record r = m_data->User().NewImage();
        r.Set(User::SPID, Value(spid));
        r.Set(User::Description, Value(QStringLiteral("Report %1").arg(m_data->User().RecordCount() + 1)));
        m_data->User().InsertImage(r);
        return r.Text(User::Link);
    }
    std::vector<std::int64_t> Numbers() {
        std::vector<std::int64_t> out;
        // Ordering by link gives the reports in the order they were added, so a position in the
        // result stands for one AddReport call.
        for (const Record& r : m_data->User().Select(Query().OrderBy(User::Link))) out.push_back(r.Int(User::SPID));
        return out;
    }
};

TEST_F(NumberUserReportsTest, ReportsWithoutANumberOrWithATakenOneGetTheLowestFree) {
    const QString custom = AddProfile(QStringLiteral("WRITER"), {});
    (void)custom;
    m_user->LogIn(AddEmployee(QStringLiteral("WENDY"), QString(), QStringLiteral("WRITER")));
    for (int spid : {0, 3, 3, 0, 1}) AddReport(spid);
    const std::size_t before = LogEntries().size();

    // 1 and 3 are taken, so the first report gets 2; the second 3 is a duplicate and gets 4, and
    // the other 0 gets 5. The 1 comes last, so the numbers in use must be gathered before the
    // first is handed out.
    EXPECT_EQ(NumberUserReports(*m_data, *m_user), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(Numbers(), (std::vector<std::int64_t>{2, 3, 4, 5, 1}));
    const Record writer = Profile(QStringLiteral("WRITER"));
    for (int n = 1; n <= 6; ++n) {
        // Rights are added for newly given numbers, not for 1 and 3, which their reports already
        // had.
        const bool granted = n == 2 || n == 4 || n == 5;
        const QString right = QStringLiteral("USERREPORT%1").arg(n);
        EXPECT_EQ(writer.ByName(right).ToBool(), granted) << n;
        EXPECT_EQ(m_user->IsGranted(right), granted) << n;
    }
    // Three reports and the profile, each a logged change.
    EXPECT_EQ(LogEntries().size(), before + 4);
    EXPECT_TRUE(NumberUserReports(*m_data, *m_user).empty());
}

TEST_F(NumberUserReportsTest, NoMoreThanFiftyReportsAreNumbered) {
    for (int n = 1; n <= 50; ++n) AddReport(n);
    AddReport(0);
    AddReport(7);
    m_user->LogIn(AddEmployee(QStringLiteral("WENDY")));
    // All of 1 to 50 are in use, so the report without a number keeps 0 and the second 7 stays a
    // duplicate.
    EXPECT_TRUE(NumberUserReports(*m_data, *m_user).empty());
    const std::vector<std::int64_t> numbers = Numbers();
    EXPECT_EQ(numbers[50], 0);
    EXPECT_EQ(numbers[51], 7);
}

}  // namespace
}  // namespace horvik::test
