/*
 * Feeds small report scripts to the reader and checks either the error it raises or the report
 * definition it builds. ReadError serves the rejected scripts and Read the accepted ones; both
 * come from ReportFixture. A definition is inspected through its bands, found by name, whose
 * fields and accumulators point at one another across bands. User rights and location settings
 * have to be in place before Read, because the reader decides while reading which fields and
 * panels to create. Read hands back a reference, and the tests finish with one report before they
 * read the next.
 */
#include "reports/formula/FormulaEnvironment.h"
#include "store/schema/LocTable.h"

#include "reports/ReportFixture.h"

namespace horvik::test {
namespace {

using ScriptReaderTest = ReportFixture;

TEST_F(ScriptReaderTest, ErrorsNameTheirCodeLineAndColumn) {
    struct Case {
        const char* script;
        int code;
        int line;
        int column;  // -1: not checked
    };
    const Case cases[] = {
        {"FIELD [Name]", 6154, 1, -1},
        {"DATA Per\nBAND DETAILS", 6136, 2, -1},
        {"DATA Per\n\nFROB x", 6163, 3, 5},
        {"DATA Times\nWHEN [hours]", 6162, 2, -1},
        {"DATA Nothing", 6136, 1, -1},
        {"; only a comment\n", 6154, 2, 0},
        {"DATA Per\nASK NOTHING", 6136, 2, -1},
        {"DATA Per\nSORT [Name] \\ [Name]", 6137, 2, -1},
        {"DATA Per NOINDEX", 6136, 1, -1},
        {"DATA Per\nGROUP G [nofield]", 6136, 2, -1},
        {"DATA Per\nHEADER NOBAND", 6136, 2, -1},
        {"DATA Per\nBAND DETAIL \\W [Name]", 6162, 2, -1},
        {"DATA Per\nFIELD [Name] \\R9 SUM", 6136, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ScriptError e = ReadError(QString::fromUtf8(c.script));
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.line, c.line);
        if (c.column >= 0) {
            EXPECT_EQ(e.column, c.column);
        }
        // Shown has to carry the position in this form for each error, whether or not the exact
        // column is checked.
        EXPECT_TRUE(e.Shown().contains(QStringLiteral("\nLine: ") + QString::number(c.line) + QStringLiteral("  Col: ")));
    }
    // The column lies just past the word that failed, with the indentation counted: two blanks and
    // the four letters of FROB give 7, where the unindented FROB above gave 5. The script line is
    // repeated in the message with its blanks kept.
    const ScriptError e = ReadError(QStringLiteral("DATA Per\n  FROB x"));
    EXPECT_EQ(e.Shown(), QStringLiteral("Unknown script command\n  FROB x\nLine: 2  Col: 7"));
}

TEST_F(ScriptReaderTest, AcceptedScriptsBuildTheirDefinition) {
    // Comments, CHAINTO, SQL and DATA are all allowed before DATA; SQL skips the line after it.
    TReport& r = Read(QStringLiteral("; comment\nCHAINTO next one\nSQL\nselect * from Per\nDATA Per ID\\\"A\"\\\"M\"\n"
                                     "PAGE 11 8\nSORT [Name] | [ID] \\ [Active]\nWHEN [Active]\nASK DATERANGE\nCOUNT 1 \\ 3 \\ n"));
    // Names are stored in upper case: "next one" becomes NEXT ONE here, and the count name n
    // becomes N below.
    EXPECT_EQ(r.chainTo, QStringLiteral("NEXT ONE"));
    EXPECT_EQ(r.dataKind, TReport::DataKind::Copy);
    EXPECT_EQ(r.keyIndex, QStringLiteral("ID"));
    // The key bounds keep their quotation marks, so "A" is stored with its quotes and not as a
    // bare letter.
    EXPECT_EQ(r.keyFrom, QStringList{QStringLiteral("\"A\"")});
    EXPECT_EQ(r.keyTo, QStringList{QStringLiteral("\"M\"")});
    EXPECT_EQ(r.pageWidth, 11);
    EXPECT_EQ(r.pageHeight, 8);
    // In SORT a vertical bar separates the keys and a backslash starts the condition, so [Active]
    // must not turn up among the keys.
    EXPECT_EQ(r.sortKeys, (QStringList{QStringLiteral("[Name]"), QStringLiteral("[ID]")}));
    EXPECT_EQ(r.sortCondition, QStringLiteral("[Active]"));
    EXPECT_EQ(r.when, QStringLiteral("[Active]"));
    EXPECT_TRUE(r.Asks(AskPanel::DateRange));
    EXPECT_EQ(r.countName, QStringLiteral("N"));
    // DATA makes the page header current.
    EXPECT_EQ(r.current, r.Band(QStringLiteral("PAGEHEADER")));
    EXPECT_EQ(Read(QStringLiteral("DATA Times")).dataKind, TReport::DataKind::TimesMem);
    EXPECT_EQ(Read(QStringLiteral("DATA Log")).dataKind, TReport::DataKind::Table);
    const TReport& exported = Read(QStringLiteral("EXPORTASCII\nDATA Per"));
    // With EXPORTASCII in front, DATA leaves the detail band current in place of the page header,
    // so a FIELD that follows lands there without a BAND line.
    EXPECT_EQ(exported.current, exported.Band(QStringLiteral("DETAIL")));
}

TEST_F(ScriptReaderTest, FieldsFollowOneAnotherOrStartNewLines) {
    // Regular Arial 10: a character 0.12 inch, a line 1/6 inch.
    constexpr double kChar = 0.12;
    // The divisor is a double on purpose: 10 / 60 in whole numbers would give 0 and put each line
    // on top of the last.
    constexpr double kLine = 10 / 60.0;
    struct Case {
        const char* fields;  // the last field is checked
        double x;
        double y;
        double width;
        Justify justify;
    };
    const Case cases[] = {
        {"FIELD [Name] \\;\nFIELD [ID]", 0.3, kLine, 20 * kChar, Justify::Left},
        {"FIELD [Name] \\;;\nFIELD [ID]", 0.3, 2 * kLine, 20 * kChar, Justify::Left},
        {"FIELD [Name]\nFIELD [ID]", 0.3 + 20 * kChar + kChar, 0, 20 * kChar, Justify::Left},
        {"FIELD [Name] \\W 30 \\JR", 0.3, 0, 30 * kChar, Justify::Right},
        {"FIELD [Name] \\JC", 0.3, 0, 20 * kChar, Justify::Centre},
        {"FIELD [ID] \\POS 1.5 0.5 \\WID 2", 1.5, 0.5, 2, Justify::Left},
        {"FIELD [ID] \\@3 2", 2 * kChar, kLine, 20 * kChar, Justify::Left},
        {"FIELD 1=1", 0.3, 0, 4 * kChar, Justify::Left},
        {"FIELD LEN(\"ab\")", 0.3, 0, 9 * kChar, Justify::Left},
        {"FIELD 1.5", 0.3, 0, 10 * kChar, Justify::Left},
        {"FIELD TODAY", 0.3, 0, 20 * kChar, Justify::Left},
        {"FIELD [Name] \\LX", 0.3, 0, 20 * kChar + 0.06, Justify::Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // BAND DETAIL is needed because DATA leaves the page header current; without it the fields
        // would not be in the band that is checked.
        TReport& r = Read(QStringLiteral("DATA Per\nBAND DETAIL\n") + QString::fromUtf8(c.fields));
        const TRptList& detail = *r.Band(QStringLiteral("DETAIL"));
        ASSERT_FALSE(detail.fields.empty());
        const TRptFld& f = *detail.fields.back();
        EXPECT_NEAR(f.x, c.x, 1e-9);
        EXPECT_NEAR(f.y, c.y, 1e-9);
        EXPECT_NEAR(f.width, c.width, 1e-9);
        EXPECT_EQ(f.justify, c.justify);
    }
    // The second number after W gives the decimals, here 3. A date field without a picture of its
    // own gets "c".
    TReport& r = Read(QStringLiteral("DATA Per\nBAND DETAIL\nFIELD 1.5 \\W 8 3\nFIELD TODAY\nFIELD [Name] \\LA \\LB \\;;"));
    const TRptList& detail = *r.Band(QStringLiteral("DETAIL"));
    EXPECT_EQ(detail.fields[0]->decimals, 3);
    EXPECT_EQ(detail.fields[1]->picture, QStringLiteral("c"));
    // The band reaches the lowest field bottom: its line, the two rules and the blank line after it.
    EXPECT_NEAR(detail.height, 2 * kLine + 0.06, 1e-9);
}

TEST_F(ScriptReaderTest, TimeFieldsFollowTheLocationAndThePayRight) {
    struct Case {
        const char* field;
        bool canSeePay;
        bool created;
        const char* formula;
        const char* picture;
    };
    // Hours are computed from seconds: the name is replaced inside the whole expression, keeping a
    // lower-case spelling, and the picture H turns the result back into hours. The three rates
    // disappear without the pay right, and the blanks and small letters of "[ dt rate ]" do not
    // hide it from that check. A field that is not allowed is left out without an error, so the
    // same script can serve users with different rights.
    const Case cases[] = {
        {"[Hours]", true, true, "[Seconds]", "H"},
        {"[hours] * 2", true, true, "[seconds] * 2", "H"},
        {"[Pay Rate]", false, false, "", ""},
        {"[OT Rate] * 2", false, false, "", ""},
        {"[ dt rate ]", false, false, "", ""},
        {"[Pay Rate]", true, true, "[Pay Rate]", ""},
        {"[Location]", true, false, "", ""},
        {"[Production]", true, false, "", ""},
        {"[job.id]", true, false, "", ""},
        {"[In Date]", true, true, "[In Date]", "ddddd t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        m_s.canSeePay = c.canSeePay;
        TReport& r = Read(QStringLiteral("DATA Times\nBAND DETAIL\nFIELD ") + QString::fromUtf8(c.field));
        const TRptList& detail = *r.Band(QStringLiteral("DETAIL"));
        ASSERT_EQ(detail.fields.size(), c.created ? 1U : 0U);
        if (!c.created) continue;
        EXPECT_EQ(detail.fields[0]->formula, QString::fromUtf8(c.formula));
        EXPECT_EQ(detail.fields[0]->picture, QString::fromUtf8(c.picture));
    }
    // Switched on only after the loop, because the table expects job.id to be dropped while the
    // setting is off.
    Config().Set(Loc::BoClkInJob, true);
    EXPECT_EQ(Read(QStringLiteral("DATA Times\nBAND DETAIL\nFIELD [job.id]")).Band(QStringLiteral("DETAIL"))->fields.size(), 1U);
}

TEST_F(ScriptReaderTest, HeadingsGoToTheHeadingBand) {
    TReport& r = Read(QStringLiteral("DATA Times\nBAND DETAIL\nFIELD [Hours] \\H\nFIELD [Emp] \\HS Worker \"A\"\nFIELD 1+1 \\H"));
    const TRptList& header = *r.Band(QStringLiteral("PAGEHEADER"));
    ASSERT_EQ(header.fields.size(), 3U);
    const TRptList& detail = *r.Band(QStringLiteral("DETAIL"));
    QStringList texts;
    for (const auto& f : header.fields) {
        EXPECT_TRUE(f->heading);
        EXPECT_TRUE(f->ruleBelow);
        EXPECT_NEAR(f->y, 0.12, 1e-9);
        texts << f->formula;
    }
    // The heading text becomes a quoted formula, so the double quotes around A are turned into
    // single ones and cannot end it early. A bare H takes the field's own heading, or the
    // expression itself for 1+1. "Hours (hh:mm)" has 13 characters, which is the width its detail
    // field is given.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("\"Hours (hh:mm)\""), QStringLiteral("\"Worker 'A'\""),
                                  QStringLiteral("\"1+1\"")}));
    // A heading widens its field and the heading field lies above it.
    EXPECT_EQ(detail.fields[0]->widthChars, 13);
    EXPECT_NEAR(header.fields[1]->x, detail.fields[1]->x, 1e-9);
    EXPECT_NEAR(header.fields[1]->width, detail.fields[1]->width, 1e-9);
}

TEST_F(ScriptReaderTest, RunningTotalsExpandIntoEveryOuterFooter) {
    TReport& r = Read(QStringLiteral("DATA Times\nGROUP EMP [emp] \\[per.name]\nGROUP DEPT [dept.id]\n"
                                     "BAND EMPFOOTER\nFIELD [Hours] \\SR SUM \\N HRS"));
    const TRptList& detail = *r.Band(QStringLiteral("DETAIL"));
    const TRptList& emp = *r.Band(QStringLiteral("EMPFOOTER"));
    const TRptList& dept = *r.Band(QStringLiteral("DEPTFOOTER"));
    const TRptList& report = *r.Band(QStringLiteral("REPORTFOOTER"));
    // The group's own total sums the details and restarts with each employee.
    ASSERT_EQ(detail.vars.size(), 1U);
    EXPECT_EQ(detail.vars[0]->aggregate, Aggregate::Sum);
    // Level 1 is the innermost group, EMP. DEPT is level 2, and 255 stands for the report as a
    // whole.
    EXPECT_EQ(detail.vars[0]->resetLevel, 1);
    ASSERT_EQ(emp.fields.size(), 1U);
    // The field points at the very accumulator owned by the detail band, not at a copy, so it
    // shows what the details have added up.
    EXPECT_EQ(emp.fields[0]->accumulator, detail.vars[0].get());
    // Each outer level totals the level below it.
    ASSERT_EQ(emp.vars.size(), 1U);
    // An accumulator lives in the band whose printing feeds it. DEPTHRS therefore sits in the
    // employee footer, takes the employee's total each time that footer comes and starts again
    // with the next department: employees with 8 and 7 hours give a department total of 15.
    EXPECT_EQ(emp.vars[0]->source, detail.vars[0].get());
    EXPECT_EQ(emp.vars[0]->resetLevel, 2);
    EXPECT_EQ(emp.vars[0]->name, QStringLiteral("DEPTHRS"));
    ASSERT_EQ(dept.vars.size(), 1U);
    EXPECT_EQ(dept.vars[0]->source, emp.vars[0].get());
    EXPECT_EQ(dept.vars[0]->resetLevel, 255);
    EXPECT_EQ(dept.vars[0]->name, QStringLiteral("REPORTHRS"));
    // A total and its label in each outer footer; the label ends 0.1 inch left of the total.
    ASSERT_EQ(dept.fields.size(), 2U);
    EXPECT_EQ(dept.fields[1]->formula, QStringLiteral("[dept.id] + \" totals:\""));
    // The label was created after its total but is placed before it, so its right edge is computed
    // back from the left edge of the total.
    EXPECT_NEAR(dept.fields[1]->x + dept.fields[1]->width, dept.fields[0]->x - 0.1, 1e-9);
    ASSERT_EQ(report.fields.size(), 2U);
    EXPECT_EQ(report.fields[1]->formula, QStringLiteral("\"Report totals:\""));
    EXPECT_TRUE(report.hasTotalsLabel);
    // The group header shows the label formula.
    ASSERT_EQ(r.Band(QStringLiteral("EMPHEADER"))->fields.size(), 1U);
    EXPECT_EQ(r.groups[0]->labelFormula, QStringLiteral("[per.name]"));
}

TEST_F(ScriptReaderTest, GroupBandAndVarOptions) {
    TReport& r = Read(QStringLiteral("DATA Times\nGROUP EMP [emp] \\EA \\AllEmps \\W 12 \\PAYSUM\nGROUP DEPT [dept]\n"
                                     "BAND DETAIL \\F Courier, 12 bold italics Red \\L 2 \\HIDE\n"
                                     "VAR [Hours]\nVAR [Hours] \\R 2 \\S AVG [Seconds] \\N avg \\P 1 \\W [Hours] > 1\n"
                                     "BAND EMPFOOTER\nVAR [Hours]\nBAND REPORTFOOTER\nVAR [Hours] \\R 1\nVAR\n"
                                     "BAND DEPTHEADER \\J EMPHEADER\nBAND EMPHEADER \\JENDJUMP\nTITLE \"Hours\""));
    // The script sets as many options as possible in one reading, and the checks below follow the
    // bands one by one. A later BAND line goes back to a band that already exists, so the order of
    // the lines is not the order of printing.
    const TRptGroup& emp = *r.groups[0];
    EXPECT_EQ(emp.number, 1);
    EXPECT_EQ(r.groups[1]->number, 2);
    EXPECT_TRUE(emp.newPage);
    EXPECT_TRUE(emp.allEmpsOnly);
    EXPECT_EQ(emp.valueWidth, 12);
    EXPECT_TRUE(emp.footer->paySum);
    EXPECT_TRUE(r.payPanel);
    const TRptList& detail = *r.Band(QStringLiteral("DETAIL"));
    EXPECT_EQ(detail.font.name, QStringLiteral("Courier"));
    EXPECT_EQ(detail.font.size, 12);
    EXPECT_EQ(detail.font.style, ReportFont::kBold | ReportFont::kItalic);
    // Red is the lowest byte of the colour number, not the highest.
    EXPECT_EQ(detail.font.color, 0x0000FF);
    EXPECT_EQ(detail.lines, 2);
    EXPECT_TRUE(detail.hidden);
    ASSERT_EQ(detail.vars.size(), 2U);
    // A VAR without R gets its level from its band: 0 in the detail band, and 1, the group's own
    // number, in the employee footer further down.
    EXPECT_EQ(detail.vars[0]->resetLevel, 0);
    const TRptVar& avg = *detail.vars[1];
    EXPECT_EQ(avg.resetLevel, 2);
    EXPECT_EQ(avg.aggregate, Aggregate::Avg);
    EXPECT_EQ(avg.weight, QStringLiteral("[Seconds]"));
    EXPECT_EQ(avg.name, QStringLiteral("AVG"));
    EXPECT_EQ(avg.decimals, 1);
    EXPECT_EQ(avg.condition, QStringLiteral("[Hours] > 1"));
    // The accumulator is stored as AVG and found as avg, so formulas may spell the name in either
    // case.
    EXPECT_NE(m_env.Registry().ReportVariables().Find(QStringLiteral("avg")), nullptr);
    EXPECT_EQ(r.Band(QStringLiteral("EMPFOOTER"))->vars[0]->resetLevel, 1);
    // The report footer's accumulators restart only with the report, whatever R says.
    ASSERT_EQ(r.Band(QStringLiteral("REPORTFOOTER"))->vars.size(), 1U);
    EXPECT_EQ(r.Band(QStringLiteral("REPORTFOOTER"))->vars[0]->resetLevel, 255);
    // The report footer got a single accumulator although two VAR lines follow its BAND line: the
    // empty VAR creates none and raises no error.
    EXPECT_EQ(r.Band(QStringLiteral("DEPTHEADER"))->jumpTarget, QStringLiteral("EMPHEADER"));
    EXPECT_TRUE(r.Band(QStringLiteral("EMPHEADER"))->endJump);
    EXPECT_TRUE(r.title);
    EXPECT_EQ(r.Band(QStringLiteral("PAGEHEADER"))->fields.size(), 2U);
    EXPECT_NE(m_env.Registry().ReportVariables().Find(QStringLiteral("PageNr")), nullptr);
    EXPECT_NE(m_env.Registry().ReportVariables().Find(QStringLiteral("PDATETIME")), nullptr);
    // Without the pay right PAYSUM does nothing.
    m_s.canSeePay = false;
    EXPECT_FALSE(Read(QStringLiteral("DATA Times\nGROUP EMP [emp] \\PAYSUM")).groups[0]->footer->paySum);
}

TEST_F(ScriptReaderTest, AskPanelsFollowTheUser) {
    struct Case {
        const char* user;  // "" nobody, else the employee's link is taken
        bool ownTimes;
        bool password;
    };
    const Case cases[] = {{"ANN", false, false}, {"ANN", true, true}, {"", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + (c.ownTimes ? " own times" : ""));
        // The user text is only a switch: a filled one stands for Ann's link and an empty one for
        // nobody logged in.
        m_s.userLink = QByteArray(c.user).isEmpty() ? QString() : m_ann;
        m_s.ownTimesOnly = c.ownTimes;
        // Emptied before each reading. Otherwise the link left by the first case would satisfy the
        // second one even if the reader no longer set it.
        m_module.Choices().curEmp.clear();
        TReport& r = Read(QStringLiteral("DATA Times\nASK CUREMP\nASK LATEGRACE"));
        EXPECT_TRUE(r.Asks(AskPanel::CurEmp));
        EXPECT_TRUE(r.Asks(AskPanel::LateGrace));
        // The password is asked when nobody is logged in or when the user may see only his own
        // times, and the choice of all employees is offered in exactly the opposite case.
        EXPECT_EQ(r.askPassword, c.password);
        EXPECT_EQ(r.allEmployeesChoice, !c.password);
        EXPECT_EQ(m_module.Choices().curEmp, m_s.userLink);
    }
}

}  // namespace
}  // namespace horvik::test
