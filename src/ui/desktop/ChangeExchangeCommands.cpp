/*
 * Lets the user send changed data to other locations, read such a file back in, and update this
 * database from a remote server. Each command builds its model on the stack over the context of
 * ChangeContextOf, and the widgets only pass values to and from that model. The export does its
 * work inside its dialog's OK, while the import and the remote update run under WithStatusWindow.
 * Callbacks refer to these local models, so a dialog or window has to finish before its command
 * returns.
 */
#include "access/Passwords.h"
#include "core/Clock.h"
#include "core/HorvikError.h"
#include "interchange/ChangeExchange.h"
#include "interchange/ChangeExchangeRemote.h"
#include "shell/Session.h"
#include "store/DataModule.h"
#include "store/Query.h"
#include "store/schema/LocTable.h"
#include "ui/desktop/DesktopCommands.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/desktop/ExportDialogBinding.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/QtInteraction.h"
#include "ui/interchange/UpdateStatusWindow.h"
#include "ui/windows/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace horvik::ui {

namespace {

// Extends the table-data context with the temporary folder and a switch for the clock's work. The
// switch keeps a reference to the program, so the context must not outlive it.
ChangeExchangeContext ChangeContextOf(DesktopProgram& program) {
    // The clock's background work waits while the ready counter is down.
    return ChangeExchangeContext{DataExchangeContextOf(program), program.TheSession()->TheFolders().Temporary(),
                                 [&program](bool on) {
                                     // Raise and Lower have to stay paired: an off without its on
                                     // would leave the clock's work waiting.
                                     if (on) {
                                         program.Ready().Raise();
                                     } else {
                                         program.Ready().Lower();
                                     }
                                 }};
}

// The dialog is the parent and frees the field with itself, so callers keep the returned pointer
// only while the dialog lives.
QDateEdit* DateEdit(QDialog& dialog, QDate date, const char* name) {
    auto* edit = new QDateEdit(date, &dialog);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    return edit;
}

// A run with the status window: it shows while the run works and stays open, with "&Close", after.
void WithStatusWindow(DesktopProgram& program, const std::function<void(UpdateStatus&)>& run) {
    Database& db = program.TheSession()->Db();
    // The status gets a callback and not a fixed time, so it can read the database's clock anew
    // during a long run.
    UpdateStatus status(db.Formats(), [&db] { return db.CurrentTime(); });
    auto* window = new UpdateStatusWindow(status, program.Window());
    // Modality has to be set before the window is shown. show() returns at once, unlike exec(), so
    // the run can work while the window is up.
    window->setModal(true);
    window->show();
    // What RunGuarded returns is not looked at: the list is reloaded and the window stays open for
    // reading whichever way the run ended.
    RunGuarded(program.TheInteraction(), [&] { run(status); });
    program.ReloadClockedIn();
    (void)ExecAndFree(window);
}

// "Export Changed Data to Other Locations" over TExpChgForm.
void RunExportChanged(DesktopProgram& program) {
    // The model takes only the start of the shared period and supplies the end date itself.
    TExpChgForm model(ChangeContextOf(program), ExportPeriod(program).first);
    QDialog dialog(program.Window());
    dialog.setObjectName(QStringLiteral("TExpChgForm"));
    dialog.setWindowTitle(model.DialogName());
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    QDateEdit* start = DateEdit(dialog, model.StartDate(), "StartDate");
    QDateEdit* end = DateEdit(dialog, model.EndDate(), "EndDate");
    form->addRow(QStringLiteral("From"), start);
    form->addRow(QStringLiteral("Thru"), end);
    auto* pathRow = new QHBoxLayout;
    auto* file = new QLineEdit(model.FileEdit(), &dialog);
    file->setObjectName(QStringLiteral("FileEdit"));
    auto* select = new QPushButton(QStringLiteral("Selec&t"), &dialog);
    select->setObjectName(QStringLiteral("SelBut"));
    pathRow->addWidget(file);
    pathRow->addWidget(select);
    form->addRow(QStringLiteral("Export to:"), pathRow);
    layout->addLayout(form);
    QDialogButtonBox* buttons = AddOkCancel(dialog);
    layout->addWidget(buttons);

    BindExportDates(dialog, model, start, end, file, select);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        bool close = false;
        // A run that answers false keeps the dialog open for another try. If RunGuarded itself
        // returns false, the code goes on as after a true answer: the folder is kept and the
        // dialog closes.
        if (RunGuarded(program.TheInteraction(), [&] { close = model.BitBtn1Click(); }) && !close) return;
        program.TheSession()->TheFolders().ChooseExport(model.ChosenFolder());
        dialog.accept();
    });
    dialog.exec();
}

