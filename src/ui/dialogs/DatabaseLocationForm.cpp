/*
 * Lets the user choose between local and network data, and logs on to a database server.
 * DatabaseLocationForm keeps its state in the model: each action changes the model first, then
 * ShowServers and ShowPanels redraw the widgets from it. Actions that may fail run through
 * RunGuarded, so an error becomes a message and the redraw still follows. ServerLogOnForm works
 * the other way round, holding the typed text in its boxes until OK writes both to its model.
 */
#include "ui/dialogs/DatabaseLocationForm.h"

#include "ui/dialogs/DialogSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace horvik::ui {

namespace {

// A data folder's path shows on one line up to this width.
constexpr int kFolderTextWidth = 560;

}  // namespace

DatabaseLocationForm::DatabaseLocationForm(DatabaseLocationDialog& model, Interaction& interaction, QWidget* parent)
    : QDialog(parent), m_model(model), m_interaction(interaction) {
    setObjectName(QStringLiteral("DatabaseLocationForm"));
    setWindowTitle(model.DialogName());

    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("accessMethod"));
    m_method->addItems(DatabaseLocationDialog::AccessMethodItems());
    // The enum value doubles as the list index, so AccessMethodItems must list its entries in the
    // order of AccessMethod.
    m_method->setCurrentIndex(static_cast<int>(model.Method()));
    auto* methodLabel = new QLabel(QStringLiteral("Access Method"), this);
    methodLabel->setBuddy(m_method);

    m_localPanel = new QWidget(this);
    m_localPanel->setObjectName(QStringLiteral("localPanel"));
    auto* folder = PlainLabel(model.DataFolderText(), QStringLiteral("dataFolder"), m_localPanel);
    folder->setWordWrap(true);
    KeepLinesWhole(*folder, kFolderTextWidth);
    auto* findMyData = new QPushButton(QStringLiteral("Find My Data"), m_localPanel);
    findMyData->setObjectName(QStringLiteral("findMyData"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then open
    // the file search instead of pressing OK.
    findMyData->setAutoDefault(false);
    findMyData->setEnabled(model.CanFindMyData());
    connect(findMyData, &QPushButton::clicked, this, &DatabaseLocationForm::FindMyData);
    auto* local = new QVBoxLayout(m_localPanel);
    local->addWidget(folder);
    local->addWidget(findMyData, 0, Qt::AlignLeft);

    m_networkPanel = new QWidget(this);
    m_networkPanel->setObjectName(QStringLiteral("networkPanel"));
    m_server = new QComboBox(m_networkPanel);
    m_server->setObjectName(QStringLiteral("serverName"));
    m_server->setEditable(true);
    // Without NoInsert, pressing Enter in the box would add the typed text to the list, which
    // should hold only what the model's ServerList returns.
    m_server->setInsertPolicy(QComboBox::NoInsert);
    m_server->setMinimumContentsLength(30);
    auto* serverLabel = new QLabel(QStringLiteral("&Server Name and IP address"), m_networkPanel);
    serverLabel->setBuddy(m_server);
    auto* search = new QPushButton(QStringLiteral("Search for Server"), m_networkPanel);
    search->setObjectName(QStringLiteral("searchForServer"));
    search->setAutoDefault(false);
    m_found = PlainLabel(QString(), QStringLiteral("foundText"), m_networkPanel);
    auto* network = new QVBoxLayout(m_networkPanel);
    network->addWidget(serverLabel);
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(m_server, 1);
    serverRow->addWidget(search);
    network->addLayout(serverRow);
    network->addWidget(m_found);

    QDialogButtonBox* buttons = AddOkCancel(*this);
    // AddOkCancel leaves OK unconnected; it goes to Ok() and not straight to accept(), so the
    // model can refuse.
    connect(buttons, &QDialogButtonBox::accepted, this, &DatabaseLocationForm::Ok);
    auto* methodRow = new QFormLayout;
    methodRow->addRow(methodLabel, m_method);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(methodRow);
    layout->addWidget(m_localPanel);
    layout->addWidget(m_networkPanel);
    layout->addWidget(buttons);

    // The first fill comes after the layout is complete and before the signals are connected, so
    // building the form does not write anything back to the model.
    ShowServers();
    ShowPanels();
    connect(m_method, &QComboBox::activated, this, &DatabaseLocationForm::MethodChosen);
    connect(search, &QPushButton::clicked, this, &DatabaseLocationForm::Search);
    connect(m_server, &QComboBox::editTextChanged, this, [this](const QString& text) { m_model.SetServerText(text); });
}

// The activated signal also comes when the user picks the entry already shown, hence the early
// return. ServerList and the panels are read again after ChooseMethod even if it failed, so both
// follow the method the model really holds.
void DatabaseLocationForm::MethodChosen(int index) {
    const auto method = index == static_cast<int>(AccessMethod::Network) ? AccessMethod::Network : AccessMethod::Local;
    if (method == m_model.Method()) return;
    // The wait cursor is set and restored under the same condition, because override cursors stack
    // and each one needs its own restore.
    if (method == AccessMethod::Network) QApplication::setOverrideCursor(Qt::WaitCursor);
    RunGuarded(m_interaction, [&] { m_model.ChooseMethod(method); });
    if (method == AccessMethod::Network) QApplication::restoreOverrideCursor();
    ShowServers();
    ShowPanels();
}

void DatabaseLocationForm::FindMyData() {
    // The engine's own dialog, so it looks and behaves the same everywhere and a test can answer it.
    QFileDialog search(this, DatabaseLocationDialog::SearchCaption());
    search.setObjectName(QStringLiteral("searchForDataFiles"));
    search.setOption(QFileDialog::DontUseNativeDialog);
    search.setFileMode(QFileDialog::ExistingFile);
    search.setNameFilter(DatabaseLocationDialog::DataFileName());
    search.setLabelText(QFileDialog::Accept, DatabaseLocationDialog::SearchAcceptText());
    // The data usually sits beside the data folder (an old install, a copy from another workstation).
    const QDir beside = QFileInfo(QDir::cleanPath(m_model.DataFolder())).dir();
    // With a data folder of D:/Shop/Data/, cleanPath drops the trailing slash and dir() gives
    // D:/Shop; with the slash left on, dir() would give the data folder itself. If that directory
    // does not exist, the search starts in the home folder.
    search.setDirectory(beside.exists() ? beside.absolutePath() : QDir::homePath());
    // A cancelled search gives an empty string, which is still passed to the model.
    const QString chosen = search.exec() == QDialog::Accepted && !search.selectedFiles().isEmpty()
                               ? search.selectedFiles().front()
                               : QString();
    RunGuarded(m_interaction, [&] { m_model.findMyData(chosen); });
}

void DatabaseLocationForm::Search() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RunGuarded(m_interaction, [&] { m_model.SearchForServers(); });
    QApplication::restoreOverrideCursor();
    ShowServers();
}

