/*
 * Exercises the user object through log-ins, log-outs and changes of workstation, and reads back
 * what each one leaves behind. A test first stores profiles, employees and departments, then calls
 * LogIn, LogOut or LoadLoggedOutRights, and checks rights, department lists, texts, table rights
 * and command states. Effects outside the object are read from the database context and from the
 * recorded taskbar calls and script starts. Workstation settings go in before the log-in or
 * log-out they are meant to affect; only the connection text is read straight after them.
 */
#include "access/AccessFixture.h"
#include "core/CommandCatalogue.h"
#include "core/Link.h"

#include <QFile>

namespace horvik::test {
namespace {

class CurrentUserTest : public AccessFixture {
protected:
    // Each call starts again from m_workstation, so changes do not add up over calls. A test that
    // needs a setting from an earlier call must set it again.
    void Workstation(const std::function<void(AccessWorkstation&)>& change) {
        AccessWorkstation ws = m_workstation;
        change(ws);
        m_user->SetWorkstation(ws);
    }
    // The file is closed when f goes out of scope, so it is complete before the next log-in looks
    // for it. A failed ASSERT leaves this helper only; the calling test goes on.
    void WriteScript(const QString& action) {
        QFile f(m_dir.File(EventScripts::ScriptName(action)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("exit 0\n");
    }
};

// The stored LOGGEDOUT profile is given the right on purpose. Its absence after the log-out
// therefore comes from the user object and not from the profile.
TEST_F(CurrentUserTest, NobodyHasTheLoggedOutRightsWithoutOwnTimes) {
    Record loggedOut = Profile(QStringLiteral("LOGGEDOUT"));
    loggedOut.Set(QStringLiteral("SHOWOWNTIMES"), Value(true));
    ASSERT_TRUE(m_data->Sp().UpdateImage(loggedOut));
    const QString clerk = AddEmployee(QStringLiteral("CLERK"));
    m_user->LogIn(clerk);
    m_user->LogOut();

    EXPECT_FALSE(m_user->IsLoggedIn());
    EXPECT_EQ(m_user->Rights().Text(SP::ID), QStringLiteral("LOGGEDOUT"));
    EXPECT_FALSE(m_user->IsGranted(QStringLiteral("SHOWOWNTIMES")));
    // The right was taken away in the user's own copy only; the stored profile still grants it.
    EXPECT_TRUE(Profile(QStringLiteral("LOGGEDOUT")).ByName(QStringLiteral("SHOWOWNTIMES")).ToBool());
    EXPECT_EQ(m_user->Name(), QStringLiteral("Nobody"));
    EXPECT_EQ(m_user->StatusText(), QStringLiteral("Nobody logged in."));
    // The context must let go of the clerk as well, because the link it holds names the author of
    // later writes.
    EXPECT_TRUE(m_db->Context().userLink.isEmpty());
}

TEST_F(CurrentUserTest, TheEmployeesProfileAppliesAndDefaultStandsInForAMissingOne) {
    const QString manager = AddEmployee(QStringLiteral("MGR"), QString(), QStringLiteral("MANAGER"));
    m_user->LogIn(manager);
    EXPECT_EQ(m_user->Rights().Text(SP::ID), QStringLiteral("MANAGER"));
    EXPECT_EQ(m_db->Context().userLink, manager);
    EXPECT_EQ(m_user->Name(), QStringLiteral("Name of MGR"));

    // The stamps of the next write name the user.
    const QString dept = AddDepartment(QStringLiteral("SHOP"));
    EXPECT_EQ(m_data->Dept().First(Query().Equals(Dept::Link, Value(dept)))->Text(Dept::AddUser), manager);

    // No profile record has this ID, so the log-in has to fall back instead of leaving the
    // employee without rights.
    const QString orphan = AddEmployee(QStringLiteral("ORPHAN"), QString(), QStringLiteral("NO SUCH PROFILE"));
    m_user->LogIn(orphan);
    EXPECT_EQ(m_user->Rights().Text(SP::ID), QStringLiteral("DEFAULT"));

    // With DEFAULT gone too, it is made again.
    m_data->Sp().LocateForEdit(Value(m_profiles.defaultProfile));
    // Deletes the record that LocateForEdit has just made current, so the two calls must stay
    // together in this order.
    m_data->Sp().DeleteLogged();
    m_user->LogIn(orphan);
    EXPECT_EQ(m_user->Rights().Text(SP::ID), QStringLiteral("DEFAULT"));
    // The profile made again is a usable one: it lets the employee clock in. The next check shows
    // that it was stored and not just held in memory.
    EXPECT_TRUE(m_user->IsGranted(QStringLiteral("CMCLOCKIN")));
    EXPECT_FALSE(ProfileLink(QStringLiteral("DEFAULT")).isEmpty());
}

TEST_F(CurrentUserTest, TheStatusBarNamesTheUserAndTheDepartmentsVisible) {
    // With this flag on, the workstation would grant all departments to everybody and hide the
    // difference between the two profiles.
    Workstation([](AccessWorkstation& ws) { ws.ignoreDepartments = false; });
    // Employees name their profile by its ID, so the links returned for the two profiles are not
    // needed.
    const QString all = AddProfile(QStringLiteral("SEEALL"), {{QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS"), true}});
    const QString some =
        AddProfile(QStringLiteral("SEESOME"), {{QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS"), false}});
    (void)all;
    (void)some;
    const QString sales = AddDepartment(QStringLiteral("SALES"));
    // Bob belongs to SALES and is made manager of SHOP and YARD below, so both ways to see a
    // department meet in one user. Ann has neither, and Eve has SALES with the right to see all.
    const QString bob = AddEmployee(QStringLiteral("BOB"), QString(), QStringLiteral("SEESOME"), true, sales);
    const QString ann = AddEmployee(QStringLiteral("ANN"), QString(), QStringLiteral("SEESOME"));
    const QString eve = AddEmployee(QStringLiteral("EVE"), QString(), QStringLiteral("SEEALL"), true, sales);
    const QString shop = AddDepartment(QStringLiteral("SHOP"), bob);
    const QString yard = AddDepartment(QStringLiteral("YARD"), bob);
    // Managing one's own department does not list it twice.
    Record own = *m_data->Dept().First(Query().Equals(Dept::Link, Value(sales)));
    // SALES now reaches Bob twice, as his own department and as one he manages.
    own.Set(Dept::Manager, Value(bob));
    ASSERT_TRUE(m_data->Dept().UpdateImage(own));

    struct Case {
        QString link;
        QString status;
        QStringList links;
    };
    // The order counts: Bob's own department comes first, then the managed ones. Ann's list is not
    // empty but holds one empty link, which the status shows as <blank>. Eve's status says All
    // while her links still hold just SALES, so the right to see all is not expressed in the list.
    const Case cases[] = {
        {bob, QStringLiteral("Name of BOB logged in. Departments visible: SALES, SHOP, YARD"), {sales, shop, yard}},
        {ann, QStringLiteral("Name of ANN logged in. Departments visible: <blank>"), {QString()}},
        {eve, QStringLiteral("Name of EVE logged in. Departments visible: All"), {sales}},
    };
    // The users follow each other without a log-out, so each log-in must replace the departments
    // of the user before.
    for (const Case& c : cases) {
        m_user->LogIn(c.link);
        EXPECT_EQ(m_user->StatusText(), c.status);
        EXPECT_EQ(m_user->DepartmentLinks(), c.links);
    }

    // Nobody sees the workstation's department.
    Workstation([&](AccessWorkstation& ws) {
        // Set again because the helper starts from m_workstation and the change made at the top of
        // the test is gone.
        ws.ignoreDepartments = false;
        ws.defaultDepartment = shop;
    });
    m_user->LogOut();
    EXPECT_EQ(m_user->DepartmentIds(), QStringList{QStringLiteral("SHOP")});
    // The department is in force but the text does not mention it; the list of departments is
    // added for a logged-in user only.
    EXPECT_EQ(m_user->StatusText(), QStringLiteral("Nobody logged in."));
}

TEST_F(CurrentUserTest, BeforeAnyLogInNobodyHasTheWorkstationsDepartmentsAsALogOutGives) {
    const QString shop = AddDepartment(QStringLiteral("SHOP"));
    Record loggedOut = Profile(QStringLiteral("LOGGEDOUT"));
    // Denied in the profile, so a grant seen in the second round can come from the workstation
    // only.
    loggedOut.Set(QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS"), Value(false));
    ASSERT_TRUE(m_data->Sp().UpdateImage(loggedOut));
    for (const bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "the workstation shows all" : "the workstation's department only");
        Workstation([&](AccessWorkstation& ws) {
            ws.ignoreDepartments = ignore;
            ws.defaultDepartment = shop;
        });
        // Stands for the state at program start, when nobody has logged in or out yet.
        m_user->LoadLoggedOutRights();
        // Kept in variables because the log-out below is compared with these values and not with
        // fixed ones.
        const QStringList links = m_user->DepartmentLinks();
        const bool all = m_user->IsGranted(QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS"));
        // The workstation's department is listed in both rounds. The ignore flag changes the right
        // alone, not the list.
        EXPECT_EQ(links, QStringList{shop});
        EXPECT_EQ(all, ignore);
        EXPECT_EQ(m_user->StatusText(), QStringLiteral("Nobody logged in."));
        // The same as a log-out leaves, but without its scripts.
        m_user->LogOut();
        EXPECT_EQ(m_user->DepartmentLinks(), links);
        EXPECT_EQ(m_user->IsGranted(QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS")), all);
    }
}

TEST_F(CurrentUserTest, TheWorkstationMayShowAllDepartmentsToEverybody) {
    const QString some =
        AddProfile(QStringLiteral("SEESOME"), {{QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS"), false}});
    (void)some;
    const QString bob = AddEmployee(QStringLiteral("BOB"), QString(), QStringLiteral("SEESOME"));
    // The same employee logs in twice with only the workstation changed, so the difference in the
    // right cannot come from the profile.
    for (const bool ignore : {false, true}) {
        Workstation([ignore](AccessWorkstation& ws) { ws.ignoreDepartments = ignore; });
        m_user->LogIn(bob);
        EXPECT_EQ(m_user->IsGranted(QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS")), ignore);
        // The grant is the workstation's, in memory; the status text shows what the profile allows.
        EXPECT_EQ(m_user->StatusText(), QStringLiteral("Name of BOB logged in. Departments visible: <blank>"));
    }
    // Read after the round that granted the right, to show that the grant was not written back to
    // the profile.
    EXPECT_FALSE(Profile(QStringLiteral("SEESOME")).ByName(QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS")).ToBool());
}

TEST_F(CurrentUserTest, TheConnectionPanelNamesTheServerOrTheFolder) {
    struct Case {
        bool server;
        const char* host;
        const char* text;
    };
    // Without server access the folder is shown and the server name is passed over. With it the
    // folder is passed over, and the host part appears only when there is a host: an empty one
    // gives "Server: Horvik@office" with nothing after it.
    const Case cases[] = {
        {false, "", "Database: /srv/horvik/data/"},
        {true, "", "Server: Horvik@office"},
        {true, "office.example", "Server: Horvik@office Host: office.example"},
    };
    for (const Case& c : cases) {
        Workstation([&c](AccessWorkstation& ws) {
            // All four fields are filled in every case, so the text shows which of them the mode
            // ignores.
            ws.serverAccess = c.server;
            ws.serverName = QStringLiteral("Horvik@office");
            ws.hostName = QString::fromLatin1(c.host);
            ws.dataFolder = QStringLiteral("/srv/horvik/data/");
        });
        // Read without a log-in: the text depends on the workstation settings alone.
        EXPECT_EQ(m_user->ConnectionText(), QString::fromLatin1(c.text));
    }
}

TEST_F(CurrentUserTest, EveryTableTakesItsRightsFromTheProfile) {
    // The prefix picks the action and the rest names the table: FV is view, FA add, FE edit and FD
    // delete. Granted and denied rights alternate, so two flags that were swapped would show up
    // below.
    const QString viewer = AddProfile(QStringLiteral("VIEWER"), {{QStringLiteral("FVTimes"), true},
                                                                 {QStringLiteral("FATimes"), false},
                                                                 {QStringLiteral("FETimes"), true},
                                                                 {QStringLiteral("FDTimes"), false}});
    (void)viewer;
    m_user->LogIn(AddEmployee(QStringLiteral("VIC"), QString(), QStringLiteral("VIEWER")));
    const TableRights times = m_data->Times().rights;
    EXPECT_TRUE(times.view);
    EXPECT_FALSE(times.add);
    EXPECT_TRUE(times.edit);
    EXPECT_FALSE(times.del);
    // VIEWER says nothing about Mail, so these are the rights a profile from AddProfile has when
    // it is not told otherwise: everything except delete.
    const TableRights mail = m_data->Mail().rights;
    EXPECT_TRUE(mail.view && mail.add && mail.edit);
    EXPECT_FALSE(mail.del);
    // The ID table has no rights of its own, and the Log only a view right.
    const TableRights ids = m_data->Id().rights;
    EXPECT_TRUE(ids.view && ids.add && ids.edit && ids.del);
    EXPECT_FALSE(m_data->Log().rights.view);

    m_user->LogOut();
    // Read from the table again, because times above is a copy taken during the log-in and does
    // not follow later changes.
    EXPECT_FALSE(m_data->Times().rights.view);
}

TEST_F(CurrentUserTest, CommandsAreEnabledByTheirRightsWithTheirOwnExceptions) {
    const QString admin = AddEmployee(QStringLiteral("BOSS"), QString(), QStringLiteral("ADMIN"));
    struct Case {
        const char* label;
        bool loggedIn;
        int reader;
        bool sample;
        std::vector<std::pair<const char*, bool>> states;
    };
    // A right alone is not enough for some commands. The administrator gets cmRegFP only with a
    // reader and cmCreateDemoData only on the sample database, so both turn from false to true
    // between the last two cases. Log In stays enabled while somebody is logged in, which allows a
    // change of user without a log-out.
    const Case cases[] = {
        {"nobody",
         false,
         0,
         false,
         {{"Login", true},
          {"Logout", false},
          {"MyTime", true},
          {"cmClockIn", true},
          {"fvTimes", false},
          {"cmChangePassword", false},
          {"cmRegFP", false},
          {"cmCreateDemoData", false}}},
        {"the administrator",
         true,
         0,
         false,
         {{"Login", true},
          {"Logout", true},
          {"MyTime", true},
          {"fvTimes", true},
          {"cmRegFP", false},
          {"cmCreateDemoData", false},
          {"cmUseFlash", true}}},
        {"the administrator at a reader on the sample database",
         true,
         1,
         true,
         {{"cmRegFP", true}, {"cmCreateDemoData", true}}},
    };
    for (const Case& c : cases) {
        Workstation([&c](AccessWorkstation& ws) {
            ws.fingerprintReader = c.reader;
            ws.sampleDatabase = c.sample;
        });
        // An empty link makes nobody the current user, so the first case needs no separate path.
        m_user->LogIn(c.loggedIn ? admin : QString());
        for (const auto& [name, enabled] : c.states) {
            EXPECT_EQ(m_user->IsCommandEnabled(QString::fromLatin1(name)), enabled) << c.label << ": " << name;
        }
        // Guards against a command that is in the catalogue but gets no state.
        EXPECT_EQ(m_user->CommandStates().size(), CommandCatalogue().size());
    }

    // Outside the sample database the demo command follows the workstation's answer at each log-in.
    bool allowed = true;
    // The answer is captured by reference, so changing the variable changes what the workstation
    // says without setting it again.
    Workstation([&allowed](AccessWorkstation& ws) { ws.demoDataAllowed = [&allowed] { return allowed; }; });
    m_user->LogIn(admin);
    EXPECT_TRUE(m_user->IsCommandEnabled(QStringLiteral("cmCreateDemoData")));
    allowed = false;
    // The same user logs in again because the states are worked out at log-in; the changed answer
    // has no effect before that.
    m_user->LogIn(admin);
    EXPECT_FALSE(m_user->IsCommandEnabled(QStringLiteral("cmCreateDemoData")));

    // My Time follows the report right, not a right of its own.
    const QString noTime = AddProfile(QStringLiteral("NOTIME"), {{QStringLiteral("RPT00000000001A"), false}});
    (void)noTime;
    // NOTIME denies the report right and nothing else by name, yet My Time goes off, although it
    // is on even for nobody in the first case above.
    m_user->LogIn(AddEmployee(QStringLiteral("NED"), QString(), QStringLiteral("NOTIME")));
    EXPECT_FALSE(m_user->IsCommandEnabled(QStringLiteral("MyTime")));
}

TEST_F(CurrentUserTest, TheReportListIsShownToTheAdministratorOnly) {
    m_user->LogIn(AddEmployee(QStringLiteral("BOSS"), QString(), QStringLiteral("ADMIN")));
    EXPECT_TRUE(m_user->ReportListVisible());
    // A second profile with wide rights shows that the list depends on being the administrator and
    // not on rights in general.
    m_user->LogIn(AddEmployee(QStringLiteral("MGR"), QString(), QStringLiteral("MANAGER")));
    EXPECT_FALSE(m_user->ReportListVisible());
    m_user->LogOut();
    EXPECT_FALSE(m_user->ReportListVisible());
}

TEST_F(CurrentUserTest, TheTaskbarIsHiddenForTheProfilesThatSaySoAndShownAgainAfter) {
    const QString kiosk = AddProfile(QStringLiteral("KIOSK"), {{QStringLiteral("DISABLETASKBAR"), true}});
    (void)kiosk;
    const QString k = AddEmployee(QStringLiteral("KIM"), QString(), QStringLiteral("KIOSK"));
    const QString d = AddEmployee(QStringLiteral("DAN"));
    m_user->LogIn(d);
    // A profile that leaves the taskbar alone makes no call at all, not even one to show it.
    EXPECT_TRUE(m_taskbar.calls.empty());
    m_user->LogIn(k);
    m_user->LogIn(k);
    EXPECT_TRUE(m_user->TaskbarHidden());
    m_user->LogIn(d);
    m_user->LogOut();
    // True hides and false shows. Kim's two log-ins each hide it again, Dan's log-in shows it, and
    // the log-out adds nothing because it is visible already. The first log-in of Dan left no
    // entry either.
    EXPECT_EQ(m_taskbar.calls, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(m_user->TaskbarHidden());
}

TEST_F(CurrentUserTest, EventScriptsGetTheLinksInTheirDisplayForm) {
    const QString mary = AddEmployee(QStringLiteral("MARY"));
    // No scripts in the program folder: nothing is started.
    Workstation([this](AccessWorkstation& ws) { ws.programFolder = m_dir.Path(); });
    // The folder is set but still empty, so this pair proves that a missing script is passed over
    // quietly.
    m_user->LogIn(mary);
    m_user->LogOut();
    EXPECT_TRUE(m_launcher.starts.empty());

    WriteScript(QStringLiteral("login"));
    WriteScript(QStringLiteral("logout"));
    // The workstation is not set again after the files were written, so the scripts are looked up
    // at each event.
    m_user->LogIn(mary);
    m_user->LogOut();
    // Nobody after nobody is no log-out.
    m_user->LogOut();
    // An ASSERT, because the lines below index into the list. A third start would mean that the
    // second log-out ran the script too.
    ASSERT_EQ(m_launcher.starts.size(), 2u);
    // The log-out script gets the link of the employee who left, so the link must be taken before
    // the user is cleared.
    const QStringList args = {Link::Display(mary), QString(), QString()};
    EXPECT_EQ(m_launcher.starts[0].program, m_dir.File(EventScripts::ScriptName(QStringLiteral("login"))));
    EXPECT_EQ(m_launcher.starts[0].arguments, args);
    EXPECT_EQ(m_launcher.starts[1].program, m_dir.File(EventScripts::ScriptName(QStringLiteral("logout"))));
    EXPECT_EQ(m_launcher.starts[1].arguments, args);
    // Spells out the display form: a link with the counter 12 reads "0-12". If no counter can be
    // read, value_or gives 0 and the comparison still works.
    EXPECT_EQ(args.front(), QStringLiteral("0-") + QString::number(Link::CounterOf(mary).value_or(0)));
}

TEST_F(CurrentUserTest, ScreensAreClosedAtLogInOnceStartUpIsComplete) {
    int closed = 0;
    int cleared = 0;
    m_user->AddScreenCloser([&closed] { ++closed; });
    m_user->clearMessage = [&cleared] { ++cleared; };
    const QString mary = AddEmployee(QStringLiteral("MARY"));
    m_user->LogIn(mary);
    EXPECT_EQ(closed, 0);
    // From here on the screen closers are run; the log-in above left the count at 0.
    m_user->MarkStartupComplete();
    m_user->LogOut();
    // A log-out closes the screens too, not just a log-in.
    EXPECT_EQ(closed, 1);
    // Clearing the message does not wait for the start-up: one call came from the log-in before it
    // and one from the log-out after it.
    EXPECT_EQ(cleared, 2);
}

}  // namespace
}  // namespace horvik::test