// "Update Data From Location" over TUpdDatForm: the location, its server, the dates and Sync Time.
bool RunUpdateDialog(DesktopProgram& program, TUpdDatForm& model) {
    // Returns true just when OK was pressed. The dates and Sync Time reach the model only then,
    // but a change of location is written at once and stays in the model after Cancel.
    Session& session = *program.TheSession();
    QDialog dialog(program.Window());
    dialog.setObjectName(QStringLiteral("TUpdDatForm"));
    dialog.setWindowTitle(model.DialogName());
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    auto* location = new QComboBox(&dialog);
    location->setObjectName(QStringLiteral("MasterLocation"));
    Tdb& loc = session.Data().Loc();
    // Each entry carries its location's ID as item data, so nothing below depends on the position
    // of a row.
    for (const Record& r : loc.Select(Query().OrderBy(Loc::ID))) {
        location->addItem(loc.InfoText(r), static_cast<int>(r.Int(Loc::ID)));
    }
    // An ID that is not in the list gives index -1, which leaves the box without a selection. This
    // comes before the signal is connected, so setting the first choice does not write back into
    // the model.
    location->setCurrentIndex(location->findData(model.MasterLocation()));
    form->addRow(QStringLiteral("Location"), location);
    QLabel* server = PlainLabel(model.ServerNameLabel(), QStringLiteral("ServerName"), &dialog);
    QLabel* alias = PlainLabel(model.ServerAliasLabel(), QStringLiteral("ServerAlias"), &dialog);
    form->addRow(QStringLiteral("Server"), server);
    form->addRow(QStringLiteral("Database"), alias);
    layout->addLayout(form);
    layout->addWidget(PlainLabel(TUpdDatForm::Explanation(), QStringLiteral("explanation"), &dialog));
    auto* dates = new QFormLayout;
    QDateEdit* start = DateEdit(dialog, model.StartDate(), "StartDate");
    QDateEdit* end = DateEdit(dialog, model.EndDate(), "EndDate");
    dates->addRow(QStringLiteral("From"), start);
    dates->addRow(QStringLiteral("Thru"), end);
    layout->addLayout(dates);
    auto* sync = new QCheckBox(QStringLiteral("Sync Time"), &dialog);
    sync->setObjectName(QStringLiteral("SyncTime"));
    sync->setChecked(model.SyncTime());
    layout->addWidget(sync);
    QDialogButtonBox* buttons = AddOkCancel(dialog);
    layout->addWidget(buttons);
    // The server, the alias and Sync Time are read back from the model for the new location, so a
    // tick the user had set by hand is replaced.
    QObject::connect(location, &QComboBox::currentIndexChanged, &dialog, [&](int index) {
        model.SetMasterLocation(location->itemData(index).toInt());
        server->setText(model.ServerNameLabel());
        alias->setText(model.ServerAliasLabel());
        sync->setChecked(model.SyncTime());
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        model.SetStartDate(start->date());
        model.SetEndDate(end->date());
        model.SetSyncTime(sync->isChecked());
        dialog.accept();
    });
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

// The registered callbacks build their model anew at each run, so an entry left in one run's model
// does not carry over into the next.
void AddChangeExchangeCommands(DesktopProgram& program) {
    program.AddCommand(QStringLiteral("cmExportChanged"), [&program] { RunExportChanged(program); });
    program.AddCommand(QStringLiteral("cmImportChanged"), [&program] {
        ImportChanged model(ChangeContextOf(program));
        const QString path = program.TheInteraction().ChooseFile(model.OpenChoice());
        // No file was chosen, so the command ends before a status window appears.
        if (path.isEmpty()) return;
        WithStatusWindow(program, [&](UpdateStatus& status) { (void)model.Import(path, &status); });
    });
    program.AddCommand(QStringLiteral("cmUpdParent"), [&program] {
        Session& session = *program.TheSession();
        // Declared before the model, which is given its address: locals are destroyed in reverse
        // order, so the setter outlives its user.
        SystemClockSetter clock;
        TUpdDatForm model(RemoteUpdateContext{ChangeContextOf(program), ConnectServer, &clock,
                                              ReadPasswordSettings(session.Store()).scrambleKey});
        if (!RunUpdateDialog(program, model)) return;
        WithStatusWindow(program, [&](UpdateStatus& status) { (void)model.BitBtn1Click(status); });
    });
}

}  // namespace horvik::ui
