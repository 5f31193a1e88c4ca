/*
 * Reads, writes, lists and sets one workstation's settings. Writing, listing and setting by name
 * walk the table kEntries, which ties a stored name to its scope and its member; reading is
 * spelled out value by value, since it needs defaults and may take ten values from the location's
 * record instead. A new setting therefore needs a member, a row in the table and its own lines in
 * ReadWorkstationSettings. Names, scopes and keys must agree between the table and the reader, or
 * a written value would not be read back.
 */
#include "shell/WorkstationSettings.h"

#include "core/HorvikError.h"
#include "store/schema/LocTable.h"

#include <variant>

namespace horvik {

namespace {

// Longest link text kept, in characters. The cut is made on reading and on setting by name, not on
// writing.
constexpr int kLinkTextSize = 20;

const QString kRoot;
const QString kStartup = QString::fromLatin1(kStartupKey);

// One setting: its stored name, where it lives and the member it fills.
struct Entry {
    const char* name;
    SettingsScope scope;
    // The pointer's type is the setting's kind: std::visit hands it to a generic lambda, which
    // works from the member's type. A fourth kind needs an alternative here and a branch wherever
    // a lambda tells the kinds apart.
    std::variant<bool WorkstationSettings::*, int WorkstationSettings::*, QString WorkstationSettings::*> member;
};

// Row order is the order of the listing and, within one scope, of the writes, so it decides what
// is already stored when a write fails.
const Entry kEntries[] = {
    {"OverrideLoc", SettingsScope::User, &WorkstationSettings::overrideLoc},
    {"ClockinLink", SettingsScope::User, &WorkstationSettings::clockinLink},
    {"LoginLink", SettingsScope::User, &WorkstationSettings::loginLink},
    {"IdleLogout", SettingsScope::User, &WorkstationSettings::idleLogout},
    {"IdleShutdown", SettingsScope::User, &WorkstationSettings::idleShutdown},
    {"IdleClockout", SettingsScope::User, &WorkstationSettings::idleClockout},
    {"CloseClockout", SettingsScope::User, &WorkstationSettings::closeClockout},
    {"IdleClockin", SettingsScope::User, &WorkstationSettings::idleClockin},
    {"UpdatePC", SettingsScope::User, &WorkstationSettings::updatePC},
    {"StartTiny", SettingsScope::User, &WorkstationSettings::startTiny},
    {"Refresh", SettingsScope::User, &WorkstationSettings::refresh},
    {"ScanPort", SettingsScope::Machine, &WorkstationSettings::scanPort},
    {"ScanDlg", SettingsScope::User, &WorkstationSettings::scanDlg},
    {"UseTZ", SettingsScope::User, &WorkstationSettings::useTZ},
    {"UseFP", SettingsScope::Machine, &WorkstationSettings::useFP},
    {"AllowPwd", SettingsScope::Machine, &WorkstationSettings::allowPwd},
    {"IgnoreDept", SettingsScope::User, &WorkstationSettings::ignoreDept},
    {"RestrictIn", SettingsScope::User, &WorkstationSettings::restrictIn},
    {"NoAlarms", SettingsScope::User, &WorkstationSettings::noAlarms},
    {"DefDept", SettingsScope::User, &WorkstationSettings::defDept},
    {"AlwaysIn", SettingsScope::User, &WorkstationSettings::alwaysIn},
    {"ScanDevice", SettingsScope::Machine, &WorkstationSettings::scanDevice},
    {"OfflinePunch", SettingsScope::User, &WorkstationSettings::offlinePunch},
};

QString KeyOf(SettingsScope scope) { return scope == SettingsScope::Machine ? kRoot : kStartup; }

QString Name(const char* n) { return QString::fromLatin1(n); }

}  // namespace

// Starts from the members' initial values. The defaults passed to the store repeat those values,
// so an absent entry and a failed read give the same result; change both together. One try block
// covers all reads, so the first one that fails skips those that follow, the location's values
// included.
WorkstationSettings ReadWorkstationSettings(const Settings& store, const Record& location) {
    WorkstationSettings s;
    try {
        // The scanner value is read as "Scanport" though it is written as "ScanPort"; the store
        // compares names without case, as the registry does.
        s.scanPort = store.ReadInt(SettingsScope::Machine, kRoot, QStringLiteral("Scanport"), 0);
        s.useFP = store.ReadInt(SettingsScope::Machine, kRoot, QStringLiteral("UseFP"), 0);
        s.allowPwd = store.ReadBool(SettingsScope::Machine, kRoot, QStringLiteral("AllowPwd"), false);
        // A device path, never cut: it is no link.
        s.scanDevice = store.ReadText(SettingsScope::Machine, kRoot, QStringLiteral("ScanDevice"));
        s.overrideLoc = store.ReadBool(SettingsScope::User, kStartup, QStringLiteral("OverrideLoc"), false);
        s.loginLink = store.ReadText(SettingsScope::User, kStartup, QStringLiteral("LoginLink")).left(kLinkTextSize);
        s.clockinLink = store.ReadText(SettingsScope::User, kStartup, QStringLiteral("ClockinLink")).left(kLinkTextSize);
        s.restrictIn = store.ReadBool(SettingsScope::User, kStartup, QStringLiteral("RestrictIn"), false);
        s.ignoreDept = store.ReadBool(SettingsScope::User, kStartup, QStringLiteral("IgnoreDept"), true);
        s.alwaysIn = store.ReadText(SettingsScope::User, kStartup, QStringLiteral("AlwaysIn")).left(kLinkTextSize);
        s.defDept = store.ReadText(SettingsScope::User, kStartup, QStringLiteral("DefDept")).left(kLinkTextSize);
        s.noAlarms = store.ReadBool(SettingsScope::User, kStartup, QStringLiteral("NoAlarms"), false);
        s.offlinePunch = store.ReadBool(SettingsScope::User, kStartup, QStringLiteral("OfflinePunch"), true);
        // The ten values come from one source as a group, so overrideLoc has to be read first.
        // Without the override and with an unbound record, neither branch runs and they keep their
        // initial values.
        if (s.overrideLoc) {
            s.idleLogout = store.ReadInt(SettingsScope::User, kStartup, QStringLiteral("IdleLogout"), 20);
            s.idleShutdown = store.ReadInt(SettingsScope::User, kStartup, QStringLiteral("IdleShutdown"), 0);
            s.idleClockout = store.ReadInt(SettingsScope::User, kStartup, QStringLiteral("IdleClockout"), 0);
            s.idleClockin = store.ReadBool(SettingsScope::User, kStartup, QStringLiteral("IdleClockin"), false);
            s.closeClockout = store.ReadBool(SettingsScope::User, kStartup, QStringLiteral("CloseClockout"), false);
            s.updatePC = store.ReadBool(SettingsScope::User, kStartup, QStringLiteral("UpdatePC"), true);
            s.useTZ = store.ReadBool(SettingsScope::User, kStartup, QStringLiteral("UseTZ"), false);
            s.startTiny = store.ReadBool(SettingsScope::User, kStartup, QStringLiteral("StartTiny"), false);
            s.refresh = store.ReadInt(SettingsScope::User, kStartup, QStringLiteral("Refresh"), 1);
            s.scanDlg = store.ReadBool(SettingsScope::User, kStartup, QStringLiteral("ScanDlg"), true);
        } else if (location.IsBound()) {
            s.scanDlg = location.Bool(Loc::ScanDlg);
            s.refresh = static_cast<int>(location.Int(Loc::Refresh));
            s.idleShutdown = static_cast<int>(location.Int(Loc::IdleShutdown));
            s.idleLogout = static_cast<int>(location.Int(Loc::IdleLogout));
            s.idleClockout = static_cast<int>(location.Int(Loc::IdleClockout));
            s.idleClockin = location.Bool(Loc::IdleClockin);
            s.closeClockout = location.Bool(Loc::CloseClockout);
            s.updatePC = location.Bool(Loc::UpdatePC);
            s.useTZ = location.Bool(Loc::UseTZ);
            s.startTiny = location.Bool(Loc::StartTiny);
        }
    } catch (const HorvikError&) {
        // A store that cannot be read leaves the defaults and what was read so far.
    }
    // Stands outside the try block so that it covers both sources and a partly failed read. 59 is
    // kept, 60 becomes 1; zero and negative values pass unchanged.
    if (s.refresh >= 60) s.refresh = 1;
    return s;
}

void WriteWorkstationSettings(Settings& store, const WorkstationSettings& settings) {
    try {
        // All per-user values first, so that a refused machine-wide write leaves them stored.
        for (SettingsScope scope : {SettingsScope::User, SettingsScope::Machine}) {
            for (const Entry& e : kEntries) {
                if (e.scope != scope) continue;
                // The lambda is compiled once for each kind, so the QVariant carries a bool, an
                // int or a QString and the store receives the member's own type.
                QVariant value = std::visit([&](auto member) { return QVariant::fromValue(settings.*member); }, e.member);
                store.Write(scope, KeyOf(scope), Name(e.name), value);
            }
        }
    } catch (const HorvikError& e) {
        throw HorvikError(e.Text() + QStringLiteral("\r\n\r\nYou need to run Horvik as Administrator to save these settings."));
    }
}

QStringList WorkstationSettingLines(const WorkstationSettings& settings) {
    QStringList lines;
    for (const Entry& e : kEntries) {
        QString value = std::visit(
            [&](auto member) {
                const auto& v = settings.*member;
                // Decided at compile time, as it must be: QString::number would not compile for a
                // QString member. Yes and No are words SetWorkstationSetting accepts, so the two
                // halves of a line such as UpdatePC=Yes can be fed back to it.
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, bool>) {
                    return v ? QStringLiteral("Yes") : QStringLiteral("No");
                } else if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int>) {
                    return QString::number(v);
                } else {
                    return v;
                }
            },
            e.member);
        lines << Name(e.name) + QLatin1Char('=') + value;
    }
    return lines;
}

