/*
 * Checks what report formulas read from the time-clock data: fields and related records, global
 * variables, the time-keeping functions and the info texts that the log also uses. The fixture
 * opens a FormulaModule on the data, caches and location, and tests then evaluate formula texts
 * through the shared FormulaEnvironment, mostly on a Times record. Results are compared by value
 * kind and plain text, failures by error code. Several tests guard against side effects, since an
 * evaluation walks through the same tables and copies that the program itself is positioned on.
 */
#include "access/BuiltInProfiles.h"
#include "access/CurrentUser.h"
#include "core/Link.h"
#include "reports/FormulaModule.h"
#include "reports/formula/Evaluator.h"
#include "reports/functions/Functions.h"
#include "store/schema/AdminTables.h"

#include <gtest/gtest.h>

#include <optional>

#include "timeclock/TimeclockFixture.h"

namespace horvik::test {
namespace {

// Gives a time in December 2026, the month used throughout. The 14th is a Monday, which matters
// for the functions that count working days.
DateTime At(int day, int hour, int minute = 0) { return DateTime::FromParts(2026, 12, day, hour, minute); }

// Stands in for the process launcher that CurrentUser needs. It reports success and starts
// nothing.
class NoLauncher final : public ProcessLauncher {
public:
    bool StartDetached(const QString&, const QStringList&) override { return true; }
};

class NoTaskbar final : public Taskbar {
public:
    void SetHidden(bool) override {}
};

// The data module of the time-clock fixture with the formula side opened on it: employees, a job with
// estimates, time records and a clocked-in row.
class FormulaDataTest : public TimeclockFixture {
protected:
    void SetUp() override {
        // The base fixture goes first because the module is opened on the data, caches and
        // location used here. The employees and accounts come after that, as the job, phase and
        // estimate refer to one another by link.
        TimeclockFixture::SetUp();
        RegisterGeneralFunctions(m_env.Registry());
        m_module.Open(*m_data, *m_caches, *m_location);
        m_module.LocationKnown();
        m_ann = AddEmployee(QStringLiteral("ANN"), QStringLiteral("Ann Archer"));
        // BOB has no name on purpose, so that an existing record with an empty field can be told
        // from a missing record.
        m_bob = AddEmployee(QStringLiteral("BOB"), QString());
        m_job = AddAccount(QStringLiteral("J1"), QStringLiteral("Job one"), 0);
        m_phase = AddAccount(QStringLiteral("P1"), QStringLiteral("Phase one"), 1);
        m_freeJob = AddAccount(QStringLiteral("J2"), QStringLiteral("Open job"), 0, true);
        // The estimate is 2.5 hours, which PHASEEST reports as 9000 seconds and PHASEESTSTR as
        // 2:30.
        AddEstimate(m_job, m_phase, 2.5);
        Record ann = *m_caches->PerMem().FindByKey(m_ann);
        ann.Set(Per::HoursToWork, 8.0);
        // The table is positioned on Ann's stored record before the update, because the image
        // alone comes from the copy in memory. Her 8 hours a day are what MONTHREQ later
        // multiplies.
        m_data->Per().SetCurrent(*m_data->Per().First(Query().Equals(Per::Link, m_ann)));
        (void)m_data->Per().UpdateImage(ann);
    }

    // A time record of the employee, written through the write path; returns the stored record.
    Record AddRecord(const QString& emp, HoursType type, DateTime in, DateTime out, const QString& notes = {}) {
        // Each record goes to the same job and phase, so totals by job take in all the records a
        // test adds. The notes travel beside the image as a named text. The result is read back by
        // link, so tests work with what was stored and not with the image they filled.
        Record r = m_data->Times().NewImage();
        r.Set(Times::Emp, emp);
        r.Set(Times::TimeHT, static_cast<int>(type));
        r.Set(Times::InDate, in);
        r.Set(Times::OutDate, out);
        r.Set(Times::Job, m_job);
        r.Set(Times::Phase, m_phase);
        m_data->Times().InsertImage(r, {{QStringLiteral("Notes"), notes}});
        return *m_data->Times().First(Query().Equals(Times::Link, r.Text(Times::Link)));
    }

