#pragma once

#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <utility>

class QSettings;

namespace horvik {

// Where a workstation value lives: the current user's key or the machine-wide one.
enum class SettingsScope { User, Machine };

// Per-user and per-machine values under the names of the registry keys. The key is the part below
// "Software\Horvik5\" ("" for that key itself, "Startup" for "Software\Horvik5\Startup").
// Names are compared without regard to case; a boolean also reads from a number (anything but 0 is set).
class Settings {
public:
    virtual ~Settings() = default;
    [[nodiscard]] virtual std::optional<QVariant> Read(SettingsScope scope, const QString& key,
                                                       const QString& name) const = 0;
    // Throws HorvikError with the store's message when the value cannot be written.
    virtual void Write(SettingsScope scope, const QString& key, const QString& name, const QVariant& value) = 0;

    [[nodiscard]] int ReadInt(SettingsScope scope, const QString& key, const QString& name, int fallback) const;
    [[nodiscard]] bool ReadBool(SettingsScope scope, const QString& key, const QString& name, bool fallback) const;
    [[nodiscard]] QString ReadText(SettingsScope scope, const QString& key, const QString& name,
                                   const QString& fallback = QString()) const;
};

// The registry on Windows, INI files elsewhere. Given files replace the platform's locations. Key and
// value names are matched without regard to case, as in the registry.
class QtSettingsStore final : public Settings {
public:
    QtSettingsStore() = default;
    QtSettingsStore(QString userFile, QString machineFile)
        : m_userFile(std::move(userFile)), m_machineFile(std::move(machineFile)) {}

    [[nodiscard]] std::optional<QVariant> Read(SettingsScope scope, const QString& key,
                                               const QString& name) const override;
    void Write(SettingsScope scope, const QString& key, const QString& name, const QVariant& value) override;

    // Makes writes to the machine-wide scope fail, as they do without administrator rights.
    void SetMachineReadOnly(bool readOnly) { m_machineReadOnly = readOnly; }

private:
    [[nodiscard]] std::unique_ptr<QSettings> Open(SettingsScope scope) const;

    QString m_userFile;
    QString m_machineFile;
    bool m_machineReadOnly = false;
};

// Values kept in memory: tests, and runs that must not touch the workstation's store.
class MemorySettings final : public Settings {
public:
    [[nodiscard]] std::optional<QVariant> Read(SettingsScope scope, const QString& key,
                                               const QString& name) const override;
    void Write(SettingsScope scope, const QString& key, const QString& name, const QVariant& value) override;

    // Makes writes to the machine-wide scope fail, as they do without administrator rights.
    void SetMachineReadOnly(bool readOnly) { m_machineReadOnly = readOnly; }

private:
    using Key = std::pair<int, QString>;
    std::map<Key, QVariant> m_values;
    bool m_machineReadOnly = false;
};

}  // namespace horvik
