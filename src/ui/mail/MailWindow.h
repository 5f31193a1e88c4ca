#pragma once

#include "mail/MailArchive.h"
#include "mail/MailScreen.h"

#include <QDialog>
#include <QWidget>

#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QTimer;

namespace horvik {
class Interaction;
}

namespace horvik::ui {

class MailListModel;

// The mail screen: the list, the text box below it and the commands, over a MailScreen.
class MailWindow final : public QWidget {
    Q_OBJECT

public:
    MailWindow(DataModule& tables, Interaction& ui, QWidget* parent);

    // Shows the owner's mail (caption "EMail for " + name), refreshing the list.
    void Open(MailOwner owner);
    [[nodiscard]] MailScreen& Screen() { return m_screen; }
    // Reads the list again and shows it.
    void Reload();

private:
    void Clicked(const QModelIndex& index);
    void ShowRows();
    void RunDraft(MailDraft draft);

    DataModule& m_data;
    Interaction& m_ui;
    MailScreen m_screen;
    MailListModel* m_model;
    QTableView* m_list;
    QPlainTextEdit* m_text;
};

// The edit page of a message: recipient or group, subject, priority, private, anonymous and the text.
class MailEditDialog final : public QDialog {
    Q_OBJECT

public:
    MailEditDialog(MailDraft& draft, const EmployeeTexts& employees, Interaction& ui, QWidget* parent);

private:
    void Take();
    void PickGroup();
    void Send();
    void reject() override;

    MailDraft& m_draft;
    const EmployeeTexts& m_employees;
    Interaction& m_ui;
    QComboBox* m_to;
    QLineEdit* m_group;
    QLineEdit* m_subject;
    QComboBox* m_priority;
    QLineEdit* m_from;
    QPlainTextEdit* m_textBox;
};

// The archive screen: filters by recipient, sender and subject, the list, the text and the body search.
class MailArchiveWindow final : public QWidget {
    Q_OBJECT

public:
    MailArchiveWindow(DataModule& tables, Interaction& ui, const QString& viewer, QWidget* parent);
    [[nodiscard]] MailArchive& Archive() { return m_archive; }

private:
    void ShowRows();
    void Find(bool first);

    MailArchive m_archive;
    MailListModel* m_model;
    QTableView* m_list;
    QPlainTextEdit* m_text;
    QLineEdit* m_search;
    QTimer* m_refresh;
};

}  // namespace horvik::ui
