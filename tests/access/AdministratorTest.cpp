/*
 * Tests how the program makes sure of an active administrator, picks who is logged in at start-up,
 * and refuses writes that would leave no administrator. Each test starts from the fixture's new
 * database, which holds the built-in profiles but no employees, so the tests add the rows they
 * need. The result of EnsureAdministrator is passed on to ChooseStartupLogin, while the removal
 * test writes straight to the employee and profile tables and expects a HorvikError. Later steps
 * of a test build on the rows that earlier steps left, so their order matters.
 */
#include "access/AccessFixture.h"
#include "access/Administrator.h"
#include "core/HorvikError.h"
#include "core/LogCodes.h"
#include "store/schema/AdminTables.h"

#include <functional>

namespace horvik::test {
namespace {

using AdministratorTest = AccessFixture;

// Reads the row from the table again, so a test sees what was stored and not an earlier copy. The
// ID must already be on file, because the optional is dereferenced unchecked.
Record EmployeeById(DataModule& data, const char* id) {
    return *data.Per().First(Query().Equals(Per::ID, Value(QString::fromLatin1(id))));
}

TEST_F(AdministratorTest, ANewDatabaseGetsItsAdministratorWithTheInitialPassword) {
    // Set before the first call, which stores this password for the new employee. The capital
    // matters: the match against "start99" below shows that case is ignored even though only a
    // hash is stored.
    m_passwords.initialAdminPassword = QStringLiteral("Start99");
    const AdministratorCheck made = EnsureAdministrator(*m_data, m_profiles, 0, m_passwords);
    const Record admin = EmployeeById(*m_data, "ADMIN");
    EXPECT_EQ(made.link, admin.Text(Per::Link));
    EXPECT_TRUE(made.initialPassword);
    EXPECT_EQ(admin.Text(Per::Name), QStringLiteral("Administrator"));
    EXPECT_EQ(admin.Text(Per::Title), QStringLiteral("Administrator"));
    EXPECT_TRUE(admin.Bool(Per::Active));
    EXPECT_EQ(admin.Text(Per::Sec), m_profiles.admin);
    EXPECT_EQ(admin.Int(Per::HomeLocation), 0);
    EXPECT_TRUE(IsPasswordHash(admin.Text(Per::Password)));
    EXPECT_TRUE(PasswordMatches(admin.Text(Per::Password), QStringLiteral("start99"), m_passwords.scrambleKey));

    // The next start finds it, and warns while the password is still the initial one.
    const AdministratorCheck again = EnsureAdministrator(*m_data, m_profiles, 0, m_passwords);
    EXPECT_EQ(again.link, made.link);
    EXPECT_TRUE(again.initialPassword);
    // A count of one shows that the second call reused the row and did not add another.
    EXPECT_EQ(m_data->Per().RecordCount(), 1);
    // The settings still say Start99, so the flag can only turn false because each call works it
    // out from the stored password.
    StorePassword(m_data->Per(), made.link, QStringLiteral("Changed1"));
    EXPECT_FALSE(EnsureAdministrator(*m_data, m_profiles, 0, m_passwords).initialPassword);
    EXPECT_EQ(QString::fromLatin1(kChangeAdminPasswordWarning),
              QStringLiteral("Warning: You should change the administrator password."));
}

TEST_F(AdministratorTest, AnEmployeeCalledAdminIsMadeTheAdministratorWhenThereIsNone) {
    // This row is inactive, in the DEFAULT profile and has another password. All three must be put
    // right in place, with the link kept.
    const QString other = AddEmployee(QStringLiteral("ADMIN"), QStringLiteral("old"), QStringLiteral("DEFAULT"), false);
    // An inactive employee of the ADMIN profile is no administrator.
    AddEmployee(QStringLiteral("RETIRED"), QString(), QStringLiteral("ADMIN"), false);
    const AdministratorCheck check = EnsureAdministrator(*m_data, m_profiles, 0, m_passwords);
    EXPECT_EQ(check.link, other);
    const Record admin = EmployeeById(*m_data, "ADMIN");
    EXPECT_TRUE(admin.Bool(Per::Active));
    EXPECT_EQ(admin.Text(Per::Sec), m_profiles.admin);
    EXPECT_TRUE(PasswordMatches(admin.Text(Per::Password), QStringLiteral("admin"), m_passwords.scrambleKey));
    // Still the two rows added above: ADMIN was converted, RETIRED was passed over and no third
    // was inserted.
    EXPECT_EQ(m_data->Per().RecordCount(), 2);

    // An active employee of the ADMIN profile is the administrator, whatever its ID.
    Record chief = EmployeeById(*m_data, "RETIRED");
    // The chief is made active before ADMIN is made inactive. In the other order ADMIN would be
    // the last administrator, and the table refuses to let that one go.
    chief.Set(Per::Active, Value(true));
    ASSERT_TRUE(m_data->Per().UpdateImage(chief));
    Record demoted = admin;
    demoted.Set(Per::Active, Value(false));
    ASSERT_TRUE(m_data->Per().UpdateImage(demoted));
    EXPECT_EQ(EnsureAdministrator(*m_data, m_profiles, 0, m_passwords).link, chief.Text(Per::Link));
}

TEST_F(AdministratorTest, StartUpLogsInByTheFirstRuleThatMatches) {
    const AdministratorCheck admin = EnsureAdministrator(*m_data, m_profiles, 0, m_passwords);
    // No employee is added under this link; the expected results show it handed back just as the
    // workstation gave it.
    const QString autoLogin = QStringLiteral("0000000000AA");
    StartupLoginInputs base;
    base.workstationLoginLink = autoLogin;
    EXPECT_EQ(ChooseStartupLogin(*m_data, admin, base, m_passwords).link, admin.link) << "one employee on file";

    // With these two there are three employees on file, so the rule for a single employee no
    // longer applies and the cases below reach the later ones. SMITH's password is stored plain.
    const QString smith = AddEmployee(QStringLiteral("SMITH"), QStringLiteral("Plain5"));
    const QString open = AddEmployee(QStringLiteral("OPEN"));
    const QString invalid = QStringLiteral("Invalid password for command line Login ID: \"SMITH\"");
    const QString enroll = QString::fromLatin1(kEnrollAdminFingerprint);
    struct Case {
        const char* label;
        int reader;
        QByteArray fpt;
        QByteArray fptDp;
        std::optional<QString> id;
        QString password;
        bool sampleRefreshed;
        QString link;
        QStringList messages;
    };
    // Here 120 bytes pass as an enrolled finger, while a single byte or none brings the enroll
    // message. Reader 1 is judged by fpt and reader 2 by fptDp, so each reader case fills the
    // other template with the opposite kind, which exposes a mix-up.
    const QByteArray enrolled(120, 'x');
    const QByteArray shortTemplate(1, 'x');
    const Case cases[] = {
        {"the workstation's employee", 0, {}, {}, std::nullopt, QString(), false, autoLogin, {}},
        {"a reader without the administrator's finger",
         1,
         shortTemplate,
         enrolled,
         std::nullopt,
         QString(),
         false,
         autoLogin,
         {enroll}},
        {"the second reader reads the other template",
         2,
         shortTemplate,
         enrolled,
         std::nullopt,
         QString(),
         false,
         autoLogin,
         {}},
        {"the second reader without a template", 2, enrolled, {}, std::nullopt, QString(), false, autoLogin, {enroll}},
        {"L with the password in another case",
         0,
         {},
         {},
         QStringLiteral("smith"),
         QStringLiteral("PLAIN5"),
         false,
         smith,
         {}},
        {"L with a wrong password",
         0,
         {},
         {},
         QStringLiteral("SMITH"),
         QStringLiteral("nope"),
         false,
         QString(),
         {invalid}},
        {"L with a wrong password after fresh demo data",
         0,
         {},
         {},
         QStringLiteral("SMITH"),
         QStringLiteral("nope"),
         true,
         QStringLiteral("000000000001"),
         {invalid}},
        {"L with an unknown ID", 0, {}, {}, QStringLiteral("NOBODY"), QStringLiteral("x"), false, QString(), {}},
        {"L for an employee without a password",
         0,
         {},
         {},
         QStringLiteral("OPEN"),
         QStringLiteral("anything"),
         false,
         open,
         {}},
    };
    // The cases share one database, so their order counts: the login with PLAIN5 turns SMITH's
    // stored Plain5 into a hash, and the two wrong passwords after it are checked against that
    // hash.
    for (const Case& c : cases) {
        AdministratorCheck withFinger = admin;
        withFinger.fpt = c.fpt;
        withFinger.fptDp = c.fptDp;
        StartupLoginInputs in = base;
        in.fingerprintReader = c.reader;
        in.commandLineId = c.id;
        in.commandLinePassword = c.password;
        in.sampleJustRefreshed = c.sampleRefreshed;
        // A wrong password gives the message and no link, or 000000000001 after fresh demo data.
        // An unknown ID gives neither link nor message.
        const StartupLogin got = ChooseStartupLogin(*m_data, withFinger, in, m_passwords);
        EXPECT_EQ(got.link, c.link) << c.label;
        EXPECT_EQ(got.messages, c.messages) << c.label;
    }
    // The password given on the command line was stored plain; passing replaced it by its hash.
    EXPECT_TRUE(IsPasswordHash(StoredPassword(smith)));
    // Each wrong password is in the Log under the employee, without what was typed.
    const std::vector<Record> failed =
        m_data->Log().Select(Query()
                                 .Equals(LogTable::Code, Value(static_cast<std::int64_t>(LogCode::Error)))
                                 .Equals(LogTable::Key, Value(smith)));
    // Two cases give "nope" for SMITH, with and without fresh demo data, and each must leave its
    // own entry.
    ASSERT_EQ(failed.size(), 2u);
    for (const Record& entry : failed) {
        EXPECT_EQ(entry.Text(LogTable::FileID), QStringLiteral("PER"));
        EXPECT_EQ(entry.Text(LogTable::Data),
                  QStringLiteral("Invalid password for SMITH - Name of SMITH (command line)"));
    }
}

TEST_F(AdministratorTest, TheLastAdministratorCannotBeRemovedByAnyWrite) {
    // Holds the link of the only active administrator, and moves on to the next one in each pass
    // of the removal loop.
    QString sole = EnsureAdministrator(*m_data, m_profiles, 0, m_passwords).link;
    const QString clerk = AddEmployee(QStringLiteral("CLERK"));
    Tdb& per = m_data->Per();
    const QString refusal = QString::fromLatin1(kLastAdministrator);
    auto current = [&](const QString& link) { return *per.First(Query().Equals(Per::Link, Value(link))); };

    // What may change on the last one, and whoever is not an administrator.
    Record renamed = current(sole);
    renamed.Set(Per::Name, Value(QStringLiteral("Chief")));
    EXPECT_TRUE(per.UpdateImage(renamed));
    // DeleteLogged works on the table's current record, so that is set first. CLERK has the
    // DEFAULT profile, so its deletion must go through.
    per.SetCurrent(current(clerk));
    per.DeleteLogged();

    // The write takes the row as an argument, so the same removal can be tried once when it must
    // be refused and again when it must pass.
    struct Removal {
        const char* label;
        std::function<void(const Record&)> write;
    };
    const Removal removals[] = {
        {"made inactive",
         [&](const Record& r) {
             Record image = r;
             image.Set(Per::Active, Value(false));
             (void)per.UpdateImage(image);
         }},
        {"moved to another profile",
         [&](const Record& r) {
             Record image = r;
             image.Set(Per::Sec, Value(m_profiles.defaultProfile));
             (void)per.UpdateImage(image);
         }},
        {"deleted",
         [&](const Record& r) {
             per.SetCurrent(r);
             per.DeleteLogged();
         }},
    };
    int n = 0;
    for (const Removal& removal : removals) {
        SCOPED_TRACE(removal.label);
        // Kept to show that a refused write leaves the whole row as it was, beyond merely
        // throwing.
        const Record before = current(sole);
        try {
            removal.write(before);
            ADD_FAILURE() << "the last administrator was removed";
        } catch (const HorvikError& e) {
            EXPECT_EQ(e.Text(), refusal);
        }
        EXPECT_TRUE(current(sole) == before);
        // With a second administrator the first may go; the second is then the last.
        const QString next =
            AddEmployee(QStringLiteral("CHIEF") + QString::number(++n), QString(), QStringLiteral("ADMIN"));
        // This stands outside the try block, so a refusal here fails the test. Over the three
        // passes ADMIN is made inactive, CHIEF1 is moved to the default profile and CHIEF2 is
        // deleted, which leaves CHIEF3 as the last.
        removal.write(current(sole));
        sole = next;
    }

    // Nor can the profile that makes it an administrator go, nor one an employee holds.
    const QString custom = AddProfile(QStringLiteral("NIGHT"), {});
    // NIGHTOWL is given SHIFT and not NIGHT, so NIGHT has no holder and may be deleted.
    const QString held = AddProfile(QStringLiteral("SHIFT"), {});
    (void)AddEmployee(QStringLiteral("NIGHTOWL"), QString(), QStringLiteral("SHIFT"));
    struct ProfileCase {
        QString link;
        QString refusal;  // empty: deleted
    };
    // CHIEF3 holds the ADMIN profile at this point, yet the text expected is the one about ADMIN
    // itself, so that rule has to win over the one for profiles in use.
    const ProfileCase profiles[] = {
        {m_profiles.admin, QStringLiteral("You can't delete the ADMIN security profile.")},
        {held, QStringLiteral("Unable to delete.  Security profile in use by employee NIGHTOWL - Name of NIGHTOWL")},
        {custom, QString()},
    };
    Tdb& sp = m_data->Sp();
    for (const ProfileCase& c : profiles) {
        SCOPED_TRACE(c.refusal.toStdString());
        sp.SetCurrent(*sp.First(Query().Equals(SP::Link, Value(c.link))));
        QString refused;
        try {
            sp.DeleteLogged();
        } catch (const HorvikError& e) {
            refused = e.Text();
        }
        EXPECT_EQ(refused, c.refusal);
        // The row must remain exactly when a refusal was expected. This catches a delete that
        // throws after removing the row, and one that quietly does nothing.
        EXPECT_EQ(sp.First(Query().Equals(SP::Link, Value(c.link))).has_value(), !c.refusal.isEmpty());
    }

    // Rebuilding whole tables (audit stamping off, as the demo data does) is not held to it.
    m_db->auditStamping = false;
    // The loop above saw this same kind of delete refused for a last administrator. The flag is
    // switched back on right after, so only this one delete runs without the rule.
    per.SetCurrent(current(sole));
    per.DeleteLogged();
    m_db->auditStamping = true;
    EXPECT_FALSE(per.First(Query().Equals(Per::Link, Value(sole))));
}

}  // namespace
}  // namespace horvik::test
