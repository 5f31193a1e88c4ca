/*
 * Chooses the starting folder of a legacy conversion from the stored setting or the old program's
 * settings, and saves the chosen folder before handing it to ConvertLegacyData.
 */
#include "interchange/legacy/ConversionForm.h"

#include <QSettings>

namespace horvik {

namespace {

constexpr const char* kPathsSection = "Paths";

}  // namespace

QString OldProgramDataPath(SettingsScope scope) {
    const QSettings old(scope == SettingsScope::User ? QSettings::UserScope : QSettings::SystemScope,
                        QStringLiteral("Horvik"), QStringLiteral("Default"));
    return old.value(QStringLiteral("DataPath")).toString();
}

TConvFrm::TConvFrm(Settings& settings, OldDataPath oldDataPath) : m_settings(settings) {
    m_folder = m_settings.ReadText(SettingsScope::User, QString::fromLatin1(kPathsSection),
                                   QString::fromLatin1(kConvert4PathSetting));
    // An empty oldDataPath function is allowed; the folder then stays empty.
    if (m_folder.isEmpty() && oldDataPath) {
        m_folder = oldDataPath(SettingsScope::User);
        if (m_folder.isEmpty()) m_folder = oldDataPath(SettingsScope::Machine);
    }
}

LegacyConversionResult TConvFrm::ConvertNow(const LegacyConversionPorts& ports) {
    // Saved before converting, so the folder is remembered even when ConvertLegacyData returns
    // early for want of a backup.
    m_settings.Write(SettingsScope::User, QString::fromLatin1(kPathsSection), QString::fromLatin1(kConvert4PathSetting),
                     m_folder);
    return ConvertLegacyData(ports, m_folder);
}

}  // namespace horvik
