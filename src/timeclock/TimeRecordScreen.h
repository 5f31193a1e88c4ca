#pragma once

#include "core/DateTime.h"
#include "store/Record.h"
#include "store/schema/TimesTables.h"
#include "store/screens/BrowScr.h"
#include "timeclock/Lookups.h"
#include "timeclock/Punch.h"
#include "timeclock/PunchScreenRights.h"
#include "timeclock/TimeRecordList.h"
#include "timeclock/TimeRecordRules.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace horvik {

inline constexpr const char* kTimeRecordsCaption = "Time Records";
inline constexpr const char* kEmpRequired = "'Emp' is required";

// The time record screen (TTimeScr) on the record-screen base: the loaded window and its filtered list
// are the screen's own list; the edit of one record goes through the base (modes, binding, rights flags,
// the post, the cancel with its changes) with the rules that keep its times, hours and pay rates
// consistent, the checks on saving, group booking and "Add Lunch". Questions and messages go through the
// context's interaction; CheckRight through checkRight (which may offer a log-in), HasRight through the
// context.
class TTimeScr final : private PunchScreenRightsHolder, public TBrowScr {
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
    // The list's Refresh (also Refresh Data): the window's changes and deletions since the last refresh.
    void RefreshList();
    [[nodiscard]] const std::vector<TimeRecordLine>& Lines() const { return m_lines; }
    [[nodiscard]] std::vector<TimeListColumnInfo> Columns() const { return m_lineMaker.Columns(); }
    [[nodiscard]] const TimeRecordWindow& Window() const { return m_window; }

    // Add (FATimes) starts a new record, prefilled from the last one saved here. Edit (FETimes) and Delete
    // (FDTimes) of a record by link, refused for the user's own without EDITOWNTIME.
    using TBrowScr::Delete;
    using TBrowScr::Edit;
    bool Edit(const QString& link) { return EditKey(link); }
    bool Delete(const QString& link) { return DeleteKey(link); }
    // "Add Lunch" on a listed record; the links of its parts in time order.
    std::vector<QString> AddLunch(const QString& link);

    // The table's add right for a new record, its edit right for an existing one.
    [[nodiscard]] bool IsEditable() const { return IsEditing() && !IsReadOnly(); }
    // Whether the edit page lets the field be typed: never the link or the audit fields; the pay rates
    // and the item code only where they show (rights and location).
    [[nodiscard]] bool IsTypeable(int field) const;
    // The hours field: the length by the hours format.
    [[nodiscard]] double Hours() const { return m_hours; }

    // Field edits, each followed by the rules of leaving that field.
    void SetIn(DateTime in) { Type(Times::InDate, Value(in)); }
    void SetOut(DateTime out) { Type(Times::OutDate, Value(out)); }
    // More than 0 moves the out to in + hours.
    void SetHours(double hours);
    void SetEmployee(const QString& link) { Type(Times::Emp, Value(link)); }
    void SetJob(const QString& link) { Type(Times::Job, Value(link)); }
    void SetPhase(const QString& link) { Type(Times::Phase, Value(link)); }
    void SetType(HoursType type) { Type(Times::TimeHT, Value(static_cast<int>(type))); }
    // Any other typeable field; false for one the screen does not let be typed.
    [[nodiscard]] bool SetField(int field, const Value& value);
    // "&2 Add to Group" (new records only): the employees' links, and "Use these payrates for entire group".
    void SetGroup(const QStringList& employees) { m_group = employees; }
    void SetGroupRates(bool groupRates) { m_groupRates = groupRates; }

    // Saves the record (or books it for the group) through the base's post and leaves the edit page;
    // false with the message when refused, and then nothing of the record is written.
    [[nodiscard]] bool Post();
    void Cancel() { EndEdit(); }
    // The change list of the edit against the stored record: "field, old, new" lines.
    [[nodiscard]] QString ChangeText() const;
    // The link of the record stored by the last single save.
    [[nodiscard]] const QString& LastStoredLink() const { return m_lastStoredLink; }

protected:
    std::vector<Record> LoadRows() override;
    [[nodiscard]] int RowCount() const override { return static_cast<int>(m_lines.size()); }
    [[nodiscard]] QString RowKey(int row) const override { return m_lines[static_cast<std::size_t>(row)].link; }
    void AfterLoad() override;
    [[nodiscard]] bool IsFieldReadOnly(int field) const override;
    void OnFieldTyped(int field) override;
    [[nodiscard]] bool IsRequired(int field) const override;
    [[nodiscard]] std::optional<QString> CheckBeforeSave(const Record& image, bool isNew) override;
    void Write(Record& image, const MemoPairs& memos, bool isNew) override;
    void AfterSave() override;
    [[nodiscard]] std::optional<QString> CheckBeforeEdit(const Record& record) override;
    [[nodiscard]] std::optional<QString> CheckBeforeDelete(const Record& record) override;
    void AfterDelete(const Record& deleted) override;
    [[nodiscard]] CopySink* ScreenCopy() const override { return &m_window; }

private:
    // A value typed into the field's box, then that field's rules.
    void Type(int field, const Value& value);
    void FillList();
    // The lines of these records alone, after writes the screen made itself.
    void RefreshLines(const QStringList& links);
    void LoadWindow(bool force);
    void RecomputeHours();
    [[nodiscard]] std::optional<Record> StoredRecord(const QString& link) const;
    void Prefill();

    PunchContext& m_context;
    TimeRecordFilter m_filter;
    bool m_ownTimesOnly = false;
    mutable TimeRecordWindow m_window;
    TimeRecordLines m_lineMaker;
    std::vector<TimeRecordLine> m_lines;
    std::vector<TimeListColumnInfo> m_columns;  // of the last fill

    LoadedTimes m_loaded;
    QString m_loadedEmployee;
    double m_hours = 0.0;
    QStringList m_group;
    bool m_groupRates = false;
    // What the write of the last post did: booked for the group, or moved these neighbours.
    bool m_booked = false;
    QStringList m_moved;
    std::optional<Record> m_lastSaved;
    std::optional<HoursType> m_lastType;
    QString m_lastStoredLink;
};

}  // namespace horvik
