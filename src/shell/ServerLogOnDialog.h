#pragma once

#include "core/Interaction.h"

#include <QString>

namespace horvik {

// The log-on a database server asks for when libpq's own sources (PGUSER, the password file) give none.
// The answers are kept in memory for the rest of the run, never stored.
class ServerLogOnDialog final : public DialogModel {
public:
    static constexpr int kMaxLength = 31;

    explicit ServerLogOnDialog(QString serverName) : m_serverName(std::move(serverName)) {}

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("Server Log On"); }
    [[nodiscard]] const QString& ServerName() const { return m_serverName; }

    void SetUser(const QString& user) { m_user = user.left(kMaxLength); }
    void SetPassword(const QString& password) { m_password = password.left(kMaxLength); }
    [[nodiscard]] const QString& User() const { return m_user; }
    [[nodiscard]] const QString& Password() const { return m_password; }

private:
    QString m_serverName;
    QString m_user;
    QString m_password;
};

}  // namespace horvik
