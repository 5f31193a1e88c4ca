#pragma once

#include "store/Record.h"

#include <QHash>
#include <QString>

#include <vector>

namespace horvik {

class DataModule;

inline constexpr const char* kNotOnFile = " - (user no longer on file)";
inline constexpr const char* kAnonymousSender = "Anonymous";

// What the owner's security profile allows on the mail: the four rights on the Mail table, and the
// commands "Mail Delete All" and "Mail Disable Anonymous ".
struct MailRights {
    bool view = false;
    bool add = false;
    bool edit = false;
    bool del = false;
    bool deleteAll = false;
    bool disableAnon = false;
};

// The employee whose mail a screen shows: the logged-in employee, or the one who just punched.
struct MailOwner {
    QString link;
    QString name;
    MailRights rights;
};

[[nodiscard]] MailRights MailRightsOf(const Record& profile);
// The employee and the rights of his profile (DEFAULT when his profile is gone). An unknown link gets
// no rights.
[[nodiscard]] MailOwner LoadMailOwner(DataModule& data, const QString& link);

[[nodiscard]] bool SameLink(const QString& a, const QString& b);

// The employees by link, read once for a list: "ID - Name", or the link and " - (user no longer on file)"
// for a link whose employee is gone.
class EmployeeTexts {
public:
    explicit EmployeeTexts(DataModule& data);
    [[nodiscard]] QString Display(const QString& link) const;
    // The name; a gone employee shows as Display does.
    [[nodiscard]] QString Name(const QString& link) const;
    [[nodiscard]] bool Exists(const QString& link) const;
    // Every employee's link in ID order, for the pickers.
    [[nodiscard]] const std::vector<QString>& Links() const { return m_order; }

private:
    struct Entry {
        QString id;
        QString name;
    };
    [[nodiscard]] const Entry* Find(const QString& link) const;
    QHash<QString, Entry> m_byLink;  // upper-cased link
    std::vector<QString> m_order;
};

}  // namespace horvik
