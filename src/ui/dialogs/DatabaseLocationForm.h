#pragma once

#include "shell/DatabaseLocationDialog.h"
#include "shell/ServerLogOnDialog.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace horvik::ui {

// The Database Location dialog over its model: the access method, the data folder for local access, and
// for network access the server box with the search and what it found. OK stays open with the model's
// message while the choice is incomplete.
class DatabaseLocationForm final : public QDialog {
    Q_OBJECT

public:
    DatabaseLocationForm(DatabaseLocationDialog& model, Interaction& interaction, QWidget* parent = nullptr);

private:
    void MethodChosen(int index);
    void Search();
    void FindMyData();
    void ShowServers();
    void ShowPanels();
    void Ok();

    DatabaseLocationDialog& m_model;
    Interaction& m_interaction;
    QComboBox* m_method = nullptr;
    QWidget* m_localPanel = nullptr;
    QWidget* m_networkPanel = nullptr;
    QComboBox* m_server = nullptr;
    QLabel* m_found = nullptr;
};

// The log-on a database server asks for: user name and password, each up to 31 characters.
class ServerLogOnForm final : public QDialog {
    Q_OBJECT

public:
    explicit ServerLogOnForm(ServerLogOnDialog& model, QWidget* parent = nullptr);

private:
    ServerLogOnDialog& m_model;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
};

}  // namespace horvik::ui