// Looks for the row by name and changes at most that one member; on false nothing has changed.
// Only the given struct is touched, so storing the value takes a later WriteWorkstationSettings.
bool SetWorkstationSetting(WorkstationSettings& settings, const QString& name, const QString& value) {
    for (const Entry& e : kEntries) {
        if (name.compare(Name(e.name), Qt::CaseInsensitive) != 0) continue;
        return std::visit(
            [&](auto member) {
                auto& v = settings.*member;
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) {
                    const QString l = value.trimmed().toLower();
                    // Six words are accepted, in any case and with blanks around them: " YES "
                    // gives true, while "on" or an empty text is refused.
                    if (l == QStringLiteral("yes") || l == QStringLiteral("true") || l == QStringLiteral("1")) {
                        v = true;
                    } else if (l == QStringLiteral("no") || l == QStringLiteral("false") || l == QStringLiteral("0")) {
                        v = false;
                    } else {
                        return false;
                    }
                    return true;
                } else if constexpr (std::is_same_v<T, int>) {
                    bool ok = false;
                    // Text such as "abc" or "3.5", or a number too large for int, clears ok and
                    // leaves the member alone. No range is checked: 75 for Refresh is accepted
                    // here and becomes 1 when it is read back from the store.
                    const int n = value.trimmed().toInt(&ok);
                    if (ok) v = n;
                    return ok;
                } else {
                    // Links are 20 characters at most; a device path is no link.
                    v = &v == &settings.scanDevice ? value : value.left(kLinkTextSize);
                    return true;
                }
            },
            e.member);
    }
    return false;
}

}  // namespace horvik