    // One formula with the kind and the plain text that its result must have.
    struct Row {
        const char* formula;
        FKind kind;
        QString text;
    };
    // Evaluates each formula on the given Times record. The kinds are compared by name so that a
    // failure is readable. A formula that ends in an error stops the remaining rows, but only
    // leaves this helper: the calling test goes on.
    void Check(const Record& record, const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.formula);
            const FormulaResult r = m_env.Evaluate(QString::fromUtf8(row.formula), FormulaSource::Of(m_data->Times(), record));
            ASSERT_EQ(r.code, 0) << r.message.toStdString();
            EXPECT_EQ(FKindName(r.value.kind), FKindName(row.kind));
            EXPECT_EQ(PlainText(r.value), row.text);
        }
    }
    // Returns the error code of the evaluation, with 0 for success, so a test can name the failure
    // it expects.
    int ErrorOf(const Record& record, const char* formula) {
        return m_env.Evaluate(QString::fromUtf8(formula), FormulaSource::Of(m_data->Times(), record)).code;
    }

    FormulaEnvironment m_env;
    // Must stay declared after m_env, which it refers to: members are built in this order and
    // destroyed in reverse.
    FormulaModule m_module{m_env};
    QString m_ann, m_bob, m_job, m_phase, m_freeJob;
};

TEST_F(FormulaDataTest, FieldReferencesFollowTheRelations) {
    // From 8:00 to 16:30 is 8.5 hours, or 30600 seconds. The notes hold a carriage return and a
    // line feed, and each of them reads as one space, giving "a  b".
    const Record lunch = AddRecord(m_ann, HoursType::Lunch, At(15, 8), At(15, 16, 30), QStringLiteral("a\r\nb"));
    // Names are matched without regard to case or to spaces inside the brackets, and a path may
    // start with the table's own name. The record has no department, and the two ways to ask
    // differ: the relation itself reads "<blank>", while a field behind it reads as an empty
    // string. An enumerated field reads as its name, and ENUMVAL gives its number.
    Check(lunch, {
                     {"[Per.Name]", FKind::String, QStringLiteral("Ann Archer")},
                     {"[Times.Per.Name]", FKind::String, QStringLiteral("Ann Archer")},
                     {"[ per.id ]+\"!\"", FKind::String, QStringLiteral("ANN!")},
                     {"[Per.Info]", FKind::String, QStringLiteral("ANN - Ann Archer")},
                     {"[Info]", FKind::String, QStringLiteral("ANN 15/12/2026 08:00:00")},
                     {"[Job.Description]", FKind::String, QStringLiteral("Job one")},
                     {"[Dept]", FKind::String, QStringLiteral("<blank>")},
                     {"[Dept.ID]", FKind::String, QString()},
                     {"[Time HT]", FKind::String, QStringLiteral("Lunch")},
                     {"ENUMVAL([Time HT])", FKind::Integer, QStringLiteral("3")},
                     {"BREAKHRS([Time HT])", FKind::Boolean, QStringLiteral("True")},
                     {"BREAKHRS([Per.Name])", FKind::Boolean, QStringLiteral("False")},
                     {"[Location]", FKind::Integer, QStringLiteral("0")},
                     {"STR([Location])", FKind::String, QStringLiteral("0")},
                     {"[Pay Rate]", FKind::Number, QStringLiteral("0")},
                     {"[Exported]", FKind::Boolean, QStringLiteral("False")},
                     {"[Hours]", FKind::Number, QStringLiteral("8.5")},
                     {"[Seconds]", FKind::Number, QStringLiteral("30600")},
                     {"[Notes]", FKind::String, QStringLiteral("a  b")},
                     {"[In Date]", FKind::DateTime, QStringLiteral("2026-12-15 08:00:00")},
                     {"[CURLOC.ID]", FKind::Integer, QStringLiteral("0")},
                     {"[curloc.ID]+[Per.Home.ID]", FKind::Integer, QStringLiteral("0")},
                     {"CurLoc", FKind::Integer, QStringLiteral("0")},
                 });
    const Record overtime = AddRecord(m_ann, HoursType::Overtime, At(15, 17), At(15, 18));
    Check(overtime, {{"ENUMVAL([Time HT])", FKind::Integer, QStringLiteral("1")}});
    // The same code is expected whether the unknown name stands alone, in the middle of a path or
    // at its end.
    EXPECT_EQ(ErrorOf(lunch, "[nofield]"), 6136);
    EXPECT_EQ(ErrorOf(lunch, "[Per.Nothing.Name]"), 6136);
    EXPECT_EQ(ErrorOf(lunch, "[Per.Nofield]"), 6136);
}

