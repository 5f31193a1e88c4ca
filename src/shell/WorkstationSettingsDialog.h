#pragma once

#include "core/Interaction.h"
#include "core/Settings.h"
#include "shell/WorkstationSettings.h"
#include "store/LookupChoices.h"
#include "store/Record.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace horvik {

class MemTable;
class Tdb;

// Every record of an in-memory copy of the table, ordered by info text.
[[nodiscard]] std::vector<LookupChoice> LookupChoices(const MemTable& copy, const Tdb& table);

inline constexpr const char* kScannerSettingsNote = "You must run Horvik as Administrator to change scanner settings.";

// The "Workstation Settings" screen as a model: the controls filled from the workstation's settings, which
// of them may be changed, and OK, which writes them and reads them back (so that the location's values
// return where the override is off). The widget binds to the values member.
class Twscfg final : public DialogModel {
public:
    // location: the Current location's record, for reading the settings back.
    Twscfg(Settings& store, const Record& location, const WorkstationSettings& current);

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("Workstation Settings"); }
    // "Not Installed", "COM1" ... "COM4"; a higher port chosen in the scanner set-up has no entry.
    [[nodiscard]] static QStringList PortEntries();
    // "Not Installed", "Microsoft or Digital Persona 4000b", "Digital Persona u.are.u 4500".
    [[nodiscard]] static QStringList ReaderEntries();

    // The controls' values; the widget edits them.
    WorkstationSettings values;
    // The lists of the log-in, clock-in and always-in boxes, and of the default department box.
    std::vector<LookupChoice> employees;
    std::vector<LookupChoice> departments;
    // A box's entries for the link it holds: none first, then the list. A stored link the list lacks
    // (its record deleted since) keeps an entry of its own, shown as the link, so that OK does not drop it.
    [[nodiscard]] static std::vector<LookupChoice> BoxEntries(const std::vector<LookupChoice>& list,
                                                              const QString& held);

    [[nodiscard]] bool IsAllowPasswordEnabled() const { return values.useFP != 0; }
    [[nodiscard]] bool IsDefaultDepartmentEnabled() const { return !values.ignoreDept; }
    // The ten values the location gives unless overridden.
    [[nodiscard]] bool AreOverridesEnabled() const { return values.overrideLoc; }

    // Writes the values and reads the settings again (Saved); a refused write shows its message and keeps
    // what was written. The window closes either way; false tells that the write was refused.
    bool TryAccept(Interaction& ui);
    [[nodiscard]] const WorkstationSettings& Saved() const { return m_saved; }
    // After OK: whether Enroll Fingerprint is enabled and the fingerprint window should exist.
    [[nodiscard]] bool HasFingerprintReader() const { return m_saved.useFP > 0; }

private:
    Settings& m_store;
    const Record& m_location;
    WorkstationSettings m_saved;
};

}  // namespace horvik
