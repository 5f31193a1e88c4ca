#pragma once

#include "core/Settings.h"
#include "store/Record.h"

#include <QString>
#include <QStringList>

namespace horvik {

// The settings each workstation keeps for itself, in their order. With "Override Location Settings"
// off, the ten idle, refresh and start values come from the Current location's record instead.
struct WorkstationSettings {
    bool overrideLoc = false;
    QString clockinLink;
    QString loginLink;
    int idleLogout = 20;
    int idleShutdown = 0;
    int idleClockout = 0;
    bool closeClockout = false;
    bool idleClockin = false;
    bool updatePC = true;
    bool startTiny = false;
    int refresh = 1;
    int scanPort = 0;
    bool scanDlg = true;
    bool useTZ = false;
    int useFP = 0;
    bool allowPwd = false;
    bool ignoreDept = true;
    bool restrictIn = false;
    bool noAlarms = false;
    QString defDept;
    QString alwaysIn;
    // Machine-wide: the scanner's device path (or COMn), which takes the place of the port number when set.
    QString scanDevice;
    // "Keep punching while offline": punches go to the workstation's queue while the database is away.
    bool offlinePunch = true;
};

inline constexpr const char* kStartupKey = "Startup";

// Reads the settings; failures are ignored and leave the values read so far. location is the
// Current location's record (its values stand in for the overridable ones unless overridden).
WorkstationSettings ReadWorkstationSettings(const Settings& store, const Record& location);

// Writes the nineteen per-user values, then the machine-wide ones (ScanPort, UseFP, AllowPwd, ScanDevice).
// Throws HorvikError with the store's text, two line breaks and "You need to run Horvik as Administrator to save these settings."
// when a write fails; the values written before stay written.
void WriteWorkstationSettings(Settings& store, const WorkstationSettings& settings);

// NAME=VALUE lines under the stored names, in the record's order.
QStringList WorkstationSettingLines(const WorkstationSettings& settings);
// Sets one value by its stored name (case ignored); false when the name is none of them or the value
// does not read as the setting's kind.
bool SetWorkstationSetting(WorkstationSettings& settings, const QString& name, const QString& value);

}  // namespace horvik
