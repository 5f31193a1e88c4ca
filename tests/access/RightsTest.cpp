/*
 * Pins down how a named right is looked up in a profile and what the built-in profiles contain.
 * The lookup test lays chosen values over a copy of DEFAULT and checks both answers of HasRight,
 * allowed and exists. The profile tests compare the granted rights with lists or a rule written
 * out here, then call EnsureBuiltInProfiles again on the table the fixture has already filled.
 * They watch the log as well as the records, since a start-up that changes nothing must log
 * nothing.
 */
#include "access/AccessFixture.h"
#include "access/Rights.h"

namespace horvik::test {
namespace {

using RightsTest = AccessFixture;

// Right fields whose name begins the asked name are candidates, and the last of them decides. For
// USERREPORT10 both USERREPORT1 and USERREPORT10 fit, and the later one counts. A longer unknown
// name such as CMCLOCKINNOW falls back to CMCLOCKIN. Reordering the right fields could therefore
// change who is allowed what.
TEST_F(RightsTest, TheLastRightWhoseNameBeginsTheAskedNameAnswers) {
    struct Case {
        const char* label;
        const char* name;
        std::vector<std::pair<const char*, bool>> set;
        bool allowed;
        // False when no right field fits the name. allowed is then true, so a caller that must
        // tell a granted right from an unknown name has to read this too.
        bool exists;
    };
    const Case cases[] = {
        {"a refused table right", "FVTimes", {{"FVTimes", false}}, false, true},
        {"a granted table right", "FVTimes", {{"FVTimes", true}}, true, true},
        {"case is ignored", "fvtimes", {{"FVTimes", true}}, true, true},
        {"USERREPORT10 reads its own field",
         "USERREPORT10",
         {{"USERREPORT1", false}, {"USERREPORT10", true}},
         true,
         true},
        {"USERREPORT10 does not read USERREPORT1",
         "USERREPORT10",
         {{"USERREPORT1", true}, {"USERREPORT10", false}},
         false,
         true},
        {"USERREPORT1 reads USERREPORT1", "USERREPORT1", {{"USERREPORT1", true}, {"USERREPORT10", false}}, true, true},
        {"a longer name is read by the right it begins with", "CMCLOCKINNOW", {{"CMCLOCKIN", false}}, false, true},
        {"a command name in its own spelling", "cmClockIn", {{"CMCLOCKIN", false}}, false, true},
        {"no right begins XYZ", "XYZ", {}, true, false},
        {"text fields are no rights", "IDENTITY", {}, true, false},
        {"the Log has no add right", "FALog", {}, true, false},
    };
    const Record base = Profile(QStringLiteral("DEFAULT"));
    for (const Case& c : cases) {
        // Each case starts from a new copy, so values set for one do not reach the next.
        Record rights = base;
        for (const auto& [name, value] : c.set) rights.Set(QString::fromLatin1(name), Value(value));
        const RightCheck got = HasRight(rights, QString::fromLatin1(c.name));
        EXPECT_EQ(got.allowed, c.allowed) << c.label;
        EXPECT_EQ(got.exists, c.exists) << c.label;
    }
}

// Makes two lists comparable whatever their spelling and order. Duplicates are kept, so a right
// listed twice on one side makes the comparison fail.
QStringList Upper(QStringList names) {
    for (QString& n : names) n = n.toUpper();
    names.sort();
    return names;
}

// The right sets as the profiles are documented, written out here rather than taken from the code.
QStringList DefaultRights() {
    // ManagerRights starts from this list, so an entry added here is expected of MANAGER too. It
    // also holds rights that narrow, such as ASKPASSWORDFOREMPLREPORTS and SHOWOWNTIMES.
    return {QStringLiteral("FVMail"),
            QStringLiteral("FAMail"),
            QStringLiteral("FEMail"),
            QStringLiteral("CMPRINTERSETUP"),
            QStringLiteral("CMLOADREPORT"),
            QStringLiteral("CMPACKFILES"),
            QStringLiteral("CMCHANGEPASSWORD"),
            QStringLiteral("CMEXITPROGRAM"),
            QStringLiteral("CMCLOCKIN"),
            QStringLiteral("CMCLOCKOUT"),
            QStringLiteral("CMCHANGEJOBS"),
            QStringLiteral("CMPAUSE"),
            QStringLiteral("CMRESUME"),
            QStringLiteral("CMCALCULATOR"),
            QStringLiteral("CMCALENDAR"),
            QStringLiteral("CMSHOWTINYTOOLBAR"),
            QStringLiteral("NEXTWINDOW"),
            QStringLiteral("PREVIOUSWINDOW"),
            QStringLiteral("ABOUT"),
            QStringLiteral("CMHELP"),
            QStringLiteral("CMSHOWDAYHOURS"),
            QStringLiteral("CMSHOWWEEKHOURS"),
            QStringLiteral("CMSHOWHOURS"),
            QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS"),
            QStringLiteral("REPORTSHOWPAYONREPORTS"),
            QStringLiteral("ASKPASSWORDFOREMPLREPORTS"),
            QStringLiteral("PRINTREPORTS"),
            QStringLiteral("SHOWOWNTIMES"),
            QStringLiteral("RPT000000000009"),
            QStringLiteral("RPT00000000000E"),
            QStringLiteral("RPT000000000010"),
            QStringLiteral("RPT00000000001A"),
            QStringLiteral("RPT00000000001E")};
}

QStringList ManagerRights() {
    QStringList rights = DefaultRights();
    rights.removeAll(QStringLiteral("ASKPASSWORDFOREMPLREPORTS"));
    rights << QStringLiteral("FVPer") << QStringLiteral("FAPer") << QStringLiteral("FEPer") << QStringLiteral("FVTimes")
           << QStringLiteral("FATimes") << QStringLiteral("FETimes") << QStringLiteral("FDTimes")
           << QStringLiteral("FVIn") << QStringLiteral("FAIn") << QStringLiteral("FEIn") << QStringLiteral("FDIn")
           << QStringLiteral("FVLog") << QStringLiteral("FVAcct") << QStringLiteral("FAAcct")
           << QStringLiteral("FEAcct") << QStringLiteral("FDAcct") << QStringLiteral("CMCREATEDEMODATA")
           << QStringLiteral("CMREPORTS") << QStringLiteral("CMCLOCKEVERYONEOUT") << QStringLiteral("CMUPDPARENT")
           << QStringLiteral("CMBACKUPDATA") << QStringLiteral("CMBACKUPALLDATA") << QStringLiteral("CMTIMECLOCK")
           << QStringLiteral("CMSHOWTOOLBAR") << QStringLiteral("CMSHOWCLOCKEDIN") << QStringLiteral("CMTRAYICON")
           << QStringLiteral("MANAGERCLOCKOUT") << QStringLiteral("MAILDELETEALL") << QStringLiteral("EDITOWNTIME")
           << QStringLiteral("FVPERWAGE");
    for (int n = 1; n <= 50; ++n) {
        // Twelve hexadecimal digits, padded with zeros: 30 becomes RPT00000000001E and 50 becomes
        // RPT000000000032. arg() writes small letters, and the case-sensitive contains() below
        // would miss the inherited 1E without toUpper().
        const QString rpt = QStringLiteral("RPT%1").arg(n, 12, 16, QLatin1Char('0')).toUpper();
        // 9, 14, 16, 26 and 30 are already in the default list; adding them again would leave
        // duplicates and break the exact comparison.
        if (!rights.contains(rpt)) rights << rpt;
    }
    // Ends at 49, unlike the loop above. The comparison is exact, so MANAGER is expected not to
    // hold USERREPORT50.
    for (int n = 1; n <= 49; ++n) rights << QStringLiteral("USERREPORT%1").arg(n);
    return rights;
}

// These are DEFAULT's rights without mail, password change, PRINTREPORTS, SHOWOWNTIMES and
// RPT000000000009. The list agrees with the values ApplyProfileSaveRules forces, including
// ASKPASSWORDFOREMPLREPORTS being on, so saving the profile again leaves those rights unchanged.
QStringList LoggedOutRights() {
    return {QStringLiteral("CMPRINTERSETUP"),
            QStringLiteral("CMLOADREPORT"),
            QStringLiteral("CMPACKFILES"),
            QStringLiteral("CMEXITPROGRAM"),
            QStringLiteral("CMCLOCKIN"),
            QStringLiteral("CMCLOCKOUT"),
            QStringLiteral("CMCHANGEJOBS"),
            QStringLiteral("CMPAUSE"),
            QStringLiteral("CMRESUME"),
            QStringLiteral("CMCALCULATOR"),
            QStringLiteral("CMCALENDAR"),
            QStringLiteral("CMSHOWTINYTOOLBAR"),
            QStringLiteral("NEXTWINDOW"),
            QStringLiteral("PREVIOUSWINDOW"),
            QStringLiteral("ABOUT"),
            QStringLiteral("CMHELP"),
            QStringLiteral("CMSHOWDAYHOURS"),
            QStringLiteral("CMSHOWWEEKHOURS"),
            QStringLiteral("CMSHOWHOURS"),
            QStringLiteral("DEPARTMENTIGNOREDEPARTMENTS"),
            QStringLiteral("REPORTSHOWPAYONREPORTS"),
            QStringLiteral("ASKPASSWORDFOREMPLREPORTS"),
            QStringLiteral("RPT00000000000E"),
            QStringLiteral("RPT000000000010"),
            QStringLiteral("RPT00000000001A"),
            QStringLiteral("RPT00000000001E")};
}

using BuiltInProfilesTest = AccessFixture;

TEST_F(BuiltInProfilesTest, DefaultManagerAndLoggedOutHoldExactlyTheirRights) {
    struct Case {
        const char* id;
        QStringList rights;
        const char* description;
    };
    const Case cases[] = {
        {"DEFAULT", DefaultRights(), "Default profile for new employees"},
        {"MANAGER", ManagerRights(), "Manager profile"},
        {"LOGGEDOUT", LoggedOutRights(), "Profile used when nobody is logged in"},
    };
    for (const Case& c : cases) {
        const Record profile = Profile(QString::fromLatin1(c.id));
        // Equality catches an extra right as well as a missing one, so a right newly granted to
        // one of these profiles has to be added to its list above.
        EXPECT_EQ(Upper(GrantedRights(profile)), Upper(c.rights)) << c.id;
        EXPECT_EQ(profile.Text(SP::Description), QString::fromLatin1(c.description)) << c.id;
    }
}

TEST_F(BuiltInProfilesTest, AdminHoldsEveryRightButTheSevenThatNarrow) {
    const QStringList withheld = {QStringLiteral("CLOCKEDINEDITNOTESONLY"),
                                  QStringLiteral("ASKPASSWORDFOREMPLREPORTS"),
                                  QStringLiteral("DISABLETASKBAR"),
                                  QStringLiteral("DISABLEANON"),
                                  QStringLiteral("DISABLECLOCKINLIST"),
                                  QStringLiteral("DISABLELOGINLIST"),
                                  QStringLiteral("SHOWOWNTIMES")};
    const Record admin = Profile(QStringLiteral("ADMIN"));
    EXPECT_EQ(admin.Text(SP::Description), QStringLiteral("Administrator profile has access to ALL functions"));
    int rights = 0;
    // The rights are the fields after Description, and all must be Boolean. A right added to the
    // table is expected of ADMIN without a change here, unless it is listed as withheld; a field
    // of another kind in this range stops the test.
    for (int i = SP::Description + 1; i < admin.Size(); ++i) {
        const QString name = admin.Def().Field(i).name;
        ASSERT_EQ(admin.Def().Field(i).kind, FieldKind::Boolean) << name.toStdString();
        EXPECT_EQ(admin.Bool(i), !withheld.contains(name.toUpper())) << name.toStdString();
        ++rights;
    }
    EXPECT_EQ(GrantedRights(admin).size(), rights - withheld.size());
}

TEST_F(BuiltInProfilesTest, ASecondStartUpLeavesAnUnchangedAdminWithoutALogEntry) {
    const std::size_t before = LogEntries().size();
    // The fixture's profiles are all found, so the same links come back, no record is added to the
    // four and ADMIN is not rewritten.
    const BuiltInProfiles again = EnsureBuiltInProfiles(m_data->Sp());
    EXPECT_EQ(LogEntries().size(), before);
    EXPECT_EQ(again.admin, m_profiles.admin);
    EXPECT_EQ(again.manager, m_profiles.manager);
    EXPECT_EQ(again.defaultProfile, m_profiles.defaultProfile);
    EXPECT_EQ(again.loggedOut, m_profiles.loggedOut);
    EXPECT_EQ(m_data->Sp().RecordCount(), 4);
}

TEST_F(BuiltInProfilesTest, AChangedAdminIsRebuiltAndLoggedWhileTheOthersKeepTheirChanges) {
    for (const char* id : {"ADMIN", "MANAGER"}) {
        Record p = Profile(QString::fromLatin1(id));
        p.Set(QStringLiteral("FVTimes"), Value(false));
        ASSERT_TRUE(m_data->Sp().UpdateImage(p));
    }
    // Counted after the two updates, which may log entries of their own, so the one new entry is
    // the rebuild of ADMIN.
    const std::size_t before = LogEntries().size();
    (void)EnsureBuiltInProfiles(m_data->Sp());
    EXPECT_TRUE(Profile(QStringLiteral("ADMIN")).ByName(QStringLiteral("FVTimes")).ToBool());
    EXPECT_FALSE(Profile(QStringLiteral("MANAGER")).ByName(QStringLiteral("FVTimes")).ToBool());
    const std::vector<Record> log = LogEntries();
    ASSERT_EQ(log.size(), before + 1);
    EXPECT_EQ(log.back().Int(LogTable::Code), 2);
    // ADMIN is repaired in place and keeps its link, so employees tied to it keep their profile.
    EXPECT_EQ(log.back().Text(LogTable::Key), m_profiles.admin);
    // The entry gives field name, old value and new value on separate lines: FVTimes went from No,
    // set above, back to Yes.
    EXPECT_TRUE(log.back().Text(LogTable::Data).contains(QStringLiteral("FVTimes\r\nNo\r\nYes\r\n")));
}

TEST_F(BuiltInProfilesTest, AMissingProfileIsMadeAgain) {
    // LocateForEdit has to come first, because DeleteLogged takes no key and removes the record
    // located here.
    m_data->Sp().LocateForEdit(Value(m_profiles.defaultProfile));
    m_data->Sp().DeleteLogged();
    const BuiltInProfiles again = EnsureBuiltInProfiles(m_data->Sp());
    // The new record has a new link, so one kept from before, such as that in m_profiles, no
    // longer leads to DEFAULT.
    EXPECT_NE(again.defaultProfile, m_profiles.defaultProfile);
    EXPECT_EQ(Upper(GrantedRights(Profile(QStringLiteral("DEFAULT")))), Upper(DefaultRights()));
}

}  // namespace
}  // namespace horvik::test
