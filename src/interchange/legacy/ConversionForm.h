#pragma once

#include "core/Interaction.h"
#include "core/Settings.h"
#include "interchange/legacy/LegacyConversion.h"

#include <QString>

#include <functional>

namespace horvik {

inline constexpr const char* kConversionCaption = "Horvik Data Restructure";
inline constexpr const char* kConversionFolderLabel = "Folder containing old Horvik data files";
inline constexpr const char* kConversionFolderDialog = "Select folder containing old files";
inline constexpr const char* kConversionProgressLabel = "Conversion Progress";
inline constexpr const char* kConvertNowCaption = "&Convert Now";
inline constexpr const char* kConversionCancelCaption = "Cancel";
inline constexpr const char* kConvert4PathSetting = "Convert4Path";

// The old program's DataPath under "Software\Horvik\Default\" in that scope; empty when it has none.
[[nodiscard]] QString OldProgramDataPath(SettingsScope scope);

// The dialog "Horvik Data Restructure" (TConvFrm) as a model: the folder of the old files and the
// Convert Now button. The folder starts at the user's Convert4Path, else the old program's DataPath
// (the user's, then the machine's).
class TConvFrm final : public DialogModel {
public:
    using OldDataPath = std::function<QString(SettingsScope)>;
    TConvFrm(Settings& settings, OldDataPath oldDataPath = OldProgramDataPath);

    [[nodiscard]] QString DialogName() const override { return QString::fromLatin1(kConversionCaption); }
    [[nodiscard]] const QString& Folder() const { return m_folder; }
    void SetFolder(const QString& folder) { m_folder = folder; }

    // Stores the folder as Convert4Path, then converts (backing up first).
    LegacyConversionResult ConvertNow(const LegacyConversionPorts& ports);

private:
    Settings& m_settings;
    QString m_folder;
};

}  // namespace horvik
