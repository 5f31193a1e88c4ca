/*
 * Cuts a lunch or break out of a worked record that has both an in and an out. AddLunch checks the
 * selected record through LunchTarget, lets the user fill the dialog model and hands the accepted
 * entry to StoreLunch, which does the writing. The dialog keeps only a time of day for the start;
 * StoreLunch works out which day it falls on. Lengths are compared in whole seconds in the dialog,
 * while the cut itself is placed in milliseconds.
 */
#include "timeclock/AddLunch.h"

#include "store/DataModule.h"
#include "store/Query.h"
#include "store/Tdb.h"
#include "timeclock/CloseSegment.h"
#include "timeclock/TimeArithmetic.h"
#include "timeclock/TimeRecordRules.h"

#include <algorithm>
#include <cmath>

namespace horvik {

AddLunchDialog::AddLunchDialog(const Record& record, const HoursDisplay& display, const QLocale& locale)
    : m_in(record.Date(Times::InDate)),
      m_length(SecondsBetween(record.Date(Times::OutDate), record.Date(Times::InDate), display.format)),
      m_display(display),
      m_locale(locale),
      m_start(m_in.Time()) {}

QString AddLunchDialog::LengthText() const { return HoursText(m_length, m_display, m_locale); }

void AddLunchDialog::SetHours(double hours) {
    m_hours = hours;
    const auto seconds = static_cast<std::int64_t>(std::llround(hours * 3600.0));
    // Half of the time left over goes before the cut: one hour out of 08:00 to 16:00 leaves 25,200
    // seconds, so the start is 12,600 seconds after the in, at 11:30. Hours outside the range
    // leave the previous start in place.
    if (seconds > 0 && seconds < m_length) {
        m_start = FromTotalMs(TotalMs(m_in) + (m_length - seconds) * 1000 / 2).Time();
    }
}

std::optional<QString> AddLunchDialog::Refusal() const {
    // Equal lengths are refused too: 8.0 hours against 28,800 seconds is not less.
    if (std::llround(m_hours * 3600.0) >= m_length) return QString::fromLatin1(kHoursMustBeLess) + LengthText();
    return std::nullopt;
}

bool AddLunchDialog::TryAccept(Interaction& interaction) const {
    if (const std::optional<QString> refusal = Refusal()) {
        interaction.ShowError(*refusal);
        return false;
    }
    return true;
}

std::optional<Record> LunchTarget(PunchContext& context, const QString& link) {
    if (link.isEmpty()) {
        context.Ui().ShowError(QString::fromLatin1(kNoRecordSelected));
        return std::nullopt;
    }
    std::optional<Record> record = context.Data().Times().First(Query().Equals(Times::Link, link.toUpper()));
    if (!record) {
        context.Ui().ShowError(QString::fromLatin1(kNotInMasterFile));
        return std::nullopt;
    }
    if (static_cast<HoursType>(record->Int(Times::TimeHT)) != HoursType::Regular) {
        context.Ui().ShowError(QString::fromLatin1(kLunchNeedsRegular));
        return std::nullopt;
    }
    return record;
}

std::vector<QString> StoreLunch(PunchContext& context, const Record& record, const AddLunchDialog& dialog) {
    const std::optional<Record> employee = context.Employee(record.Text(Times::Emp));
    const std::int64_t cutMs = std::llround(dialog.Hours() * 3'600'000.0);
    // The refusal is tested again because this function can be called without TryAccept. Zero
    // hours are no refusal, so they end here with nothing written.
    if (!employee || cutMs <= 0 || dialog.Refusal()) return {};
    Tdb& times = context.Data().Times();
    const DateTime in = record.Date(Times::InDate);
    const std::int64_t inMs = TotalMs(in);
    const std::int64_t outMs = TotalMs(record.Date(Times::OutDate));
    const std::int64_t chosen = dialog.Start().msecsSinceStartOfDay();
    std::int64_t start = TotalMs(in.DatePart()) + chosen;
    // With an in at 22:00, a chosen 01:00 means the following day. For 08:00 to 16:00, a one-hour
    // cut chosen at 15:30 is then moved back to 15:00.
    if (chosen < MsOfDay(in)) start += DateTime::kMsPerDay;
    // A cut that would run past the out ends there instead.
    start = std::max(inMs, std::min(start, outMs - cutMs));
    const HoursType type = HoursTypeOf(dialog.Type());

    std::vector<QString> parts;
    ManualTimeEntry manual(times);
    Record rest = record;
    if (start == inMs) {
        // Nothing worked before the cut: the stored record becomes the cut itself.
        Record cut = LunchPart(record, type, in, FromTotalMs(inMs + cutMs), *employee, context.Ports().account);
        (void)times.UpdateImage(cut, {}, true);
        parts.push_back(cut.Text(Times::Link));
        rest.Set(Times::InDate, FromTotalMs(inMs + cutMs));
    } else {
        parts.push_back(record.Text(Times::Link));
        parts.push_back(InsertLunchRecord(context, rest, QString(), QString(), type, false, FromTotalMs(start),
                                          dialog.Hours(), *employee, true));
    }
    // A cut that reaches the out leaves no rest to insert.
    if (TotalMs(rest.Date(Times::InDate)) < outMs) {
        // The old link already belongs to a stored part, so the rest goes in without one, and its
        // link is read only after the insert.
        rest.Set(Times::Link, QString());
        times.InsertImage(rest, {}, true);
        parts.push_back(rest.Text(Times::Link));
    }
    RefreshClockedInTotals(context, record.Text(Times::Emp), in);
    return parts;
}

std::vector<QString> AddLunch(PunchContext& context, const QString& link) {
    const std::optional<Record> record = LunchTarget(context, link);
    if (!record) return {};
    AddLunchDialog dialog(*record, HoursDisplayOf(context.Location()), context.Formats().Locale());
    if (!context.Ui().RunDialog(dialog) || !dialog.TryAccept(context.Ui())) return {};
    return StoreLunch(context, *record, dialog);
}

}  // namespace horvik
