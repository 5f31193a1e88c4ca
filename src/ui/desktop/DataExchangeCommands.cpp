/*
 * Runs the exchange of table data from the desktop: export with optional deletion, import, and the
 * Telepunch transfer. DataExchangeContextOf gathers what the models need from the session. In both
 * dialogs the controls feed a model that does the work, and RunOk turns the model's answer into
 * closing or staying open. The export opens on the period of the view state and writes it back
 * only after a run that succeeded. The Telepunch commands open no dialog here and work on the
 * folder taken from the location's configuration.
 */
#include "core/HorvikError.h"
#include "interchange/DataExport.h"
#include "interchange/DataImport.h"
#include "interchange/telepunch/Telepunch.h"
#include "shell/Session.h"
#include "shell/TimeClockStation.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/schema/PerTable.h"
#include "ui/desktop/DesktopCommands.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/desktop/ExportDialogBinding.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/QtInteraction.h"
#include "ui/windows/MainWindow.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>

namespace horvik::ui {

// The export folder and today's date are read at the moment of the call, so build a context for
// each run and do not keep it: one kept past midnight would still carry the day before.
DataExchangeContext DataExchangeContextOf(DesktopProgram& program) {
    Session& session = *program.TheSession();
    return DataExchangeContext{session.Data(),
                               session.Location(),
                               session.Copies(),
                               program.TheInteraction(),
                               program.TheProgress(),
                               session.TheFolders().CurrentExport(),
                               session.TheClock().NowLocal().Date()};
}

namespace {

// The two radio buttons of a file type, inside a titled group.
struct TypeButtons {
    // Both buttons belong to their group box; the struct only points to them and is valid as long
    // as the dialog.
    QRadioButton* native;
    QRadioButton* dbase;
};

// The two buttons share the group as parent, which makes them exclude each other, so the state of
// one is enough to tell the chosen type.
TypeButtons AddTypeGroup(QDialog& dialog, QBoxLayout& layout, const QString& title, const QString& nativeCaption,
                         const QString& dbaseCaption) {
    auto* group = new QGroupBox(title, &dialog);
    auto* box = new QVBoxLayout(group);
    TypeButtons buttons{new QRadioButton(nativeCaption, group), new QRadioButton(dbaseCaption, group)};
    buttons.native->setObjectName(QStringLiteral("native"));
    buttons.dbase->setObjectName(QStringLiteral("dbase"));
    // One button is checked from the start and a click cannot uncheck it, so a type is always
    // chosen. No signal is connected yet, so this first choice is not reported to the model.
    buttons.native->setChecked(true);
    box->addWidget(buttons.native);
    box->addWidget(buttons.dbase);
    layout.addWidget(group);
    return buttons;
}

// The OK run of a model: true closes the dialog, false keeps it open; a failure is shown and closes it.
void RunOk(DesktopProgram& program, QDialog& dialog, const std::function<bool()>& ok) {
    try {
        if (ok()) dialog.accept();
    } catch (const HorvikError& e) {
        program.TheInteraction().ShowError(e.TextWithCode());
        // For exec() this ends like Cancel; the two dialogs that come here do not look at its
        // result.
        dialog.reject();
    }
}

// "Export / Delete Data" over TExpForm, on the shared period pair: the controls write into the model as
// they change and show the path the model makes of them. An export that ran stores its dates into the
// pair and its folder as the export folder.
void RunExportDialog(DesktopProgram& program) {
    Session& session = *program.TheSession();
    // These are copies. The pair in the view state changes only through KeepExportPeriod, after an
    // export that ran.
    const auto [periodStart, periodEnd] = ExportPeriod(program);
    TExpForm model(DataExchangeContextOf(program), periodStart, periodEnd);
    QDialog dialog(program.Window());
    dialog.setObjectName(QStringLiteral("TExpForm"));
    dialog.setWindowTitle(model.DialogName());
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    auto* start = new QDateEdit(model.StartDate(), &dialog);
    auto* end = new QDateEdit(model.EndDate(), &dialog);
    start->setObjectName(QStringLiteral("StartDate"));
    end->setObjectName(QStringLiteral("EndDate"));
    start->setCalendarPopup(true);
    end->setCalendarPopup(true);
    form->addRow(QStringLiteral("From"), start);
    form->addRow(QStringLiteral("Thru"), end);
    auto* employee = new QLineEdit(&dialog);
    employee->setObjectName(QStringLiteral("EmpLookup"));
    form->addRow(TExpForm::EmpLookupCaption(), employee);
    layout->addLayout(form);
    const TypeButtons type =
        AddTypeGroup(dialog, *layout, TExpForm::ExpTypeCaption(), TExpForm::TypeCaption(TableFileType::Native),
                     TExpForm::TypeCaption(TableFileType::DBase));
    auto* compress = new QCheckBox(TExpForm::CompressCaption(), &dialog);
    auto* delTime = new QCheckBox(TExpForm::DelTimeCaption(), &dialog);
    auto* delLog = new QCheckBox(TExpForm::DelLogCaption(), &dialog);
    compress->setObjectName(QStringLiteral("Compress"));
    delTime->setObjectName(QStringLiteral("DelTime"));
    delLog->setObjectName(QStringLiteral("DelLog"));
    layout->addWidget(compress);
    layout->addWidget(delTime);
    layout->addWidget(delLog);
    auto* pathRow = new QHBoxLayout;
    auto* file = new QLineEdit(model.FileEdit(), &dialog);
    file->setObjectName(QStringLiteral("FileEdit"));
    auto* select = new QPushButton(QStringLiteral("Selec&t"), &dialog);
    select->setObjectName(QStringLiteral("SelBut"));
    pathRow->addWidget(file);
    pathRow->addWidget(select);
    auto* pathForm = new QFormLayout;
    auto* pathLabel = new QLabel(TExpForm::FileEditCaption(), &dialog);
    pathLabel->setBuddy(file);
    pathForm->addRow(pathLabel, pathRow);
    layout->addLayout(pathForm);
    QDialogButtonBox* buttons = AddOkCancel(dialog);
    layout->addWidget(buttons);

    BindExportDates(dialog, model, start, end, file, select);
    // The type and the compression can change the path too, so both handlers read it back from the
    // model, which replaces the text in the field.
    const auto show = [&] { file->setText(model.FileEdit()); };
    // Watching one button is enough: picking native turns dbase off, so the handler runs with on =
    // false and sets Native.
    QObject::connect(type.dbase, &QRadioButton::toggled, &dialog, [&](bool on) {
        model.SetExpType(on ? TableFileType::DBase : TableFileType::Native);
        show();
    });
    QObject::connect(compress, &QCheckBox::toggled, &dialog, [&](bool on) {
        model.SetCompress(on);
        show();
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // The two delete choices are handed over only at OK, as no shown text is read back for
        // them.
        model.SetDelTime(delTime->isChecked());
        model.SetDelLog(delLog->isChecked());
        QString link;
        const QString id = employee->text().trimmed();
        // A blank field leaves the link empty. It is still passed on below, which clears an
        // employee that an earlier OK had put into the model.
        if (!id.isEmpty()) {
            Tdb& per = session.Data().Per();
            Record e = per.NewImage();
            // The user types an employee's ID, but the model wants the link, so the ID is looked
            // up first. An unknown ID shows the error and returns with the dialog still open; the
            // delete choices already set are simply set again by the next OK.
            if (!per.FindImage(Per::ID, id, e)) {
                program.TheInteraction().ShowError(QStringLiteral("Employee ") + id + QStringLiteral(" not found"));
                return;
            }
            link = e.Text(Per::Link);
        }
        model.SetEmpLookup(link);
        RunOk(program, dialog, [&] {
            if (!model.BitBtn1Click()) return false;
            // Reached only when the export answered true. A false answer or an exception leaves
            // the shared period and the export folder as they were.
            KeepExportPeriod(program, model.StartDate(), model.EndDate());
            session.TheFolders().ChooseExport(model.ChosenFolder());
            return true;
        });
    });
    dialog.exec();
}

// "Import Data" over TImpForm: the file type, then OK asks for the file.
void RunImportDialog(DesktopProgram& program) {
    // The model lives on this stack and the OK handler refers to it, which holds because exec()
    // returns only when the dialog is done.
    TImpForm model(DataExchangeContextOf(program));
    QDialog dialog(program.Window());
    dialog.setObjectName(QStringLiteral("TImpForm"));
    dialog.setWindowTitle(model.DialogName());
    auto* layout = new QVBoxLayout(&dialog);
    const TypeButtons type =
        AddTypeGroup(dialog, *layout, TImpForm::RadioGroup1Caption(), TImpForm::TypeCaption(TableFileType::Native),
                     TImpForm::TypeCaption(TableFileType::DBase));
    QDialogButtonBox* buttons = AddOkCancel(dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // Read at OK and not at each toggle, since no other control here depends on the type.
        model.SetRadioGroup1(type.dbase->isChecked() ? TableFileType::DBase : TableFileType::Native);
        RunOk(program, dialog, [&model] { return model.BitBtn1Click(); });
    });
    dialog.exec();
}

}  // namespace

void AddDataExchangeCommands(DesktopProgram& program) {
    program.AddCommand(QStringLiteral("cmBackupData"), [&program] { RunExportDialog(program); });
    program.AddCommand(QStringLiteral("cmImportData"), [&program] { RunImportDialog(program); });
    program.AddCommand(QStringLiteral("cmExportTele"), [&program] {
        Session& session = *program.TheSession();
        // The folder is worked out at each run and not when the command is registered, so the
        // configuration in force at that moment counts.
        telepunch::TeleOutClick(session.Data(), program.TheInteraction(),
                                telepunch::ExchangeFolder(session.Location().Configuration()));
    });
    program.AddCommand(QStringLiteral("cmImportTele"), [&program] {
        Session& session = *program.TheSession();
        const QString folder = telepunch::ExchangeFolder(session.Location().Configuration());
        // Only Done reloads the clocked-in list; with another result the display is left alone.
        if (telepunch::TeleInClick(program.Station()->Punches(), folder) == telepunch::ImportResult::Done) {
            program.ReloadClockedIn();
        }
    });
}

}  // namespace horvik::ui
