/*
 * Drives the record screens, the log texts and the log viewer against real tables, with the user's
 * answers queued in advance. A typical test puts rows on file, opens a screen, starts an edit,
 * types through SetControlValue and saves with Post or PostEdit. The outcome is then read from the
 * screen's state, from the stored rows and log entries, and from the messages, questions and
 * dialogs that the interaction object recorded. An answer has to be queued before the command that
 * asks for it. Rights, clock and recorded messages are shared by the cases of a loop, so a case
 * that depends on them sets or clears them first.
 */
#include "core/Link.h"
#include "core/LogCodes.h"
#include "store/screens/ChgLogForm.h"
#include "store/screens/LogDisplay.h"
#include "store/screens/SaveChg.h"
#include "store/screens/TableScreens.h"

#include <functional>

#include "ScreenFixture.h"

namespace horvik::test {
namespace {

class RecordScreenTest : public ScreenFixture {
protected:
    // A job (type 0) or phase (type 1) on file; its link.
    QString AddAcct(const QString& id, int type) {
        // The link is read from the image after the insert, so callers can use it as the key of
        // the stored row, for example as the job or phase of an estimate.
        Record r = m_data->Acct().NewImage();
        r.Set(Acct::ID, Value(id));
        r.Set(Acct::AcctType, Value(type));
        m_data->Acct().InsertImage(r);
        return r.Text(Acct::Link);
    }
    std::unique_ptr<TBrowScr> Screen(Tdb& table, std::vector<ControlSpec> controls = {}) {
        // The controls are handed over before the screen opens. With none given, a test can still
        // use the rows, buttons and commands.
        auto s = std::make_unique<TBrowScr>(table, Context(), table.recordCaption);
        s->SetControls(std::move(controls));
        s->OpenBrowsing();
        return s;
    }
    // The SaveChg the next dialog shows, answered as given.
    void AnswerSaveChg(SaveChgAnswer answer, std::vector<SaveChg::Row>* rows, QString* heading = nullptr) {
        // The lambda runs later, when the screen shows its dialog, so it copies the answer and the
        // pointers. What rows and heading point to must therefore still exist at that time. The
        // cast to a reference throws if some other dialog turns up, so a wrong dialog cannot pass
        // unnoticed.
        m_interaction.QueueDialog([=](DialogModel& d) {
            auto& dialog = dynamic_cast<SaveChg&>(d);
            if (rows != nullptr) *rows = dialog.Rows();
            if (heading != nullptr) *heading = dialog.Heading();
            dialog.Answer(answer);
            return true;
        });
    }
};

TEST_F(RecordScreenTest, BindsByNameAndReportsUnknownControlsOnce) {
    // A control binds through its name after the leading d, whatever the case, and a page prefix
    // up to the underscore is dropped: dPage2_Notes binds to Notes. d_ leaves no field name and is
    // reported. lblCaption has no d prefix and is left alone without a message.
    auto s = Screen(m_data->Per(), {{QStringLiteral("dID")},
                                    {QStringLiteral("DNAME")},
                                    {QStringLiteral("dPage2_Notes"), ControlKind::Memo, 2},
                                    {QStringLiteral("d_")},
                                    {QStringLiteral("lblCaption")},
                                    {QStringLiteral("dUpdated"), ControlKind::Label},
                                    {QStringLiteral("dNoSuchField")}});
    // The edit page is opened twice so that a second round of reports would show up. Cancelling a
    // new record asks a question that defaults to No, hence the queued Yes in between.
    ASSERT_TRUE(s->Add());
    m_interaction.QueueAnswer(true);
    ASSERT_TRUE(s->CancelOrClose());
    ASSERT_TRUE(s->Add());
    // The whole list is compared, so a repeated message would fail here as much as a missing one.
    EXPECT_EQ(Shown(), (std::vector<QString>{QStringLiteral("Field not found - d_"),
                                             QStringLiteral("Field not found - dNoSuchField")}));
    ASSERT_NE(s->ControlNamed(QStringLiteral("dPage2_Notes")), nullptr);
    EXPECT_EQ(s->ControlNamed(QStringLiteral("dPage2_Notes"))->field, Per::Notes);
    EXPECT_EQ(s->ControlNamed(QStringLiteral("DNAME"))->field, Per::Name);
    // The spec for dID gives no length, so the 30 has to come from binding it to its field.
    EXPECT_EQ(s->ControlNamed(QStringLiteral("dID"))->maxLength, 30);
    EXPECT_EQ(s->ControlNamed(QStringLiteral("lblCaption")), nullptr);
    EXPECT_TRUE(s->HasUpdateInfoBox());
}

TEST_F(RecordScreenTest, ControlsFollowTheAddAndEditRightFlags) {
    const QString link = AddEmployee(QStringLiteral("SMITH"));
    struct Case {
        const char* name;
        bool add;
        bool edit;
        bool newRecord;
        bool readOnlyScreen;
        bool enabled;
    };
    // The flags are add, edit, new record, read-only screen and the expected result. The edit
    // right counts for existing records and the add right for new ones, neither standing in for
    // the other: with edit alone, a new record stays locked. A read-only screen overrides both.
    const Case cases[] = {
        {"edit right, existing record", false, true, false, false, true},
        {"edit right, new record", false, true, true, false, false},
        {"add right, new record", true, false, true, false, true},
        {"add right, existing record", true, false, false, false, false},
        {"both rights, read-only screen", true, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_data->Per().rights.add = c.add;
        m_data->Per().rights.edit = c.edit;
        auto s = Screen(m_data->Per(), {{QStringLiteral("dName")}, {QStringLiteral("dNotes"), ControlKind::Memo}});
        s->SetReadOnly(c.readOnlyScreen);
        // StartEdit is called directly, as Add and Edit would bring in their own checks of rights.
        // An empty key means a new record.
        s->StartEdit(c.newRecord ? QString() : link);
        const BoundControl& name = *s->ControlNamed(QStringLiteral("dName"));
        const BoundControl& notes = *s->ControlNamed(QStringLiteral("dNotes"));
        EXPECT_EQ(name.IsEditable(), c.enabled);
        // A memo is made read-only, never disabled, so that it can still be read and scrolled.
        EXPECT_TRUE(notes.enabled);
        EXPECT_EQ(notes.readOnly, !c.enabled);
        // Typing into a locked control is refused with false, so the return value must agree with
        // what the control reports.
        EXPECT_EQ(s->SetControlValue(QStringLiteral("dName"), Value(QStringLiteral("X"))), c.enabled);
    }
}

TEST_F(RecordScreenTest, ButtonsFollowModeAndRights) {
    AddEmployee(QStringLiteral("SMITH"));
    // Just the delete flag is cleared. The add button expected below shows that the flags work
    // separately.
    m_data->Per().rights.del = false;
    auto s = Screen(m_data->Per());
    ScreenButtons b = s->Buttons();
    EXPECT_TRUE(b.navigation && b.refresh && b.add && b.changeLog);
    // Delete is off for want of the right, while save is off because nothing is being edited yet.
    // Edit turns save on further down.
    EXPECT_FALSE(b.del || b.save);
    EXPECT_EQ(b.cancelCaption, QStringLiteral("Close"));
    ASSERT_TRUE(s->Edit());
    b = s->Buttons();
    EXPECT_FALSE(b.navigation || b.refresh);
    EXPECT_TRUE(b.save);
    EXPECT_EQ(b.cancelCaption, QStringLiteral("Cancel"));
    // The same screen is asked again without being reopened, so Buttons has to look up the right
    // at the time of the call.
    m_rights.granted.remove(QStringLiteral("FVLOG"));
    EXPECT_FALSE(s->Buttons().changeLog);
}

TEST_F(RecordScreenTest, CommandsCheckTheirRightsFirst) {
    AddEmployee(QStringLiteral("SMITH"));
    struct Case {
        const char* right;
        std::function<bool(TBrowScr&)> command;
    };
    // The first four rights join a prefix for the command to a table name, as in FAPer for adding
    // to Per. Viewing the change log asks for the right on Log, not on the table being shown, and
    // printing has a right that names no table.
    const std::vector<Case> cases = {
        {"FAPer", [](TBrowScr& s) { return s.Add(); }},          {"FEPer", [](TBrowScr& s) { return s.Edit(); }},
        {"FDPer", [](TBrowScr& s) { return s.Delete(); }},       {"FVLog", [](TBrowScr& s) { return s.ChangeLog(); }},
        {"PRINTREPORTS", [](TBrowScr& s) { return s.Print(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        // Granted rights are kept in upper case, so the name is converted before it is removed.
        // The list of checked rights keeps the spelling the screen used, which is why the
        // comparison below takes the name unconverted.
        m_rights.granted.remove(QString::fromLatin1(c.right).toUpper());
        auto s = Screen(m_data->Per());
        // Both hooks set the same flag, so a log or report that opened in spite of the refusal is
        // caught whichever command is under test.
        bool opened = false;
        s->showRecordLog = [&](const QString&, const QString&) { opened = true; };
        s->runReport = [&](const QString&) { opened = true; };
        EXPECT_FALSE(c.command(*s));
        EXPECT_EQ(m_rights.checked.back(), QString::fromLatin1(c.right));
        EXPECT_FALSE(s->IsEditing() || opened);
        // This is what catches a Delete that went ahead: the one employee must still be on file.
        EXPECT_EQ(m_data->Per().RecordCount(), 1);
        // The right is given back so that the next case lacks just its own.
        m_rights.Grant(QString::fromLatin1(c.right));
    }
}

TEST_F(RecordScreenTest, PostRefusesDuplicateIdsAndEmptyRequiredFields) {
    AddEmployee(QStringLiteral("SMITH"));
    const QString jones = AddEmployee(QStringLiteral("JONES"));
    struct Case {
        const char* name;
        QString key;  // empty: a new record
        QString id;
        QString message;  // empty: saved
    };
    // The third case guards the duplicate check against finding the record being edited: JONES
    // saved as JONES must not count as its own duplicate. The refused cases leave the table as it
    // was, so the cases after them still meet the same two employees.
    const Case cases[] = {
        {"a new record with another's ID", QString(), QStringLiteral("SMITH"), QStringLiteral("Duplicate ID")},
        {"an existing record renamed to another's ID", jones, QStringLiteral("SMITH"), QStringLiteral("Duplicate ID")},
        {"an existing record keeping its own ID", jones, QStringLiteral("JONES"), QString()},
        {"an empty ID", QString(), QString(), QStringLiteral("'ID' is required")},
        {"a free ID", QString(), QStringLiteral("BROWN"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, Shown would still hold the messages of the cases before.
        m_interaction.Clear();
        // The count is taken anew for the case, since a saved new record raises it.
        const auto before = m_data->Per().RecordCount();
        // dID is put on page 1 so that the empty ID case can check that the screen goes to the
        // page of the missing field as well as to the control.
        auto s = Screen(m_data->Per(), {{QStringLiteral("dName")}, {QStringLiteral("dID"), ControlKind::Text, 1}});
        s->StartEdit(c.key);
        ASSERT_TRUE(s->SetControlValue(QStringLiteral("dID"), Value(c.id)));
        ASSERT_TRUE(s->SetControlValue(QStringLiteral("dName"), Value(QStringLiteral("Typed"))));
        const bool saved = s->PostEdit();
        EXPECT_EQ(saved, c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(m_interaction.Messages().empty());
            EXPECT_FALSE(s->IsEditing());
            continue;
        }
        ASSERT_EQ(Shown(), std::vector<QString>{c.message});
        EXPECT_EQ(m_data->Per().RecordCount(), before);
        // The edit page stays open with what was typed.
        EXPECT_TRUE(s->IsEditing());
        EXPECT_EQ(s->ControlNamed(QStringLiteral("dName"))->value.ToString(), QStringLiteral("Typed"));
        if (c.id.isEmpty()) {
            EXPECT_EQ(s->FocusControl(), QStringLiteral("dID"));
            EXPECT_EQ(s->CurrentPage(), 1);
        }
    }
    // After all the cases SMITH must still be on file once, whatever the messages said.
    EXPECT_EQ(m_data->Per().Select(Query().Equals(Per::ID, Value(QStringLiteral("SMITH")))).size(), 1u);
}

TEST_F(RecordScreenTest, ATimeRecordWithoutEmployeeIsRefused) {
    // The screen has no controls at all, so the refusal cannot depend on a bound control for the
    // employee being there.
    auto s = Screen(m_data->Times());
    ASSERT_TRUE(s->Add());
    EXPECT_FALSE(s->PostEdit());
    EXPECT_EQ(Shown(), std::vector<QString>{QStringLiteral("'Emp' is required")});
    EXPECT_EQ(m_data->Times().RecordCount(), 0);
}

TEST_F(RecordScreenTest, CancelListsTheChangesAndKeepsThePageUnlessYes) {
    const QString link = AddEmployee(QStringLiteral("SMITH"), QStringLiteral("John Smith"));
    struct Case {
        const char* name;
        QString control;
        Value typed;
        std::optional<SaveChgAnswer> answer;  // none: no dialog expected
        std::vector<SaveChg::Row> rows;
        bool closes;
    };
    // A changed memo is listed with the word Memo on both sides in place of its text. Typing the
    // value already on file counts as no change, so the last case closes without a dialog.
    const std::vector<Case> cases = {
        {"only the notes memo",
         QStringLiteral("dNotes"),
         Value(QStringLiteral("new note")),
         SaveChgAnswer::No,
         {{QStringLiteral("Notes"), QStringLiteral("Memo"), QStringLiteral("Memo")}},
         false},
        {"a name, answered yes",
         QStringLiteral("dName"),
         Value(QStringLiteral("J. Smith")),
         SaveChgAnswer::Yes,
         {{QStringLiteral("Name"), QStringLiteral("John Smith"), QStringLiteral("J. Smith")}},
         true},
        {"nothing changed", QStringLiteral("dName"), Value(QStringLiteral("John Smith")), std::nullopt, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Screen(m_data->Per(), {{QStringLiteral("dName")}, {QStringLiteral("dNotes"), ControlKind::Memo}});
        s->StartEdit(link);
        ASSERT_TRUE(s->SetControlValue(c.control, c.typed));
        std::vector<SaveChg::Row> rows;
        QString heading;
        if (c.answer) AnswerSaveChg(*c.answer, &rows, &heading);
        // The list of dialogs grows over the whole loop, so the case looks at the difference: one
        // more when an answer is expected, none otherwise.
        const std::size_t shownBefore = m_interaction.DialogsShown().size();
        // Yes agrees to cancel, which drops the typed values and closes the page. No keeps the
        // page open. Neither answer saves.
        EXPECT_EQ(s->CancelOrClose(), c.closes);
        EXPECT_EQ(s->IsEditing(), !c.closes);
        EXPECT_EQ(m_interaction.DialogsShown().size() - shownBefore, c.answer ? 1u : 0u);
        if (!c.answer) continue;
        EXPECT_EQ(heading, QStringLiteral("Cancel changes to this record ?  Changes are listed below."));
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].field, c.rows[i].field);
            EXPECT_EQ(rows[i].oldValue, c.rows[i].oldValue);
            EXPECT_EQ(rows[i].newValue, c.rows[i].newValue);
        }
    }
    // This holds after all three cases, including the one where J. Smith was typed and the dialog
    // answered with Yes.
    EXPECT_EQ(m_data->Per().First(Query().Equals(Per::Link, Value(link)))->Text(Per::Name),
              QStringLiteral("John Smith"));
}

TEST_F(RecordScreenTest, CancellingANewRecordAsksFirst) {
    auto s = Screen(m_data->Per());
    ASSERT_TRUE(s->Add());
    // No answer is queued, so the question falls back on its default and the page stays open.
    EXPECT_FALSE(s->CancelOrClose());  // the question's default is No
    ASSERT_EQ(m_interaction.Questions().size(), 1u);
    EXPECT_EQ(m_interaction.Questions()[0].text, QStringLiteral("Cancel adding this new record ?"));
    EXPECT_FALSE(m_interaction.Questions()[0].defaultYes);
    EXPECT_TRUE(s->IsEditing());
    m_interaction.QueueAnswer(true);
    EXPECT_TRUE(s->CancelOrClose());
    EXPECT_FALSE(s->IsEditing());
    // Adding writes no row until it is posted, so a cancelled record leaves nothing to remove.
    EXPECT_EQ(m_data->Per().RecordCount(), 0);
}

TEST_F(RecordScreenTest, DisablingTheChangeLogStillStampsTheRecord) {
    const QString link = AddEmployee(QStringLiteral("SMITH"));
    // The passes type different names, A and then B. The second pass thus makes a real change, and
    // the missing log entry can be put down to the setting.
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off ? "change log disabled" : "change log on");
        m_location->Configuration().Set(Loc::ChangeOff, Value(off));
        // Setting the value changes the configuration record. Apply is what makes the setting take
        // effect on the store.
        m_location->Apply();
        // One minute is added before the save, so a stamp left over from the insert or from the
        // pass before cannot equal the current time checked below.
        m_clock.AdvanceMs(60'000);
        const std::size_t before = LogEntries().size();
        auto s = Screen(m_data->Per(), {{QStringLiteral("dName")}});
        s->StartEdit(link);
        ASSERT_TRUE(
            s->SetControlValue(QStringLiteral("dName"), Value(off ? QStringLiteral("B") : QStringLiteral("A"))));
        ASSERT_TRUE(s->PostEdit());
        // The difference is used because the log already has entries from adding the employee and,
        // in the second pass, from the first save.
        EXPECT_EQ(LogEntries().size() - before, off ? 0u : 1u);
        const Record stored = *m_data->Per().First(Query().Equals(Per::Link, Value(link)));
        EXPECT_EQ(stored.Date(Per::UpdDate), m_db->CurrentTime());
    }
}

TEST_F(RecordScreenTest, TheKeyOfAnExistingRecordCannotChange) {
    const QString smith = AddEmployee(QStringLiteral("SMITH"));
    const QString jones = AddEmployee(QStringLiteral("JONES"));
    auto s = Screen(m_data->Per(), {{QStringLiteral("dLink")}, {QStringLiteral("dName")}});
    s->StartEdit(smith);
    const BoundControl& key = *s->ControlNamed(QStringLiteral("dLink"));
    EXPECT_TRUE(key.readOnly);
    // The control shows the link in its display form, not as it is stored.
    EXPECT_EQ(key.value.ToString(), Link::Display(smith));
    // Had this been accepted, the save below would carry the key of JONES. Both rows are read back
    // afterwards to show that the change went to SMITH alone.
    EXPECT_FALSE(s->SetControlValue(QStringLiteral("dLink"), Value(jones)));
    ASSERT_TRUE(s->SetControlValue(QStringLiteral("dName"), Value(QStringLiteral("Changed"))));
    ASSERT_TRUE(s->PostEdit());
    EXPECT_EQ(m_data->Per().First(Query().Equals(Per::Link, Value(jones)))->Text(Per::Name),
              QStringLiteral("Name of JONES"));
    EXPECT_EQ(m_data->Per().First(Query().Equals(Per::Link, Value(smith)))->Text(Per::Name), QStringLiteral("Changed"));

    // A location's number is its key: typed for a new one, fixed afterwards, and unique.
    auto loc = Screen(m_data->Loc(), {{QStringLiteral("dID")}, {QStringLiteral("dName")}});
    loc->StartEdit(QString());
    EXPECT_TRUE(loc->ControlNamed(QStringLiteral("dID"))->IsEditable());
    // Number 0 belongs to the current location, which is already on file, so it serves as the
    // duplicate.
    ASSERT_TRUE(loc->SetControlValue(QStringLiteral("dID"), Value(std::int64_t{0})));
    EXPECT_FALSE(loc->Post());
    EXPECT_EQ(Shown().back(), QStringLiteral("Duplicate ID"));
    // The refused Post left the edit open, so another number can be typed without starting again.
    ASSERT_TRUE(loc->SetControlValue(QStringLiteral("dID"), Value(std::int64_t{7})));
    ASSERT_TRUE(loc->PostEdit());
    // The key of a location is passed as text even though its ID field holds a number.
    loc->StartEdit(QStringLiteral("7"));
    EXPECT_FALSE(loc->ControlNamed(QStringLiteral("dID"))->IsEditable());
    EXPECT_EQ(loc->Key(), QStringLiteral("7"));
}

TEST_F(RecordScreenTest, UpdateInformationAndCaption) {
    const QString admin = AddEmployee(QStringLiteral("ADMIN"), QStringLiteral("Administrator"));
    // The user is set between the two inserts on purpose. SMITH is then written with ADMIN as its
    // user, which is what the update information has to name.
    m_db->Context().userLink = admin;
    const QString smith = AddEmployee(QStringLiteral("SMITH"), QStringLiteral("John Smith"));
    // The screen is built by hand here because Screen would use the table's own record caption,
    // and the test wants a known one.
    auto s = std::make_unique<TBrowScr>(m_data->Per(), Context(), QStringLiteral("Employees"));
    s->OpenBrowsing();
    EXPECT_EQ(s->Caption(), QStringLiteral("Employees"));
    s->StartEdit(QString());
    EXPECT_EQ(s->UpdateInfo(), QStringLiteral("New record.  No update info."));
    EXPECT_EQ(s->Caption(), QStringLiteral("Employees (adding new)"));
    // EndEdit leaves the page without saving and without a question, unlike CancelOrClose, so no
    // answer needs to be queued.
    s->EndEdit();
    s->StartEdit(smith);
    EXPECT_EQ(s->Caption(), QStringLiteral("Employees - SMITH - John Smith (editing)"));
    const QStringList lines = s->UpdateInfo().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 8);
    const QString when = m_db->Formats().DateAndTime(m_db->CurrentTime());
    EXPECT_EQ(lines[0], QStringLiteral("Last update on: ") + when);
    EXPECT_EQ(lines[1], QStringLiteral("Last update by user: ADMIN - Administrator"));
    EXPECT_EQ(lines[2], QStringLiteral("Last update at workstation: WS1"));
    EXPECT_EQ(lines[3], QStringLiteral("Last update at location # 0 - ") + m_location->Configuration().Text(Loc::Name));
    EXPECT_EQ(lines[4], QStringLiteral("Originally added on: ") + when);
    EXPECT_EQ(lines[6], QStringLiteral("Added at workstation: WS1"));
    s->EndEdit();
    // The read-only state is set between two edits, and the next StartEdit picks it up in the
    // caption.
    s->SetReadOnly(true);
    s->StartEdit(smith);
    EXPECT_EQ(s->Caption(), QStringLiteral("Employees - SMITH - John Smith (read only)"));
    EXPECT_FALSE(s->Post());
}

TEST_F(RecordScreenTest, DeleteAsksAndLogs) {
    const QString link = AddEmployee(QStringLiteral("SMITH"));
    auto s = Screen(m_data->Per());
    EXPECT_FALSE(s->Delete());  // "Delete this record ?" defaults to No
    ASSERT_EQ(m_interaction.Questions().size(), 1u);
    EXPECT_EQ(m_interaction.Questions()[0].text, QStringLiteral("Delete this record ?"));
    EXPECT_EQ(m_data->Per().RecordCount(), 1);
    m_interaction.QueueAnswer(true);
    EXPECT_TRUE(s->Delete());
    EXPECT_EQ(m_data->Per().RecordCount(), 0);
    // The screen's own list must drop the row too, not just the table.
    EXPECT_TRUE(s->Rows().empty());
    const Record last = LogEntries().back();
    EXPECT_EQ(last.Int(LogTable::Code), static_cast<int>(LogCode::DeleteRecord));
    // The link stays in the log entry as its key, so the entry can still be matched to the record
    // after the row is gone.
    EXPECT_EQ(last.Text(LogTable::Key), link);
}

TEST_F(RecordScreenTest, RefreshAndNavigation) {
    // B is added before A, so the order expected below has to come from sorting by ID.
    AddEmployee(QStringLiteral("B"));
    AddEmployee(QStringLiteral("A"));
    auto s = Screen(m_data->Per(), {{QStringLiteral("dName")}});
    ASSERT_EQ(s->Rows().size(), 2u);
    EXPECT_EQ(s->Rows()[0].Text(Per::ID), QStringLiteral("A"));
    // This row goes in through the table and not through the screen, so the screen learns of it by
    // RefreshData.
    AddEmployee(QStringLiteral("C"));
    EXPECT_TRUE(s->RefreshData());
    EXPECT_EQ(s->Rows().size(), 3u);
    EXPECT_TRUE(s->Last());
    // Rows count from 0, so the last of A, B and C is row 2.
    EXPECT_EQ(s->CurrentRow(), 2);
    ASSERT_TRUE(s->Edit());
    // Refreshing is refused while a record is being edited, and a message tells the user to go
    // back to the browse screen first.
    EXPECT_FALSE(s->RefreshData());
    EXPECT_EQ(Shown().back(), QStringLiteral("Please return to record browse screen to refresh data."));
    // Moving while editing saves first and loads the next record.
    ASSERT_TRUE(s->SetControlValue(QStringLiteral("dName"), Value(QStringLiteral("Cee"))));
    // The move goes from C to A. C is saved with its typed name on the way, and the edit page
    // stays open on A.
    EXPECT_TRUE(s->First());
    EXPECT_TRUE(s->IsEditing());
    EXPECT_EQ(s->Image().Text(Per::ID), QStringLiteral("A"));
    EXPECT_EQ(m_data->Per().First(Query().Equals(Per::ID, Value(QStringLiteral("C"))))->Text(Per::Name),
              QStringLiteral("Cee"));
}

TEST_F(RecordScreenTest, LogDisplayFields) {
    const QString smith = AddEmployee(QStringLiteral("SMITH"), QStringLiteral("John Smith"));
    // No employee has this link, so the log-out case must fall back on showing it in its display
    // form, 0-99.
    const QString gone = Link::Make(0, 99);
    Tdb& log = m_data->Log();
    struct Case {
        const char* name;
        int code;
        QString key;
        QString data;
        QString info;
    };
    // The code decides where the text comes from. Codes 2 and 4 use the first line of the data,
    // before the first line break, and code 1 uses the data whole. Codes 11 and 12 ignore the data
    // and look up the user through the key. Code 16 uses neither, so its x does not appear.
    const Case cases[] = {
        {"delete: the whole data", 1, QString(), QStringLiteral("SMITH - John"),
         QStringLiteral("Delete record: SMITH - John")},
        {"change: the info text", 2, QString(), QStringLiteral("SMITH - John\r\nName\r\nA\r\nB\r\n"),
         QStringLiteral("Change record: SMITH - John")},
        {"add: the info text", 4, QString(), QStringLiteral("SMITH - John\r\nID\r\nSMITH\r\n"),
         QStringLiteral("Add record: SMITH - John")},
        {"log-in: the user", 11, smith, QString(), QStringLiteral("User login: SMITH - John Smith")},
        {"log-out of a user gone", 12, gone, QString(), QStringLiteral("User logout: 0-99 - (user no longer on file)")},
        {"another code: the text alone", 16, QString(), QStringLiteral("x"), QStringLiteral("Start Horvik")},
        {"a code above 29 reads as 28", 31, QString(), QString(), QStringLiteral("Status")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record e = log.NewImage();
        e.Set(LogTable::Code, Value(c.code));
        e.Set(LogTable::Key, Value(c.key));
        e.Set(LogTable::Data, Value(c.data));
        // LogInfo is worked out from the image when asked for, so the entries need not be inserted
        // first.
        EXPECT_EQ(log.DerivedValue(QStringLiteral("LogInfo"), e)->ToString(), c.info);
    }
    Record e = log.NewImage();
    // The audit fields are addressed by their offset from AuditStart: 6 holds the link of the user
    // and 4 the number of the location. Moving either field would break these lines.
    e.Set(log.AuditStart() + 6, Value(smith));
    e.Set(log.AuditStart() + 4, Value(0));
    EXPECT_EQ(log.DerivedValue(QStringLiteral("UserName"), e)->ToString(), QStringLiteral("SMITH - John Smith"));
    EXPECT_EQ(log.DerivedValue(QStringLiteral("LocName"), e)->ToString(),
              QStringLiteral("0 - ") + m_location->Configuration().Text(Loc::Name));
    // No location 42 is on file, so the number stands alone without a name.
    e.Set(log.AuditStart() + 4, Value(42));
    EXPECT_EQ(log.DerivedValue(QStringLiteral("LocName"), e)->ToString(), QStringLiteral("42"));
}

TEST_F(RecordScreenTest, LogDetailLines) {
    struct Case {
        const char* name;
        int code;
        QString data;
        QStringList lines;
    };
    // After the heading line, a change is stored as groups of three lines: field, old value, new
    // value. An added record has pairs of field and value. In the first case the blank line after
    // A is the new value of Name, giving "A" changed to "". Skipping blank lines would shift every
    // later group. Code 20 is read in pairs like code 4, and code 1 comes back as it is.
    const Case cases[] = {
        {"change",
         2,
         QStringLiteral("S - J\r\nName\r\nA\r\n\r\nDept\r\nX\r\nY\r\n"),
         {QStringLiteral("Name changed from \"A\" to \"\""), QStringLiteral("Dept changed from \"X\" to \"Y\"")}},
        {"add",
         4,
         QStringLiteral("S - J\r\nID\r\nS\r\nName\r\nJ\r\n"),
         {QStringLiteral("ID = \"S\""), QStringLiteral("Name = \"J\"")}},
        {"time record from the screen", 20, QStringLiteral("S 1\r\nEmp\r\nS\r\n"), {QStringLiteral("Emp = \"S\"")}},
        {"other codes as stored", 1, QStringLiteral("S - J"), {QStringLiteral("S - J")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LogDetailLines(c.code, c.data), c.lines);
    }
}

TEST_F(RecordScreenTest, TheLogViewerShowsOneRecordOrEverything) {
    const QString smith = AddEmployee(QStringLiteral("SMITH"));
    const QString jones = AddEmployee(QStringLiteral("JONES"));
    // The stored row is read first, so the update differs from it in the name alone and logs that
    // one change.
    Record r = *m_data->Per().First(Query().Equals(Per::Link, Value(smith)));
    r.Set(Per::Name, Value(QStringLiteral("Changed")));
    ASSERT_TRUE(m_data->Per().UpdateImage(r));
    // A record written while the log was off has no entries.
    m_db->changeLog = false;
    const QString quiet = AddEmployee(QStringLiteral("QUIET"));
    m_db->changeLog = true;

    TChgLogForm viewer(m_data->Log(), m_data->Tables(), LogDisplay(m_data->Per(), m_data->Loc()));
    EXPECT_EQ(viewer.FileItems().front(), QStringLiteral("All Files"));
    EXPECT_TRUE(viewer.FileItems().contains(QStringLiteral("Per - Employee")));
    // Positions in this list match the log codes, from 0 to 29. That is why item 2 reads as code 2
    // does, and why SelectType(4) below picks entries with code 4.
    EXPECT_EQ(viewer.TypeItems().size(), 30);
    EXPECT_EQ(viewer.TypeItems().at(2), QStringLiteral("Change record"));
    // The total is read from the log, not written as a number, so the test does not depend on what
    // else has been logged by then.
    const std::size_t everything = m_data->Log().Select(Query()).size();

    struct Case {
        const char* name;
        QString key;
        bool notice;
        std::size_t entries;
    };
    // SMITH has two entries, one for the insert and one for the update, while JONES has its
    // insert. QUIET has none, so the viewer falls back to the full log and says so.
    const Case cases[] = {
        {"a record added and changed", smith, false, 2},
        {"a record only added", jones, false, 1},
        {"a record never logged", quiet, true, everything},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The returned text is set when the viewer had to fall back to the full log, and empty
        // when it found entries for the record.
        const std::optional<QString> notice = viewer.ShowRecordLog(QStringLiteral("Per"), c.key);
        EXPECT_EQ(notice.has_value(), c.notice);
        EXPECT_EQ(notice.value_or(QString()),
                  c.notice
                      ? QStringLiteral("No change log entries for the current record.  Showing all change log entries.")
                      : QString());
        EXPECT_EQ(viewer.Entries().size(), c.entries);
        // File item 0 is All Files, so this also checks that the fallback changed the selection
        // and not just the list of entries.
        EXPECT_EQ(viewer.FileItem() == 0, c.notice);
        // The newest entry is current.
        EXPECT_EQ(viewer.CurrentRow(), static_cast<int>(c.entries) - 1);
    }
    // The last case left the full log on view, so the viewer is turned back to SMITH before its
    // newest row is read.
    ASSERT_FALSE(viewer.ShowRecordLog(QStringLiteral("Per"), smith).has_value());
    const QStringList row = viewer.RowTexts(viewer.CurrentRow());
    // The heading carries the name as it was after the update. The old name appears in the detail
    // line.
    EXPECT_EQ(row[0], QStringLiteral("Change record: SMITH - Changed"));
    EXPECT_EQ(row[1], QStringLiteral("PER"));
    EXPECT_EQ(viewer.DetailLines(viewer.CurrentRow()),
              QStringList{QStringLiteral("Name changed from \"Name of SMITH\" to \"Changed\"")});
    // Choosing All Files must also lift the limit to SMITH. Otherwise the count would fall short
    // of all entries with code 4, which include those of JONES.
    viewer.SelectFile(0);
    viewer.SelectType(4);
    EXPECT_EQ(viewer.Entries().size(), m_data->Log().Select(Query().Equals(LogTable::Code, Value(4))).size());
    for (const Record& e : viewer.Entries()) EXPECT_EQ(e.Int(LogTable::Code), 4);
}

TEST_F(RecordScreenTest, TheLocationScreenAppliesTheCurrentLocationOnSave) {
    // The form is given the location object itself, so that a save can put the new settings into
    // effect.
    TLocForm screen(m_data->Loc(), Context(), *m_location);
    screen.SetControls(
        {{QStringLiteral("dID")}, {QStringLiteral("dName")}, {QStringLiteral("dChangeOff"), ControlKind::Check}});
    // OpenCurrent goes straight to the edit page of the current location, so no StartEdit is
    // needed before typing.
    ASSERT_TRUE(screen.OpenCurrent());
    EXPECT_EQ(screen.Key(), QStringLiteral("0"));
    EXPECT_TRUE(screen.IsSingleRecord());
    ASSERT_TRUE(screen.SetControlValue(QStringLiteral("dChangeOff"), Value(true)));
    ASSERT_TRUE(screen.PostEdit());
    // On a screen opened for a single record, PostEdit closes the whole screen.
    EXPECT_TRUE(screen.IsClosed());
    // The test does not call Apply, so the log can have been turned off just by the form's own
    // save.
    EXPECT_FALSE(m_db->changeLog);
    EXPECT_TRUE(m_location->Configuration().Bool(Loc::ChangeOff));

    // A new location starts with the defaults of a new location record.
    Record defaults = m_data->Loc().NewImage();
    m_location->FillNewDefaults(defaults);
    TLocForm other(m_data->Loc(), Context(), *m_location);
    other.OpenBrowsing();
    ASSERT_TRUE(other.Add());
    EXPECT_EQ(other.Image().Text(Loc::Name), defaults.Text(Loc::Name));
    EXPECT_EQ(other.Image().Int(Loc::LockTimeout), defaults.Int(Loc::LockTimeout));
}

TEST_F(RecordScreenTest, JobsAndPhasesAreListedApartAndJobsShowTheirEstimates) {
    // Jobs and phases share one table and differ by type, 0 and 1. One job and two phases are
    // added, so mixed up lists would show wrong counts below.
    const QString job = AddAcct(QStringLiteral("J1"), 0);
    const QString phase = AddAcct(QStringLiteral("P1"), 1);
    AddAcct(QStringLiteral("P2"), 1);
    Record est = m_data->Est().NewImage();
    est.Set(Est::Job, Value(job));
    est.Set(Est::Phase, Value(phase));
    est.Set(Est::Hours, Value(12.5));
    m_data->Est().InsertImage(est);

    TAcctScr jobs(m_data->Acct(), m_data->Est(), Context(), TAcctScr::Type::Job);
    TAcctScr phases(m_data->Acct(), m_data->Est(), Context(), TAcctScr::Type::Phase);
    jobs.OpenBrowsing();
    phases.OpenBrowsing();
    EXPECT_EQ(jobs.Rows().size(), 1u);
    EXPECT_EQ(phases.Rows().size(), 2u);
    m_rights.Grant(QStringLiteral("FAAcct"));
    ASSERT_TRUE(phases.Add());
    // The new record takes its type from the screen it is added on, without a control for it.
    EXPECT_EQ(phases.Image().Int(Acct::AcctType), 1);
    EXPECT_EQ(jobs.Estimates().size(), 0u);  // no view right on the estimates
    // The right is looked up when Estimates is called, so the same open screen now shows the row
    // it held back a moment ago.
    m_rights.Grant(QStringLiteral("FVEst"));
    ASSERT_EQ(jobs.Estimates().size(), 1u);
    EXPECT_EQ(jobs.Estimates()[0].Float(Est::Hours), 12.5);
    // The view right has been granted by now, so the answer comes from the type of screen.
    EXPECT_FALSE(phases.ShowsEstimates());
}

// A job's estimate rows are added, changed and deleted on the job screen, each under its Est right,
// each write logged at once; a new row follows the job's last one and a row needs its phase.
TEST_F(RecordScreenTest, AJobsEstimatesAreEditedUnderTheEstRights) {
    const QString job = AddAcct(QStringLiteral("J1"), 0);
    const QString p1 = AddAcct(QStringLiteral("P1"), 1);
    const QString p2 = AddAcct(QStringLiteral("P2"), 1);
    Record first = m_data->Est().NewImage();
    first.Set(Est::Job, Value(job));
    first.Set(Est::Phase, Value(p1));
    // The position is 4 and not 1, so that a new row at 5 shows it was counted on from the last
    // position and not from the number of rows.
    first.Set(Est::Position, Value(4));
    first.Set(Est::Hours, Value(12.5));
    m_data->Est().InsertImage(first);
    const QString firstLink = first.Text(Est::Link);
    m_rights.Grant(QStringLiteral("FVEst"));
    TAcctScr jobs(m_data->Acct(), m_data->Est(), Context(), TAcctScr::Type::Job);
    jobs.OpenBrowsing();
    // The estimate commands work on the current job, so J1 has to be the selected row before they
    // are called.
    ASSERT_EQ(jobs.CurrentKey(), job);
    // Both helpers read the store again when called, so they show what was written and not what
    // the screen holds. Sorting by position puts the first estimate at index 0 and the added one
    // at index 1.
    const auto estimates = [&] { return m_data->Est().Select(Query().Equals(Est::Job, Value(job)).OrderBy(Est::Position)); };
    const auto lastLog = [&] { return LogEntries().back(); };

    // Without its right each command is refused and writes nothing.
    struct Refusal {
        const char* right;
        std::function<bool()> command;
    };
    const Refusal refusals[] = {
        {"FAEst", [&] { return jobs.AddEstimate(); }},
        {"FEEst", [&] { return jobs.EditEstimate(firstLink); }},
        {"FDEst", [&] { return jobs.DeleteEstimate(firstLink); }},
    };
    const std::size_t logged = LogEntries().size();
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.right);
        // Clearing the list lets the check below demand that the command asked for one right and
        // no other.
        m_rights.checked.clear();
        EXPECT_FALSE(r.command());
        EXPECT_EQ(m_rights.checked, std::vector<QString>{QString::fromLatin1(r.right)});
        EXPECT_FALSE(jobs.EstimateScreen().IsEditing());
    }
    // A refused delete must stop before its question, so none may have been recorded by now.
    EXPECT_TRUE(m_interaction.Questions().empty());
    EXPECT_EQ(LogEntries().size(), logged);
    for (const char* r : {"FAEst", "FEEst", "FDEst"}) m_rights.Grant(QString::fromLatin1(r));

    // Add: the row of the job after its last one, its phase required.
    TEstScr& row = jobs.EstimateScreen();
    ASSERT_TRUE(jobs.AddEstimate());
    EXPECT_EQ(row.Image().Text(Est::Job), job);
    EXPECT_EQ(row.Image().Int(Est::Position), 5);
    EXPECT_TRUE(row.Image().Bool(Est::Enabled));
    // The job is filled in by AddEstimate and has no control, so a row cannot be moved to another
    // job by typing.
    EXPECT_EQ(row.ControlNamed(QStringLiteral("dJob")), nullptr);
    ASSERT_TRUE(row.SetControlValue(QStringLiteral("dHours"), Value(3.5)));
    // The refused Post keeps the page and the typed 3.5 hours. Once the phase is filled in, the
    // next Post stores both.
    EXPECT_FALSE(row.Post());
    EXPECT_EQ(Shown().back(), QStringLiteral("'Phase' is required"));
    EXPECT_EQ(estimates().size(), 1u);
    ASSERT_TRUE(row.SetControlValue(QStringLiteral("dPhase"), Value(p2)));
    ASSERT_TRUE(row.Post());
    // Post saves but leaves the page open, so it is closed separately here. PostEdit would do
    // both.
    row.EndEdit();
    ASSERT_EQ(estimates().size(), 2u);
    EXPECT_EQ(estimates()[1].Text(Est::Phase), p2);
    EXPECT_EQ(estimates()[1].Float(Est::Hours), 3.5);
    EXPECT_EQ(lastLog().Int(LogTable::Code), static_cast<int>(LogCode::AddRecord));
    EXPECT_EQ(lastLog().Text(LogTable::FileID), QStringLiteral("EST"));
    EXPECT_EQ(jobs.Estimates().size(), 2u);

    // Edit: the change logged.
    ASSERT_TRUE(jobs.EditEstimate(firstLink));
    ASSERT_TRUE(row.SetControlValue(QStringLiteral("dHours"), Value(7.25)));
    ASSERT_TRUE(row.Post());
    row.EndEdit();
    EXPECT_EQ(estimates()[0].Float(Est::Hours), 7.25);
    EXPECT_EQ(lastLog().Int(LogTable::Code), static_cast<int>(LogCode::ChangeRecord));
    // The change text has the same layout as the log data: the field name, then the old value,
    // then the new one. Here it starts with Hours and the 12.5 from before the edit.
    EXPECT_TRUE(row.LastChangeText().startsWith(QStringLiteral("Hours\r\n12.5")))
        << qPrintable(row.LastChangeText());

    // Delete asks, default no; yes deletes with its log entry.
    EXPECT_FALSE(jobs.DeleteEstimate(firstLink));
    // The count of one also shows that the adding and editing above asked nothing.
    ASSERT_EQ(m_interaction.Questions().size(), 1u);
    EXPECT_EQ(m_interaction.Questions()[0].text, QStringLiteral("Delete this record ?"));
    EXPECT_FALSE(m_interaction.Questions()[0].defaultYes);
    EXPECT_EQ(estimates().size(), 2u);
    m_interaction.QueueAnswer(true);
    ASSERT_TRUE(jobs.DeleteEstimate(firstLink));
    ASSERT_EQ(estimates().size(), 1u);
    // The row left over is the one for P2, so the delete took the row whose link was given and not
    // just the current or last one.
    EXPECT_EQ(estimates()[0].Text(Est::Phase), p2);
    EXPECT_EQ(lastLog().Int(LogTable::Code), static_cast<int>(LogCode::DeleteRecord));

    // A job still being added has no rows to add to.
    m_rights.Grant(QStringLiteral("FAAcct"));
    // The right to add estimates is still held here, so the refusal that follows is due to the job
    // not being saved yet.
    ASSERT_TRUE(jobs.Add());
    EXPECT_FALSE(jobs.AddEstimate());
    EXPECT_FALSE(row.IsEditing());
}

}  // namespace
}  // namespace horvik::test
