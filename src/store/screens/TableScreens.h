#pragma once

#include "store/CurrentLocation.h"
#include "store/screens/BrowScr.h"

namespace horvik {

// The location screen: a new location starts with the defaults of a new location record; saving the
// Current location's record makes its settings (the change log switch among them) apply at once.
class TLocForm final : public TBrowScr {
public:
    TLocForm(Tdb& loc, ScreenContext context, CurrentLocation& location);
    // The Settings command: the Current location's record alone.
    bool OpenCurrent();

protected:
    void ApplyNewDefaults(Record& image) override;
    void AfterSave() override;

private:
    CurrentLocation& m_location;
};

// One time estimate of a job, edited in the job screen's detail list (Est has no screen of its own):
// a new row belongs to the job and comes after its last one, offered for the job.
class TEstScr final : public TBaseScr {
public:
    TEstScr(Tdb& est, ScreenContext context);
    // The job the rows belong to.
    void SetJob(const QString& job) { m_job = job; }

protected:
    void ApplyNewDefaults(Record& image) override;
    void AfterLoad() override;
    // The row stays with its job.
    [[nodiscard]] bool IsFieldReadOnly(int field) const override;

private:
    QString m_job;
};

// Jobs or phases, told apart by AcctType: the list shows one type and a new record is of that type.
// A job shows its phases' time estimates below it, for users who may view them, and adds, changes and
// deletes them under the Est rights; each write is logged at once, whatever becomes of the job's edit.
class TAcctScr final : public TBrowScr {
public:
    enum class Type { Job = 0, Phase = 1 };
    TAcctScr(Tdb& acct, Tdb& est, ScreenContext context, Type type);

    [[nodiscard]] Type AcctType() const { return m_type; }
    // Whether the estimates list shows, and the estimates of the job shown or selected in order.
    [[nodiscard]] bool ShowsEstimates() const;
    [[nodiscard]] std::vector<Record> Estimates() const;
    [[nodiscard]] Tdb& EstTable() const { return m_est; }

    // The detail list's commands, on the job shown or selected (one on file): Add (FAEst), Edit (FEEst)
    // and Delete (FDEst, "Delete this record ?" with default no) of an estimate row by its link. Add and
    // Edit open the row in EstimateScreen, whose Post and CancelEdit end that edit.
    bool AddEstimate();
    bool EditEstimate(const QString& link);
    bool DeleteEstimate(const QString& link);
    [[nodiscard]] TEstScr& EstimateScreen() { return m_estScreen; }

protected:
    std::vector<Record> LoadRows() override;
    void ApplyNewDefaults(Record& image) override;

private:
    // The right, then the job on file for the rows; false when either is missing.
    [[nodiscard]] bool PrepareEstimates(const QString& right);

    Tdb& m_est;
    Type m_type;
    TEstScr m_estScreen;
};

}  // namespace horvik
