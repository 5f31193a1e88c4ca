#pragma once

#include "access/AccessControl.h"
#include "access/CurrentUser.h"
#include "access/screens/RecordScreens.h"
#include "app/ctl/CtlContext.h"
#include "core/Interaction.h"
#include "store/screens/ScreenRights.h"

#include <QTextStream>

#include <memory>

namespace horvik::ctl {

// The run's user's rights as the screens ask them. Nobody can log in here, so the offer to log in is
// printed and answered No.
class CtlScreenRights final : public ScreenRights {
public:
    CtlScreenRights(const CurrentUser& user, QTextStream& err) : m_user(user), m_err(err) {}

    bool CheckRight(const QString& name) override {
        // A table right that no profile field answers is allowed elsewhere; only the system writes such a
        // table (the log's entries, the link counters).
        const bool write = name.startsWith(QStringLiteral("FA"), Qt::CaseInsensitive) ||
                           name.startsWith(QStringLiteral("FE"), Qt::CaseInsensitive) ||
                           name.startsWith(QStringLiteral("FD"), Qt::CaseInsensitive);
        if (HasRight(name) && (!write || m_user.HasRight(name).exists)) return true;
        const char* question = m_user.IsLoggedIn() ? kNoSecurityQuestion : kMustLogInQuestion;
        m_err << PlainText(QString::fromLatin1(question)) << QStringLiteral(" No") << Qt::endl;
        return false;
    }
    bool HasRight(const QString& name) const override { return m_user.IsGranted(name); }

private:
    const CurrentUser& m_user;
    QTextStream& m_err;
};

// The record screen of a table as the run's user, opened for browsing.
[[nodiscard]] std::unique_ptr<TBrowScr> ScreenOf(CtlContext& ctx, Tdb& table, ScreenRights& rights);

}  // namespace horvik::ctl
