#pragma once

#include "core/DateTime.h"
#include "store/Record.h"
#include "store/schema/TimesTables.h"
#include "timeclock/Lookups.h"
#include "timeclock/Punch.h"
#include "timeclock/TimeRecordList.h"
#include "timeclock/TimeRecordRules.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace horvik {

inline constexpr const char* kTimeRecordsCaption = "Time Records";
inline constexpr const char* kEmpRequired = "'Emp' is required";

// The time record screen (TTimeScr) as a model: the loaded window and its filtered list, and the edit of
// one record with the rules that keep its times, hours and pay rates consistent, the checks on saving,
// group booking and "Add Lunch". Questions and messages go through the context's interaction; the
// rights come from the context (HasRight) and from checkRight (CheckRight, which may offer a log-in).
class TTimeScr {
public:
    TTimeScr(PunchContext& context, RightsQuery checkRight);

    // fvTimes: refused with its message when the user sees no employee. shared: the per-user filter.
    [[nodiscard]] bool Open(const TimeRecordFilter& shared);
    [[nodiscard]] const TimeRecordFilter& Filter() const { return m_filter; }
    // A changed filter loads what it needs and fills the list again. With SHOWOWNTIMES the employee
    // stays the user's own.
    void SetFilter(TimeRecordFilter filter);
    [[nodiscard]] bool IsFilterLocked() const { return m_ownTimesOnly; }
    [[nodiscard]] bool ShowsPayRates() const;
    [[nodiscard]] bool ShowsItem() const;
    // The list's Refresh: the window's changes and deletions since the last refresh.
    void RefreshList();
    [[nodiscard]] const std::vector<TimeRecordLine>& Lines() const { return m_lines; }
    [[nodiscard]] std::vector<TimeListColumnInfo> Columns() const { return m_lineMaker.Columns(); }
    [[nodiscard]] const TimeRecordWindow& Window() const { return m_window; }

    // Add (FATimes): a new record, prefilled from the last one saved here.
    [[nodiscard]] bool Add();
    // Edit (FETimes): the stored record, unless it is the user's own without EDITOWNTIME.
    [[nodiscard]] bool Edit(const QString& link);
    // Delete (FDTimes): the same own-record rule, "Delete this record ?" (default no), a logged delete.
    [[nodiscard]] bool Delete(const QString& link);
    // "Add Lunch" on a listed record; the links of its parts in time order.
    std::vector<QString> AddLunch(const QString& link);

    [[nodiscard]] bool IsEditing() const { return m_editing; }
    [[nodiscard]] bool IsNew() const { return m_editing && !m_loaded.existing; }
    // The table's add right for a new record, its edit right for an existing one.
    [[nodiscard]] bool IsEditable() const;
    // Whether the edit page shows the field (the pay rates and the item code depend on rights and
    // location) and lets it be typed (never the link or the audit fields).
    [[nodiscard]] bool IsTypeable(int field) const;
    [[nodiscard]] const Record& Image() const { return m_image; }
    [[nodiscard]] QString Caption() const;
    // The hours field: the length by the hours format.
    [[nodiscard]] double Hours() const { return m_hours; }

    // Field edits, each followed by the rules of leaving that field.
    void SetIn(DateTime in);
    void SetOut(DateTime out);
    // More than 0 moves the out to in + hours.
    void SetHours(double hours);
    void SetEmployee(const QString& link);
    void SetJob(const QString& link);
    void SetPhase(const QString& link);
    void SetType(HoursType type);
    // Any other typeable field; false for one the screen does not let be typed.
    [[nodiscard]] bool SetField(int field, const Value& value);
    // "&2 Add to Group" (new records only): the employees' links, and "Use these payrates for entire group".
    void SetGroup(const QStringList& employees) { m_group = employees; }
    void SetGroupRates(bool groupRates) { m_groupRates = groupRates; }

    // Saves the record (or books it for the group); false with the message when refused, and then
    // nothing of the record is written.
    [[nodiscard]] bool Post();
    void Cancel() { m_editing = false; }
    // The change list of the edit against the stored record: "field, old, new" lines.
    [[nodiscard]] QString ChangeText() const;
    // The link of the record stored by the last single save.
    [[nodiscard]] const QString& LastStoredLink() const { return m_lastStoredLink; }

private:
    void FillList();
    // The lines of these records alone, after writes the screen made itself.
    void RefreshLines(const QStringList& links);
    void LoadWindow(bool force);
    void RecomputeHours();
    [[nodiscard]] std::optional<Record> StoredRecord(const QString& link) const;
    // The stored record for Edit or Delete: the command's right, the record on file, not one's own.
    [[nodiscard]] std::optional<Record> ChangeableRecord(const QString& right, const QString& link);
    void Prefill();

    PunchContext& m_context;
    RightsQuery m_checkRight;
    TimeRecordFilter m_filter;
    bool m_ownTimesOnly = false;
    TimeRecordWindow m_window;
    TimeRecordLines m_lineMaker;
    std::vector<TimeRecordLine> m_lines;
    std::vector<TimeListColumnInfo> m_columns;  // of the last fill

    bool m_editing = false;
    Record m_image;
    LoadedTimes m_loaded;
    QString m_loadedEmployee;
    double m_hours = 0.0;
    QStringList m_group;
    bool m_groupRates = false;
    std::optional<Record> m_lastSaved;
    std::optional<HoursType> m_lastType;
    QString m_lastStoredLink;
};

}  // namespace horvik