// An enumerated field is a name whether a record stands there or not, so a script that compares it with a
// name reads without a record (as a script is checked) and runs on every record.
TEST_F(FormulaDataTest, AnEnumeratedFieldReadsAsANameWithOrWithoutARecord) {
    Record unset = m_data->Times().NewImage();
    // NewImage may fill in a default, so the field is explicitly set to Null.
    unset.Set(Times::TimeHT, Value());
    const Record stored = AddRecord(m_ann, HoursType::DoubleTime, At(15, 8), At(15, 9));
    struct Case {
        const char* name;
        const Record* record;
        const char* formula;
        FKind kind;
        const char* text;
    };
    // With no record the field is an empty name, while a Null in a record reads as "Regular".
    // ENUMVAL gives 0 for both, so only the name tells them apart.
    const Case cases[] = {
        {"no record", nullptr, "[Time HT]", FKind::String, ""},
        {"no record", nullptr, "[Time HT] = \"Overtime\"", FKind::Boolean, "False"},
        {"no record", nullptr, "ENUMVAL([Time HT])", FKind::Integer, "0"},
        {"Null stored", &unset, "[Time HT]", FKind::String, "Regular"},
        {"Null stored", &unset, "ENUMVAL([Time HT])", FKind::Integer, "0"},
        {"stored", &stored, "[Time HT] = \"DoubleTime\"", FKind::Boolean, "True"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.formula);
        FormulaSource source = FormulaSource::Of(m_data->Times());
        // A null pointer here means that there is a table definition but no record. The definition
        // alone must be enough to settle the kind of the result.
        source.record = c.record;
        const FormulaResult r = m_env.Evaluate(QString::fromUtf8(c.formula), source);
        ASSERT_EQ(r.code, 0) << r.message.toStdString();
        EXPECT_EQ(FKindName(r.value.kind), FKindName(c.kind));
        EXPECT_EQ(PlainText(r.value), QString::fromUtf8(c.text));
    }
}

TEST_F(FormulaDataTest, MissingAndEmptyRecordsReadAsEmptyValuesOrBlank) {
    // No employee has this link, so the relation leads nowhere. Its fields then read as the empty
    // value of their own kind: an empty string, 0 or False.
    const Record nobody = AddRecord(QStringLiteral("000000009999"), HoursType::Regular, At(15, 8), At(15, 9));
    const Record bob = AddRecord(m_bob, HoursType::Regular, At(15, 8), At(15, 9));
    Check(nobody, {
                      {"[Per.Name]", FKind::String, QString()},
                      {"[Per.Info]", FKind::String, QStringLiteral("<blank>")},
                      {"[Per.HoursToWork]", FKind::Number, QStringLiteral("0")},
                      {"[Per.Active]", FKind::Boolean, QStringLiteral("False")},
                  });
    // Bob's record exists and only his name is empty, so the result is "<blank>" and not the empty
    // string that a missing record gives.
    Check(bob, {{"[Per.Name]", FKind::String, QStringLiteral("<blank>")}});
}

TEST_F(FormulaDataTest, WalksLeaveTheCopiesWhereTheyStand) {
    const Record bob = AddRecord(m_bob, HoursType::Regular, At(15, 8), At(15, 9));
    MemTable& people = m_caches->PerMem();
    Record image = people.NewImage();
    // The search leaves PerMem standing on Ann. The next formula has to look up Bob, so an
    // evaluation that moved the copy and did not move it back would show in the last check.
    ASSERT_TRUE(people.FindImage(QStringLiteral("Link"), Value(m_ann), image));
    Check(bob, {{"[Per.ID]", FKind::String, QStringLiteral("BOB")}});
    // A list over PerMem reads a related column of each of its rows.
    const FormulaResult r = m_env.Evaluate(QStringLiteral("STR([Home.ID])+[Name]"), FormulaSource::Of(people));
    ASSERT_EQ(r.code, 0) << r.message.toStdString();
    // Asserted first because the next line reads through the pointer.
    ASSERT_NE(people.Current(), nullptr);
    EXPECT_EQ(people.Current()->Text(Per::Link), m_ann);
}

