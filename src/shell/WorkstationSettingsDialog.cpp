#include "shell/WorkstationSettingsDialog.h"

#include "core/HorvikError.h"

namespace horvik {

Twscfg::Twscfg(Settings& store, const Record& location, const WorkstationSettings& current)
    : values(current), m_store(store), m_location(location), m_saved(current) {}

QStringList Twscfg::PortEntries() {
    QStringList entries{QStringLiteral("Not Installed")};
    for (int n = 1; n <= 4; ++n) entries << QStringLiteral("COM") + QString::number(n);
    return entries;
}

QStringList Twscfg::ReaderEntries() {
    return {QStringLiteral("Not Installed"), QStringLiteral("Microsoft or Digital Persona 4000b"),
            QStringLiteral("Digital Persona u.are.u 4500")};
}

bool Twscfg::TryAccept(Interaction& ui) {
    bool written = true;
    try {
        WriteWorkstationSettings(m_store, values);
    } catch (const HorvikError& e) {
        ui.ShowError(e.Text());
        written = false;
    }
    // What was written stays written: the settings are read back either way.
    m_saved = ReadWorkstationSettings(m_store, m_location);
    return written;
}

}  // namespace horvik
