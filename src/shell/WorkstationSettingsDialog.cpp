/*
 * Model code of the settings screen: the widget edits values, and TryAccept stores them and
 * refreshes m_saved by reading the store again, so m_saved tells what is in force rather than what
 * was typed. Store and location are held by reference and must outlive the dialog.
 */
#include "shell/WorkstationSettingsDialog.h"

#include "core/HorvikError.h"
#include "core/Link.h"
#include "store/Tdb.h"

#include <algorithm>

namespace horvik {

std::vector<LookupChoice> LookupChoices(const MemTable& copy, const Tdb& table) {
    return LookupChoicesOf(copy, [&table](const Record& r) { return table.InfoText(r); });
}

std::vector<LookupChoice> Twscfg::BoxEntries(const std::vector<LookupChoice>& list, const QString& held) {
    std::vector<LookupChoice> entries{{QString(), QString()}};
    entries.insert(entries.end(), list.begin(), list.end());
    const bool known = std::any_of(list.begin(), list.end(), [&](const LookupChoice& c) { return c.link == held; });
    // An empty link needs no extra entry, as the blank first one stands for it. With X held and a
    // list of A and B, the box gets blank, A, B, X.
    if (!Link::IsEmpty(held) && !known) entries.push_back({held, Link::Display(held)});
    return entries;
}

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
