/*
 * Reads and writes the main window's view state through one table that ties each stored name to a
 * member of ViewState. Reading starts from the defaults and replaces them with what the store
 * holds; writing walks the same table and skips the entries marked as read only. The type of the
 * member decides how a value is converted, with dates stored as whole day numbers. ViewStateKeeper
 * holds the state in between; Load has to come before Save, because Save writes whatever the
 * keeper holds.
 */
#include "shell/ViewState.h"

#include "core/DateTime.h"
#include "core/HorvikError.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace horvik {

namespace {

// A date kept as its whole day number.
struct DayNumber {
    // A type of its own, so that std::visit can tell a date from the plain members and send it
    // through the day number conversion.
    QDate ViewState::*member;
};

// One value of the view state: its stored name, its section, the member it fills, and whether the
// close writes it back.
struct Entry {
    const char* name;
    const char* key;
    std::variant<bool ViewState::*, int ViewState::*, QString ViewState::*, DayNumber> member;
    bool written = true;
};

// A member added to ViewState is neither read nor saved until it has an entry here. The first text
// is the name in the store: after a change to it, values saved under the old name are no longer
// found and the default applies.
const Entry kEntries[] = {
    {"clockpanel", kAppearanceKey, &ViewState::clockPanel},
    {"ShowReportList", kAppearanceKey, &ViewState::showReportList, false},
    {"RptUser", kAppearanceKey, &ViewState::rptUser},
    {"StartDate", kAppearanceKey, DayNumber{&ViewState::startDate}},
    {"EndDate", kAppearanceKey, DayNumber{&ViewState::endDate}},
    {"AllEmpsVar", kAppearanceKey, &ViewState::allEmps},
    {"AllLocsVar", kAppearanceKey, &ViewState::allLocs},
    {"CLocVar", kAppearanceKey, &ViewState::cLoc},
    {"IncludeInactive", kAppearanceKey, &ViewState::includeInactive},
    {"IncludeLunch", kAppearanceKey, &ViewState::includeLunch},
    {"IncPaySum", kAppearanceKey, &ViewState::incPaySum},
    {"ShowDept", kAppearanceKey, &ViewState::showDept},
    {"EmpFilter", kAppearanceKey, &ViewState::empFilter},
    {"ShowLunch", kAppearanceKey, &ViewState::showLunch},
    {"ClockDisplayMode", kAppearanceKey, &ViewState::clockDisplayMode},
    {"MilitaryTime", kAppearanceKey, &ViewState::militaryTime},
    {"DigitalColor", kAppearanceKey, &ViewState::digitalColor},
    {"cmTrayIcon", kAppearanceKey, &ViewState::trayIcon},
    {"cmTimeClock", kAppearanceKey, &ViewState::timeClock},
    {"cmShowClockedIn", kAppearanceKey, &ViewState::showClockedIn},
    {"cmShowtinytoolbar", kAppearanceKey, &ViewState::showTinyToolbar},
    {"cmshowtoolbar", kAppearanceKey, &ViewState::showToolbar},
    {kStayOnTopValue, kAppearanceKey, &ViewState::stayOnTopImageIndex},
    {"QBPath", kPathsKey, &ViewState::qbPath},
};

int DayNumberOf(const QDate& date) { return static_cast<int>(std::floor(DateTime::FromDate(date).Days())); }

QDate DateOf(int dayNumber) { return DateTime(static_cast<double>(dayNumber)).Date(); }

// Gathers the call operators of several lambdas in one object, so that std::visit picks the lambda
// that fits the member pointer's type. An entry type without a matching lambda does not compile.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

ViewState ReadViewState(const Settings& store, QDate today) {
    ViewState state;
    // Set before the loop, because each read passes the member's present value as its default.
    // With today at 20 March the report starts on 6 March unless the store has another day.
    state.startDate = today.addDays(-kReportStartDaysBack);
    state.endDate = today;
    for (const Entry& e : kEntries) {
        const QString key = QString::fromLatin1(e.key);
        const QString name = QString::fromLatin1(e.name);
        std::visit(
            Overloaded{
                [&](bool ViewState::*m) { state.*m = store.ReadBool(SettingsScope::User, key, name, state.*m); },
                [&](int ViewState::*m) { state.*m = store.ReadInt(SettingsScope::User, key, name, state.*m); },
                [&](QString ViewState::*m) { state.*m = store.ReadText(SettingsScope::User, key, name, state.*m); },
                [&](DayNumber d) {
                    const int day = store.ReadInt(SettingsScope::User, key, name, DayNumberOf(state.*d.member));
                    state.*d.member = DateOf(day);
                },
            },
            e.member);
    }
    // Applied after the loop so that it also covers a stored height: 120 becomes 180, and 300
    // stays.
    state.clockPanel = std::max(state.clockPanel, kMinimumClockPanelHeight);
    return state;
}

// Values are written one by one in table order. If the store throws partway, the entries before
// that one are already written and the rest are not attempted.
void WriteViewState(Settings& store, const ViewState& state) {
    for (const Entry& e : kEntries) {
        if (!e.written) continue;
        const QString key = QString::fromLatin1(e.key);
        const QString name = QString::fromLatin1(e.name);
        const QVariant value = std::visit(Overloaded{
                                              [&](bool ViewState::*m) { return QVariant(state.*m); },
                                              [&](int ViewState::*m) { return QVariant(state.*m); },
                                              [&](QString ViewState::*m) { return QVariant(state.*m); },
                                              [&](DayNumber d) { return QVariant(DayNumberOf(state.*d.member)); },
                                          },
                                          e.member);
        store.Write(SettingsScope::User, key, name, value);
    }
}

// Writes the same stored value as the stayOnTopImageIndex entry of the table. A later
// WriteViewState replaces it with the index in its state, so that state has to carry the same
// image.
void WriteStayOnTopImage(Settings& store, int imageIndex) {
    try {
        store.Write(SettingsScope::User, QString::fromLatin1(kAppearanceKey), QString::fromLatin1(kStayOnTopValue),
                    imageIndex);
    } catch (const HorvikError&) {
        // The tiny toolbar is closing; its state is not worth keeping the program up for.
    }
}

bool ViewStateKeeper::Load(const Settings& store, QDate today) {
    if (m_loaded) return false;
    m_state = ReadViewState(store, today);
    // Set only after the read has succeeded: if ReadViewState throws, the next call tries again.
    // Once it is set, changes made through State() are not overwritten by another Load.
    m_loaded = true;
    return true;
}

}  // namespace horvik
