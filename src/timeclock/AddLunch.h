#pragma once

#include "core/DateTime.h"
#include "core/Interaction.h"
#include "store/Record.h"
#include "store/schema/TimesTables.h"
#include "timeclock/Punch.h"

#include <QLocale>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>
#include <vector>

namespace horvik {

inline constexpr const char* kNoRecordSelected = "No record selected";
inline constexpr const char* kNotInMasterFile = "Current record not found in master file.";
inline constexpr const char* kLunchNeedsRegular = "Hours Type must be \"Regular\" to add break or lunch";
inline constexpr const char* kHoursMustBeLess = "Hours entered must be less than ";

// "Add Lunch or Break Hours": how many hours of which kind to cut out of a worked record, and from when.
// Hours below the record's length propose the start that centres the cut.
class AddLunchDialog final : public DialogModel {
public:
    AddLunchDialog(const Record& record, const HoursDisplay& display, const QLocale& locale);

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("Add Lunch or Break Hours"); }

    [[nodiscard]] std::int64_t LengthSeconds() const { return m_length; }
    [[nodiscard]] QString LengthText() const;
    void SetHours(double hours);
    [[nodiscard]] double Hours() const { return m_hours; }
    void SetType(PauseType type) { m_type = type; }
    [[nodiscard]] PauseType Type() const { return m_type; }
    void SetStart(const QTime& start) { m_start = start; }
    [[nodiscard]] const QTime& Start() const { return m_start; }

    // OK: the refusal, none when the entry can be stored. A cut as long as the record would leave no
    // worked part, so the hours must be below its length.
    [[nodiscard]] std::optional<QString> Refusal() const;
    // OK as the window runs it: a refusal is shown and the dialog stays open.
    [[nodiscard]] bool TryAccept(Interaction& interaction) const;

private:
    DateTime m_in;
    std::int64_t m_length = 0;
    HoursDisplay m_display;
    QLocale m_locale;
    double m_hours = 0.0;
    PauseType m_type = PauseType::Lunch;
    QTime m_start;
};

// The selected record for "Add Lunch": it must be named, be on file and be Regular; otherwise the
// refusal is shown and none comes back.
[[nodiscard]] std::optional<Record> LunchTarget(PunchContext& context, const QString& link);

// Cuts the accepted entry out of the record: the start on the day of its in (the next day when the time
// of day lies before the in's), moved back when the cut would run past the out. The stored record keeps
// the part before, the cut and the part after are inserted; a part of no length is not stored. Every
// write is logged. Returns the links of the stored parts in time order (none when the employee is not on
// file).
std::vector<QString> StoreLunch(PunchContext& context, const Record& record, const AddLunchDialog& dialog);

// "Add Lunch" on the selected record: the checks, the dialog through the interaction, the writes.
std::vector<QString> AddLunch(PunchContext& context, const QString& link);

}  // namespace horvik
