#include "core/Settings.h"

#include "core/HorvikError.h"

#include <QSettings>

#include <memory>

namespace horvik {

namespace {

QString Path(const QString& key, const QString& name) { return key.isEmpty() ? name : key + QLatin1Char('/') + name; }

QString NormalKey(const QString& key, const QString& name) { return Path(key, name).toLower(); }

}  // namespace

int Settings::ReadInt(SettingsScope scope, const QString& key, const QString& name, int fallback) const {
    auto v = Read(scope, key, name);
    if (!v) return fallback;
    bool ok = false;
    int i = v->toInt(&ok);
    return ok ? i : fallback;
}

bool Settings::ReadBool(SettingsScope scope, const QString& key, const QString& name, bool fallback) const {
    auto v = Read(scope, key, name);
    if (!v) return fallback;
    QString t = v->toString().trimmed().toLower();
    if (t == QStringLiteral("true") || t == QStringLiteral("1")) return true;
    if (t == QStringLiteral("false") || t == QStringLiteral("0")) return false;
    return fallback;
}

QString Settings::ReadText(SettingsScope scope, const QString& key, const QString& name,
                           const QString& fallback) const {
    auto v = Read(scope, key, name);
    return v ? v->toString() : fallback;
}

std::optional<QVariant> QtSettingsStore::Read(SettingsScope scope, const QString& key, const QString& name) const {
    const QString& file = scope == SettingsScope::User ? m_userFile : m_machineFile;
    std::unique_ptr<QSettings> s =
        file.isEmpty() ? std::make_unique<QSettings>(
                             scope == SettingsScope::User ? QSettings::UserScope : QSettings::SystemScope,
                             QStringLiteral("Horvik5"), QStringLiteral("Horvik"))
                       : std::make_unique<QSettings>(file, QSettings::IniFormat);
    QVariant v = s->value(Path(key, name));
    if (!v.isValid()) return std::nullopt;
    return v;
}

void QtSettingsStore::Write(SettingsScope scope, const QString& key, const QString& name, const QVariant& value) {
    const QString& file = scope == SettingsScope::User ? m_userFile : m_machineFile;
    std::unique_ptr<QSettings> s =
        file.isEmpty() ? std::make_unique<QSettings>(
                             scope == SettingsScope::User ? QSettings::UserScope : QSettings::SystemScope,
                             QStringLiteral("Horvik5"), QStringLiteral("Horvik"))
                       : std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (!s->isWritable()) {
        throw HorvikError(QStringLiteral("Unable to write the setting \"%1\": access denied.").arg(name));
    }
    s->setValue(Path(key, name), value);
    s->sync();
    if (s->status() != QSettings::NoError) {
        throw HorvikError(QStringLiteral("Unable to write the setting \"%1\": access denied.").arg(name));
    }
}

std::optional<QVariant> MemorySettings::Read(SettingsScope scope, const QString& key, const QString& name) const {
    auto it = m_values.find({static_cast<int>(scope), NormalKey(key, name)});
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

void MemorySettings::Write(SettingsScope scope, const QString& key, const QString& name, const QVariant& value) {
    if (scope == SettingsScope::Machine && m_machineReadOnly) {
        throw HorvikError(QStringLiteral("Unable to write the setting \"%1\": access denied.").arg(name));
    }
    m_values[{static_cast<int>(scope), NormalKey(key, name)}] = value;
}

}  // namespace horvik