void DatabaseLocationForm::ShowServers() {
    // Clearing and refilling the box would emit editTextChanged, whose handler writes to the
    // model. Unblocked, clear() would wipe the model's server text before setEditText could read
    // it back.
    const QSignalBlocker block(m_server);
    m_server->clear();
    m_server->addItems(m_model.ServerList());
    m_server->setEditText(m_model.ServerText());
    m_found->setText(m_model.FoundText());
    // An empty style sheet takes away the red of an earlier warning.
    m_found->setStyleSheet(m_model.FoundWarning() ? QStringLiteral("color: red;") : QString());
    m_found->setVisible(!m_model.FoundText().isEmpty());
}

void DatabaseLocationForm::ShowPanels() {
    const bool network = m_model.Method() == AccessMethod::Network;
    m_localPanel->setVisible(!network);
    m_networkPanel->setVisible(network);
    // A hidden panel takes no room in the layout, so the window is fitted again to the panel now
    // showing.
    adjustSize();
}

// Validate returns the reason for refusing, and an empty string means the choice is complete. The
// box's text is handed over first so that the check sees exactly what is on screen.
void DatabaseLocationForm::Ok() {
    m_model.SetServerText(m_server->currentText());
    const QString refusal = m_model.Validate();
    if (refusal.isEmpty()) {
        accept();
        return;
    }
    m_interaction.ShowError(refusal);
    m_server->setFocus();
}

ServerLogOnForm::ServerLogOnForm(ServerLogOnDialog& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("ServerLogOnForm"));
    setWindowTitle(model.DialogName());

    auto* server = PlainLabel(model.ServerName(), QStringLiteral("serverName"), this);
    m_user = new QLineEdit(model.User(), this);
    m_user->setObjectName(QStringLiteral("user"));
    // setMaxLength also cuts text already in the box, so a longer user name from the model is
    // shortened here.
    m_user->setMaxLength(ServerLogOnDialog::kMaxLength);
    m_password = new QLineEdit(model.Password(), this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(ServerLogOnDialog::kMaxLength);

    auto* fields = new QFormLayout;
    fields->addRow(server);
    fields->addRow(QStringLiteral("&User name"), m_user);
    fields->addRow(QStringLiteral("&Password"), m_password);
    QDialogButtonBox* buttons = AddOkCancel(*this);
    // The model is written only on OK; Cancel leaves its user name and password as they were.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        m_model.SetUser(m_user->text());
        m_model.SetPassword(m_password->text());
        accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    m_user->setFocus();
}

}  // namespace horvik::ui