TEST_F(FormulaDataTest, AWorkTableNamedLikeACopyReadsAsItsTable) {
    const Record worked = AddRecord(m_ann, HoursType::Regular, At(15, 8), At(15, 16, 30));
    // Relations are registered under the name Times, so a work table called TimesMem must resolve
    // to them. The formula joins "Ann Archer", "ANN" and "J1" without separators.
    MemTable work(QStringLiteral("TimesMem"));
    work.Define(m_data->Times().Def(), QStringLiteral("Link"));
    work.Append(worked);
    const FormulaResult r = m_env.Evaluate(QStringLiteral("[Per.Name]+[Times.Per.ID]+[Job.ID]"),
                                           FormulaSource::Of(work, work.At(0)));
    ASSERT_EQ(r.code, 0) << r.message.toStdString();
    EXPECT_EQ(r.value.s, QStringLiteral("Ann ArcherANNJ1"));
}

TEST_F(FormulaDataTest, ARelationRegisteredAgainIsFollowedFromThenOn) {
    const Record work = AddRecord(m_ann, HoursType::Regular, At(15, 8), At(15, 16));
    // Reading the name before the change matters: a path remembered from this evaluation would
    // give a stale answer after the relation is registered again.
    Check(work, {{"[Per.Name]", FKind::String, QStringLiteral("Ann Archer")}});
    EXPECT_EQ(ErrorOf(work, "[Per.Description]"), 6136);
    // Now the name leads to the jobs, which have a Description and no Name.
    m_env.Registry().RegisterRelation(QStringLiteral("Times"), &m_caches->AcctMem(), QStringLiteral("Per"),
                                      QStringLiteral("Job"));
    Check(work, {{"[Per.Description]", FKind::String, QStringLiteral("Job one")}});
    EXPECT_EQ(ErrorOf(work, "[Per.Name]"), 6136);
}

TEST_F(FormulaDataTest, AFieldIsFoundByItsNameInADefinitionMadeWhereAnotherStood) {
    // Work tables come and go between runs; a new definition at the old one's address must not be read
    // by the old one's field positions.
    std::optional<TableDef> def;
    // B stands at positions 1, 0, 2 and 0 in turn, so a position remembered from one shape reads
    // the wrong field, or none, in the next.
    const std::vector<std::vector<const char*>> shapes = {{"A", "B"}, {"B", "A"}, {"C", "A", "B"}, {"B"}};
    for (const auto& fields : shapes) {
        // emplace destroys the old definition and builds the new one in the same storage, so the
        // address stays the same while the fields change.
        def.emplace(QStringLiteral("Work"));
        std::vector<Value> values;
        for (const char* name : fields) {
            def->DefineText(QString::fromLatin1(name), 10);
            // Each value is its field's name in lower case. A read from the wrong position
            // therefore gives "a" or "c" instead of "b".
            values.emplace_back(QString::fromLatin1(name).toLower());
        }
        const Record record(&*def, values);
        const FormulaResult r = m_env.Evaluate(QStringLiteral("[B]+[b]"), {QStringLiteral("Work"), &*def, &record});
        ASSERT_EQ(r.code, 0) << r.message.toStdString();
        EXPECT_EQ(PlainText(r.value), QStringLiteral("bb"));
    }
    def.emplace(QStringLiteral("Work"));
    def->DefineText(QStringLiteral("A"), 10);
    const Record record(&*def, {Value(QStringLiteral("a"))});
    // B was found in each of the earlier definitions at this address, yet it must be unknown in
    // this one.
    EXPECT_EQ(m_env.Evaluate(QStringLiteral("[B]"), {QStringLiteral("Work"), &*def, &record}).code, 6136);
}

