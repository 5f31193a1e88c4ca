/*
 * Builds one control per workstation setting and binds it to a field of the model's values. The
 * helpers Check, Minutes and Lookup take a pointer to member, load the field into a new control
 * and then connect a handler that writes each change back. Checkbox and reader changes also run
 * UpdateEnabled, which asks the model which controls may be used. Edits reach model.values before
 * OK is pressed; OK adds only the call to TryAccept.
 */
#include "ui/dialogs/WorkstationSettingsForm.h"

#include "ui/dialogs/DialogSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace horvik::ui {

WorkstationSettingsForm::WorkstationSettingsForm(Twscfg& model, Interaction& ui, ScannerSetup setUpScanner,
                                                 QWidget* parent)
    : QDialog(parent), m_model(model) {
    // The model is kept by reference for the handlers and must outlive the window.
    setObjectName(QStringLiteral("Twscfg"));
    setWindowTitle(model.DialogName());
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    // Kept out of the overridable list, since this box must stay usable while the others are
    // disabled.
    QCheckBox* overrideLoc = Check("OverrideLoc", "Override Location Settings", &WorkstationSettings::overrideLoc);
    form->addRow(overrideLoc);
    const std::vector<LookupChoice>& employees = model.employees;
    form->addRow(QStringLiteral("Auto Log in this employee at startup"),
                 Lookup("LoginLink", employees, &WorkstationSettings::loginLink));
    form->addRow(QStringLiteral("Auto Clock in this employee at startup"),
                 Lookup("ClockinLink", employees, &WorkstationSettings::clockinLink));
    form->addRow(QStringLiteral("Default clock in employee"), Lookup("AlwaysIn", employees, &WorkstationSettings::alwaysIn));

    // The ten values the location gives unless this workstation overrides them.
    auto overridable = [this](QWidget* w) {
        // Records the control for UpdateEnabled and hands it back, so the call can wrap a control
        // inside addRow.
        m_overridable.push_back(w);
        return w;
    };
    form->addRow(QStringLiteral("Idle log out minutes"), overridable(Minutes("IdleLogout", &WorkstationSettings::idleLogout)));
    form->addRow(QStringLiteral("Idle close minutes"), overridable(Minutes("IdleShutdown", &WorkstationSettings::idleShutdown)));
    form->addRow(QStringLiteral("Idle clock out minutes"),
                 overridable(Minutes("IdleClockout", &WorkstationSettings::idleClockout)));
    form->addRow(overridable(Check("IdleClockin", "Clock back in on keyboard or mouse activity",
                                   &WorkstationSettings::idleClockin)));
    form->addRow(overridable(Check("CloseClockout", "Clock out when close", &WorkstationSettings::closeClockout)));
    form->addRow(overridable(Check("UpdatePC", "&Update local computer time from server", &WorkstationSettings::updatePC)));
    form->addRow(overridable(Check("UseTZ", "Adjust time from server using local Windows timezone setting",
                                   &WorkstationSettings::useTZ)));
    form->addRow(overridable(Check("StartTiny", "Always start as tiny toolbar", &WorkstationSettings::startTiny)));
    form->addRow(QStringLiteral("Refresh browse"), overridable(Minutes("Refresh", &WorkstationSettings::refresh)));
    form->addRow(overridable(Check("ScanDlg", "Show Scan Action screen after scan acquired", &WorkstationSettings::scanDlg)));

    m_port = new QComboBox(this);
    m_port->setObjectName(QStringLiteral("ScanPort"));
    m_port->addItems(Twscfg::PortEntries());
    // Runs before the handler is connected, and it needs m_port to be set.
    ShowPort(model.values.scanPort);
    connect(m_port, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A higher port from the scanner set-up has no entry; it stays until another is chosen.
        if (index >= 0) m_model.values.scanPort = index;
    });
    auto* scanner = new QPushButton(QStringLiteral("Setup Scanner..."), this);
    scanner->setObjectName(QStringLiteral("ScanSetup"));
    scanner->setAutoDefault(false);
    // An empty function would throw when called, so the button can be clicked only if there is
    // one.
    scanner->setEnabled(static_cast<bool>(setUpScanner));
    // The function is copied into the handler because the constructor's parameter is gone by the
    // time of a click.
    connect(scanner, &QPushButton::clicked, this, [this, setUpScanner] {
        // An empty result changes nothing. Port 0 is still a result, as the test asks whether a
        // value is there and not whether it is nonzero.
        if (std::optional<int> port = setUpScanner(m_model.values.scanPort)) {
            // Stored directly and not through the combo box, which may have no entry for this
            // port.
            m_model.values.scanPort = *port;
            ShowPort(*port);
        }
    });
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(m_port);
    portRow->addWidget(scanner);
    form->addRow(QStringLiteral("Barcode Card Scanner Port"), portRow);

    auto* reader = new QComboBox(this);
    reader->setObjectName(QStringLiteral("UseFP"));
    reader->addItems(Twscfg::ReaderEntries());
    // A stored type outside the list shows the first entry. The model is not changed by that: with
    // 3 entries a stored 7 shows entry 0 and stays 7 until the selection changes.
    reader->setCurrentIndex(model.values.useFP >= 0 && model.values.useFP < reader->count() ? model.values.useFP : 0);
    connect(reader, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) m_model.values.useFP = index;
        // The reader type can decide whether the password box applies, so the enabled states are
        // refreshed with the new value already stored.
        UpdateEnabled();
    });
    form->addRow(QStringLiteral("Fingerprint Scanner Type"), reader);
    m_allowPwd = Check("AllowPwd", "Allow password with scanner", &WorkstationSettings::allowPwd);
    form->addRow(m_allowPwd);
    form->addRow(PlainLabel(QString::fromLatin1(kScannerSettingsNote), QStringLiteral("scannerNote"), this));

    form->addRow(Check("IgnoreDept", "Show All Departments", &WorkstationSettings::ignoreDept));
    // Kept in a member, like the password box, because UpdateEnabled switches it on and off.
    m_defDept = Lookup("DefDept", model.departments, &WorkstationSettings::defDept);
    form->addRow(QStringLiteral("Default Department"), m_defDept);
    form->addRow(Check("RestrictIn", "Restrict clocked in list view to this employee", &WorkstationSettings::restrictIn));
    form->addRow(Check("NoAlarms", "Don't sound alarms on this computer", &WorkstationSettings::noAlarms));
    // Takes effect at the next start: the time clock opens its queue then.
    form->addRow(Check("OfflinePunch", "Keep punching while offline", &WorkstationSettings::offlinePunch));

    QDialogButtonBox* buttons = AddOkCancel(*this);
    // The interaction object is captured by reference, so it too must live as long as the window.
    // The result of TryAccept is dropped and accept follows in either case, so the dialog's result
    // does not tell whether the save succeeded.
    connect(buttons, &QDialogButtonBox::accepted, this, [this, &ui] {
        (void)m_model.TryAccept(ui);
        accept();
    });
    layout->addWidget(buttons);
    // No handler has run yet, so this sets the first enabled states. It comes last, when every
    // control it touches has been made.
    UpdateEnabled();
}

