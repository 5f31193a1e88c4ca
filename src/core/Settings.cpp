/*
 * Reads and writes workstation values by scope, key and name, over a QSettings store or an
 * in-memory map. The typed readers all go through the virtual Read and give the caller's fallback
 * for a missing value, so they behave alike over both stores. The QSettings store first looks up
 * how a path is spelled there and then reads or writes at that spelling, while the map folds its
 * paths to lower case. A refused write leaves as a HorvikError.
 */
#include "core/Settings.h"

#include "core/HorvikError.h"

#include <QSettings>
#include <QStringList>

#include <memory>

namespace horvik {

namespace {

// Keys may be written with the registry's backslash; QSettings separates groups with a slash.
QStringList KeyParts(const QString& key) {
    QString k = key;
    k.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Skipping empty parts makes "" the root key and lets stray separators vanish: "\Startup\"
    // gives just "Startup".
    return k.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The map's form of a path: "Startup" and "ScanPort" become "startup/scanport", so one entry
// serves every spelling.
QString NormalKey(const QString& key, const QString& name) {
    QStringList parts = KeyParts(key);
    parts << name;
    return parts.join(QLatin1Char('/')).toLower();
}

// An exact match wins, which matters when an INI file holds two spellings of one name. Without a
// match the wanted name comes back, so a new value is stored as the caller spells it.
QString Matching(const QStringList& stored, const QString& wanted) {
    if (stored.contains(wanted)) return wanted;
    for (const QString& s : stored) {
        if (s.compare(wanted, Qt::CaseInsensitive) == 0) return s;
    }
    return wanted;
}

// The path of a value as the store spells it. Registry names ignore case and INI files do not, so a
// value written as "ScanPort" is found again as "Scanport" in either.
QString StoredPath(QSettings& settings, const QString& key, const QString& name) {
    QStringList resolved;
    for (const QString& part : KeyParts(key)) {
        QString group = Matching(settings.childGroups(), part);
        // Entering the group makes the next childGroups() or childKeys() list that level only.
        settings.beginGroup(group);
        resolved << group;
    }
    resolved << Matching(settings.childKeys(), name);
    // Leaves one group per key part. The list has one entry more, the value name, so the count
    // starts at 1; the returned path counts from the root and would miss if a group stayed open.
    for (qsizetype i = 1; i < resolved.size(); ++i) settings.endGroup();
    return resolved.join(QLatin1Char('/'));
}

HorvikError WriteFailure(const QString& name) {
    return HorvikError(QStringLiteral("Unable to write the setting \"%1\": access denied.").arg(name));
}

}  // namespace

int Settings::ReadInt(SettingsScope scope, const QString& key, const QString& name, int fallback) const {
    auto v = Read(scope, key, name);
    if (!v) return fallback;
    bool ok = false;
    int i = v->toInt(&ok);
    // Text that is no whole number, such as "abc", gives the fallback and not 0.
    return ok ? i : fallback;
}

bool Settings::ReadBool(SettingsScope scope, const QString& key, const QString& name, bool fallback) const {
    auto v = Read(scope, key, name);
    if (!v) return fallback;
    QString t = v->toString().trimmed().toLower();
    if (t == QStringLiteral("true")) return true;
    if (t == QStringLiteral("false")) return false;
    // Flags kept as numbers: anything but 0 is set.
    bool ok = false;
    long long n = t.toLongLong(&ok);
    // "2" is true and "0" is false; "yes" or blank text is no number and gives the fallback.
    return ok ? n != 0 : fallback;
}

QString Settings::ReadText(SettingsScope scope, const QString& key, const QString& name,
                           const QString& fallback) const {
    auto v = Read(scope, key, name);
    return v ? v->toString() : fallback;
}

std::unique_ptr<QSettings> QtSettingsStore::Open(SettingsScope scope) const {
    const QString& file = scope == SettingsScope::User ? m_userFile : m_machineFile;
    if (!file.isEmpty()) return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(scope == SettingsScope::User ? QSettings::UserScope : QSettings::SystemScope,
                                       QStringLiteral("Horvik5"), QStringLiteral("Horvik"));
}

std::optional<QVariant> QtSettingsStore::Read(SettingsScope scope, const QString& key, const QString& name) const {
    std::unique_ptr<QSettings> s = Open(scope);
    QVariant v = s->value(StoredPath(*s, key, name));
    if (!v.isValid()) return std::nullopt;
    return v;
}

void QtSettingsStore::Write(SettingsScope scope, const QString& key, const QString& name, const QVariant& value) {
    if (scope == SettingsScope::Machine && m_machineReadOnly) throw WriteFailure(name);
    std::unique_ptr<QSettings> s = Open(scope);
    if (!s->isWritable()) throw WriteFailure(name);
    s->setValue(StoredPath(*s, key, name), value);
    // Written out here so that status() can report a failed save while the caller can still be
    // told.
    s->sync();
    if (s->status() != QSettings::NoError) throw WriteFailure(name);
}

std::optional<QVariant> MemorySettings::Read(SettingsScope scope, const QString& key, const QString& name) const {
    // The scope is part of the map key, so a user value and a machine value of the same name stay
    // apart.
    auto it = m_values.find({static_cast<int>(scope), NormalKey(key, name)});
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

void MemorySettings::Write(SettingsScope scope, const QString& key, const QString& name, const QVariant& value) {
    if (scope == SettingsScope::Machine && m_machineReadOnly) throw WriteFailure(name);
    m_values[{static_cast<int>(scope), NormalKey(key, name)}] = value;
}

}  // namespace horvik