// The day count is taken from the In Date of the record whose field was read last. 22:00 on the
// 15th to 02:00 on the 16th gives "+ 1". Midnight directly after the In Date is treated as the end
// of that day and shows no count, while midnight a day later gives "+ 2".
TEST_F(FormulaDataTest, OutTimeCountsTheDaysAfterTheInDateOfTheLastField) {
    const Record night = AddRecord(m_ann, HoursType::Regular, At(15, 22), At(16, 2));
    const Record toMidnight = AddRecord(m_ann, HoursType::Regular, At(15, 22), At(16, 0));
    const Record long_ = AddRecord(m_ann, HoursType::Regular, At(15, 22), At(17, 0));
    Check(night, {{"OUTTIME([Out Date])", FKind::String, QStringLiteral("02:00 + 1")}});
    Check(toMidnight, {{"OUTTIME([Out Date])", FKind::String, QStringLiteral("00:00")}});
    Check(long_, {{"OUTTIME([Out Date])", FKind::String, QStringLiteral("00:00 + 2")}});
    // The clocked-in row's info text is a nested evaluation: it leaves this one's last field alone.
    Record in = m_data->In().NewImage();
    // This row makes [Per.In.Info] lead somewhere, so that reading it really evaluates an info
    // expression.
    in.Set(In::Emp, m_ann);
    in.Set(In::InDate, At(16, 1));
    m_data->In().InsertImage(in);
    // The second term is multiplied by 0 and leaves the time as it is. It is there because it runs
    // after [Out Date] has been read and would spoil the result if the nested evaluation replaced
    // the last field.
    Check(night, {{"OUTTIME([Out Date]+0*LEN([Per.In.Info]))", FKind::String, QStringLiteral("02:00 + 1")},
                  {"[Per.In.Info]", FKind::String, QStringLiteral("ANN 16/12/2026 01:00:00")}});
}

TEST_F(FormulaDataTest, TimeKeepingFunctions) {
    // With the lunch added next, the job holds 8.5 + 1 = 9.5 hours, so JobPhaseHrs gives 34200
    // seconds: it counts the lunch. ABSENT does not take the lunch as attendance. Of the weekdays
    // 14 to 18 only the 15th is worked, which leaves 4.
    const Record worked = AddRecord(m_ann, HoursType::Regular, At(15, 8), At(15, 16, 30));
    (void)AddRecord(m_ann, HoursType::Lunch, At(16, 12), At(16, 13));
    const QString ann = m_ann;
    // EMPLIST shows ID and name for a single employee but only the IDs for several, and an unknown
    // link among several leaves its place empty. It also accepts a link in its display form.
    // MONTHREQ is 184 because December 2026 has 23 weekdays of 8 hours. An empty phase makes
    // PHASEEST cover the whole job.
    const QString rows[][2] = {
        {QStringLiteral("EMPLIST(\"%1\")").arg(ann), QStringLiteral("ANN - Ann Archer")},
        {QStringLiteral("EMPLIST(\"0-9999\")"), QStringLiteral("0-9999 - (user no longer on file)")},
        {QStringLiteral("EMPLIST(\"%1 %2\")").arg(ann, m_bob), QStringLiteral("ANN; BOB")},
        {QStringLiteral("EMPLIST(\"%1 000000009999\")").arg(ann), QStringLiteral("ANN; ")},
        {QStringLiteral("EMPLIST(\"%1 %2\")").arg(Link::Display(ann), m_bob), QStringLiteral("ANN; BOB")},
        {QStringLiteral("MONTHREQ({1/12/2026},\"%1\")").arg(ann), QStringLiteral("184")},
        {QStringLiteral("MONTHREQ({1/12/2026},\"nobody\")"), QStringLiteral("0")},
        {QStringLiteral("PHASEEST(\"%1\",\"%2\")").arg(m_job, m_phase), QStringLiteral("9000")},
        {QStringLiteral("PHASEEST(\"%1\",\"\")").arg(m_job), QStringLiteral("9000")},
        {QStringLiteral("PHASEEST(\"nojob\",\"\")"), QStringLiteral("0")},
        {QStringLiteral("PHASEESTSTR(\"%1\",\"%2\")").arg(m_job, m_phase), QStringLiteral("2:30")},
        {QStringLiteral("PHASEESTSTR(\"%1\",\"\")").arg(m_freeJob), QStringLiteral("Non-Quoted")},
        {QStringLiteral("JobPhaseHrs(\"%1\",\"%2\")").arg(m_job, m_phase), QStringLiteral("34200")},
        {QStringLiteral("JobPhaseHrs(\"%1\",\"\")").arg(m_freeJob), QStringLiteral("0")},
        {QStringLiteral("MISSING({15/12/2026})"), QString()},
        {QStringLiteral("MISSING({14/12/2026})"), QStringLiteral("0")},
        {QStringLiteral("ABSENT(\"%1\",{14/12/2026},{20/12/2026})").arg(ann), QStringLiteral("4")},
        {QStringLiteral("ISLATE(\"%1\")").arg(ann), QStringLiteral("False")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0].toStdString());
        const FormulaResult r = m_env.Evaluate(row[0], FormulaSource::Of(m_data->Times(), worked));
        ASSERT_EQ(r.code, 0) << r.message.toStdString();
        EXPECT_EQ(PlainText(r.value), row[1]);
    }
    // The Times table's own position is where it was.
    m_data->Times().SetCurrent(worked);
    (void)m_env.Evaluate(QStringLiteral("MISSING({14/12/2026})+STR(ABSENT(\"%1\",{14/12/2026},{15/12/2026}))").arg(ann));
    // MISSING and ABSENT look through time records, so they must not leave the table on another
    // row than the one it was set to.
    EXPECT_EQ(m_data->Times().Current()->Text(Times::Link), worked.Text(Times::Link));
}