QCheckBox* WorkstationSettingsForm::Check(const char* name, const char* caption, bool WorkstationSettings::*field) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), this);
    box->setObjectName(QString::fromLatin1(name));
    // Set before the connect, so loading the value does not count as a change by the user.
    box->setChecked(m_model.values.*field);
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
        m_model.values.*field = on;
        // Called for every checkbox, since the model's rules may depend on any of them; the new
        // value must be stored first.
        UpdateEnabled();
    });
    return box;
}

QSpinBox* WorkstationSettingsForm::Minutes(const char* name, int WorkstationSettings::*field) {
    auto* box = new QSpinBox(this);
    box->setObjectName(QString::fromLatin1(name));
    // The range has to come before the value: a spin box starts with a maximum of 99 and would cut
    // a stored 500 down to that. Values outside the range are shown at its nearest end, so -5
    // appears as 0, while the model keeps -5 until the box is edited.
    box->setRange(0, 99999);
    box->setValue(m_model.values.*field);
    connect(box, &QSpinBox::valueChanged, this, [this, field](int value) { m_model.values.*field = value; });
    return box;
}

QComboBox* WorkstationSettingsForm::Lookup(const char* name, const std::vector<LookupChoice>& list,
                                          QString WorkstationSettings::*field) {
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    // A copy of the stored link, used both to build the entries and to find the one to select.
    const QString held = m_model.values.*field;
    // The visible text and the link are stored together in each item, so the handler can read the
    // link from the item and needs no access to the list.
    for (const LookupChoice& c : Twscfg::BoxEntries(list, held)) box->addItem(c.text, c.link);
    // findData gives -1 for a link that is not among the entries; the first entry is then
    // selected, without a write to the model.
    box->setCurrentIndex(std::max(0, box->findData(held)));
    // Connected only now because adding the first item already changes the current index from -1
    // to 0, which would overwrite the stored link.
    connect(box, &QComboBox::currentIndexChanged, this, [this, box, field](int index) {
        if (index >= 0) m_model.values.*field = box->itemData(index).toString();
    });
    return box;
}

void WorkstationSettingsForm::ShowPort(int port) {
    // Showing a port is not a choice, so the combo box stays silent and its handler does not write
    // to the model.
    const QSignalBlocker quiet(m_port);
    // With 5 entries, port 4 selects the last one, while port 7 clears the selection and remains
    // only in the model.
    m_port->setCurrentIndex(port >= 0 && port < m_port->count() ? port : -1);
}

void WorkstationSettingsForm::UpdateEnabled() {
    // The two pointers start as null and are set partway through the constructor, hence the tests.
    if (m_allowPwd != nullptr) m_allowPwd->setEnabled(m_model.IsAllowPasswordEnabled());
    if (m_defDept != nullptr) m_defDept->setEnabled(m_model.IsDefaultDepartmentEnabled());
    // The overridable controls switch together on one answer of the model. Disabling them leaves
    // their values as they are, on screen and in the model.
    for (QWidget* w : m_overridable) w->setEnabled(m_model.AreOverridesEnabled());
}

}  // namespace horvik::ui
