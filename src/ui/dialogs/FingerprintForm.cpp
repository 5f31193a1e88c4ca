/*
 * Drives the fingerprint window by polling its model for fingers. The buttons, the boxes and the
 * poll timer all act on the model, and Refresh then copies the model's state back to the widgets.
 * The employee and password connections stay live during Refresh, so a value it changes there also
 * passes back to the model. The form holds a reference to the model, which must outlive it.
 */
#include "ui/dialogs/FingerprintForm.h"

#include "ui/dialogs/DialogSupport.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace horvik::ui {

namespace {

// Ten checks a second.
constexpr int kPollMs = 100;

}  // namespace

FingerprintForm::FingerprintForm(TfpFrm& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("FingerprintForm"));
    auto* layout = new QVBoxLayout(this);
    m_message = PlainLabel(QString(), QStringLiteral("message"), this);
    layout->addWidget(m_message);
    m_employee = new QComboBox(this);
    m_employee->setObjectName(QStringLiteral("employee"));
    m_employee->setEditable(true);
    // The blank entry must stay at index 0, because Refresh falls back to it when no listed
    // employee is selected.
    m_employee->addItem(QString(), QString());
    // The visible text is the info, while the link travels as item data; SelectEmployee and
    // findData both work with the link.
    for (const auto& [link, info] : model.EmployeeChoices()) m_employee->addItem(info, link);
    layout->addWidget(m_employee);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_password);
    m_log = new QListWidget(this);
    m_log->setObjectName(QStringLiteral("log"));
    layout->addWidget(m_log);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    m_enroll = new QPushButton(QStringLiteral("Enroll"), this);
    m_enroll->setObjectName(QStringLiteral("enroll"));
    m_test = new QPushButton(QStringLiteral("Test"), this);
    m_test->setObjectName(QStringLiteral("test"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    for (QPushButton* b : {ok, m_enroll, m_test, close}) buttons->addWidget(b);

    // Connected after the list is filled, so adding the entries does not select anyone in the
    // model.
    connect(m_employee, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_model.SelectEmployee(m_employee->itemData(i).toString()); });
    connect(m_password, &QLineEdit::textChanged, this, [this](const QString& t) { m_model.SetPassword(t); });
    // A refusal from TryAccept leaves the window open, with the timer still running.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (m_model.TryAccept()) accept();
    });
    // The caption, the message line and the boxes are read from the model again, since setting the
    // mode does not redraw them.
    connect(m_enroll, &QPushButton::clicked, this, [this] {
        m_model.SetMode(FingerMode::Enroll);
        Refresh();
    });
    connect(m_test, &QPushButton::clicked, this, [this] {
        m_model.SetMode(FingerMode::Test);
        Refresh();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
    m_poll.start();
    Refresh();
}

// Handles at most one finger per tick. Returning early when none is waiting spares the log from
// being rebuilt ten times a second. The widgets are refreshed before the check for the end, so the
// outcome is written to them before the window closes.
void FingerprintForm::Poll() {
    if (!m_model.HasPendingFinger()) return;
    m_model.ProcessFingerImage();
    Refresh();
    if (m_model.EndedWithOk()) accept();
}

void FingerprintForm::Refresh() {
    setWindowTitle(m_model.Caption());
    m_message->setText(DisplayText(m_model.MessageLine()));
    m_log->clear();
    for (const QString& line : m_model.LogLines()) m_log->addItem(DisplayText(line));
    m_employee->setEnabled(m_model.IsEmployeeBoxEnabled());
    // findData gives -1 for a link that is not in the list, and index 0 then shows the blank
    // entry.
    const int at = m_employee->findData(m_model.SelectedEmployee());
    m_employee->setCurrentIndex(at < 0 ? 0 : at);
    // A finger without a match empties the boxes; the box shows what OK would check.
    if (m_password->text() != m_model.Password()) m_password->setText(m_model.Password());
    m_password->setVisible(m_model.ShowsPasswordBox());
    // Enroll and Test switch between each other; in Verify mode both are hidden, so the user
    // cannot leave that mode from here.
    const bool enrolling = m_model.Mode() != FingerMode::Verify;
    m_enroll->setVisible(enrolling);
    m_test->setVisible(enrolling);
}

}  // namespace horvik::ui