TEST_F(FormulaDataTest, GlobalVariablesReadTheirStorageAtEveryUse) {
    NoLauncher launcher;
    NoTaskbar taskbar;
    CurrentUser user(*m_data, AccessWorkstation{}, launcher, taskbar);
    // The profiles are handed over before the first login.
    user.SetProfiles(EnsureBuiltInProfiles(m_data->Sp()));
    EXPECT_EQ(PlainText(m_env.Evaluate(QStringLiteral("CURUSER")).value), QString());
    // The same formula is evaluated before the login, during it and after the logout. A value kept
    // from an earlier evaluation would fail one of the three.
    user.LogIn(m_ann);
    EXPECT_EQ(PlainText(m_env.Evaluate(QStringLiteral("CURUSER")).value), m_ann);
    user.LogOut();
    EXPECT_EQ(PlainText(m_env.Evaluate(QStringLiteral("CURUSER")).value), QString());
    m_module.Choices().sdate = At(1, 0);
    m_module.Choices().selJob = QStringLiteral("J1");
    // The variables are found whatever their case: the formula writes seljob for selJob. The date
    // is turned into text and joined to the job, giving 01/12/2026J1.
    EXPECT_EQ(PlainText(m_env.Evaluate(QStringLiteral("DTOS(sdate)+seljob")).value), QStringLiteral("01/12/2026J1"));
    // The variable is registered with a callback, so its value is asked for when a formula uses
    // it.
    m_module.RegisterReportVariable(QStringLiteral("PageNr"), kTypeInteger, [] { return FValue::Integer(2); });
    EXPECT_EQ(PlainText(m_env.Evaluate(QStringLiteral("PageNr")).value), QStringLiteral("2"));
    m_module.ClearReportVariables();
    // After the clearing, the name must be unknown again and give an error, not the last value.
    EXPECT_EQ(m_env.Evaluate(QStringLiteral("PageNr")).code, 6135);
    // These are totals of all that is registered, so adding a global, relation or function means
    // changing the number here. PageNr is already cleared and not among the 15.
    EXPECT_EQ(m_env.Registry().Globals().Entries().size(), 15u);
    EXPECT_EQ(m_env.Registry().RelationCount(), 32u);
    EXPECT_EQ(m_env.Registry().Functions().Entries().size(), 55u);
}

TEST_F(FormulaDataTest, InfoExpressionsOfTheTables) {
    const Record worked = AddRecord(m_ann, HoursType::Regular, At(15, 8), At(15, 9));
    Record mail = m_data->Mail().NewImage();
    mail.Set(Mail::Subject, QStringLiteral("Hello"));
    mail.Set(Mail::From, m_ann);
    m_data->Mail().InsertImage(mail);
    const auto storedMail = m_data->Mail().First(Query());
    const auto logEntry = m_data->Log().First(Query());
    // Both optionals are dereferenced below, so the test must stop here if either record is
    // missing.
    ASSERT_TRUE(storedMail && logEntry);
    EXPECT_EQ(m_data->Times().InfoText(worked), QStringLiteral("ANN 15/12/2026 08:00:00"));
    // The test sets no date on the mail. The time shown is the one it received when it was
    // written, the same as in the log entry.
    EXPECT_EQ(m_data->Mail().InfoText(*storedMail), QStringLiteral("Hello 16/12/2026 10:15:20"));
    EXPECT_EQ(m_data->Log().InfoText(*logEntry), QStringLiteral("Location: 0 16/12/2026 10:15:20"));
    const FormulaResult sender =
        m_env.Evaluate(QStringLiteral("[FROM.Name]"), FormulaSource::Of(m_data->Mail(), *storedMail));
    // The From field holds Ann's link, and the relation of that name leads to her record even when
    // written in capitals.
    EXPECT_EQ(PlainText(sender.value), QStringLiteral("Ann Archer"));
}

TEST_F(FormulaDataTest, AnInfoExpressionThatReadsItselfStopsAtTheDepthLimit) {
    const Record worked = AddRecord(m_ann, HoursType::Regular, At(15, 8), At(15, 9));
    // The info text of a Times record now asks for its own info text, so each evaluation starts
    // another until the limit stops it.
    m_data->Times().infoExpression = QStringLiteral("[Info]");
    const FormulaResult r = m_env.Evaluate(QStringLiteral("[Info]"), FormulaSource::Of(m_data->Times(), worked));
    EXPECT_EQ(r.code, 6140) << r.message.toStdString();
    EXPECT_EQ(m_env.LastError().code, 6140);
    // The depth must be back at 0 after the failure. If the levels were not given back, later
    // formulas would start closer to the limit or fail at once, which the plain 1+1 below also
    // checks.
    EXPECT_EQ(m_env.Depth(), 0);
    EXPECT_EQ(m_env.Evaluate(QStringLiteral("1+1"), FormulaSource::Of(m_data->Times(), worked)).code, 0);
}

TEST_F(FormulaDataTest, TheWritePathsInfoTextLeavesTheLastErrorAlone) {
    (void)m_env.Evaluate(QStringLiteral("1 2"));
    (void)AddRecord(m_ann, HoursType::Regular, At(15, 8), At(15, 9));
    // The faulty formula "1 2" left code 6131. Adding a record evaluates an info text for the log,
    // and that inner success must not wipe out the error a caller may still want to read.
    EXPECT_EQ(m_env.LastError().code, 6131);
}

TEST_F(FormulaDataTest, LogEntriesShowInfoTextsAndRelatedRecords) {
    const QString cat = AddEmployee(QStringLiteral("CAT"), QStringLiteral("Cat Cole"));
    Record r = AddRecord(m_ann, HoursType::Regular, At(15, 8), At(15, 9));
    // Code 4 marks the entry for an added record and code 2 the one for a changed record. The key
    // and the file ID narrow the search to this Times record, as the employees and accounts are
    // logged too.
    const Query added = Query().Equals(LogTable::Key, r.Text(Times::Link)).Equals(LogTable::FileID, QStringLiteral("TIMES")).Equals(LogTable::Code, 4);
    const auto add = m_data->Log().First(added);
    ASSERT_TRUE(add);
    // The entry opens with the record's info text on a line of its own. After that a field takes
    // one line for its name and one for its value, with links shown as the info text of the record
    // they lead to.
    EXPECT_TRUE(add->Text(LogTable::Data).startsWith(QStringLiteral("ANN 15/12/2026 08:00:00\r\n")))
        << add->Text(LogTable::Data).toStdString();
    EXPECT_TRUE(add->Text(LogTable::Data).contains(QStringLiteral("Emp\r\nANN - Ann Archer\r\n")));
    EXPECT_TRUE(add->Text(LogTable::Data).contains(QStringLiteral("Job\r\nJ1 - Job one\r\n")));
    // The table is positioned on the record before Emp is changed, because the entry for the
    // change needs the old value as well as the new one.
    m_data->Times().SetCurrent(r);
    r.Set(Times::Emp, cat);
    ASSERT_TRUE(m_data->Times().UpdateImage(r));
    const auto change = m_data->Log().First(
        Query().Equals(LogTable::Key, r.Text(Times::Link)).Equals(LogTable::FileID, QStringLiteral("TIMES")).Equals(LogTable::Code, 2));
    ASSERT_TRUE(change);
    // The heading uses the record as it is after the change, so it names CAT.
    EXPECT_TRUE(change->Text(LogTable::Data).startsWith(QStringLiteral("CAT 15/12/2026 08:00:00\r\n")));
    // A changed field lists its name, then the old value, then the new one.
    EXPECT_TRUE(change->Text(LogTable::Data).contains(QStringLiteral("Emp\r\nANN - Ann Archer\r\nCAT - Cat Cole\r\n")))
        << change->Text(LogTable::Data).toStdString();
}

}  // namespace
}  // namespace horvik::test
