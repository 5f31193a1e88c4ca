/*
 * Record screens for locations, jobs or phases, and the time estimates of a job. Each screen fills
 * in the defaults of a new record and sets its own limits on editing. TAcctScr owns a TEstScr and
 * drives it: PrepareEstimates checks the rights and hands over the job before a row is added,
 * edited or deleted.
 */
#include "store/screens/TableScreens.h"

#include "core/HorvikError.h"
#include "store/schema/LocTable.h"
#include "store/schema/TimesTables.h"

#include <algorithm>

namespace horvik {

TLocForm::TLocForm(Tdb& loc, ScreenContext context, CurrentLocation& location)
    : TBrowScr(loc, std::move(context), QStringLiteral("Location Config")), m_location(location) {}

bool TLocForm::OpenCurrent() { return OpenSingle(QString::number(m_location.Number())); }

void TLocForm::ApplyNewDefaults(Record& image) { m_location.FillNewDefaults(image); }

void TLocForm::AfterSave() {
    // Saving any other location must leave the settings in use alone.
    if (Key() != QString::number(m_location.Number())) return;
    (void)m_location.Load();
    m_location.Apply();
}

TEstScr::TEstScr(Tdb& est, ScreenContext context) : TBaseScr(est, std::move(context), est.recordCaption) {
    SetControls({{QStringLiteral("dPosition"), ControlKind::Number},
                 {QStringLiteral("dPhase"), ControlKind::Text},
                 {QStringLiteral("dHours"), ControlKind::Number},
                 {QStringLiteral("dEnabled"), ControlKind::Check}});
}

void TEstScr::ApplyNewDefaults(Record& image) {
    image.Set(Est::Job, Value(m_job));
    // Starting from 0 gives a job's first row position 1. Gaps are not filled: positions 1, 2 and
    // 5 lead to 6.
    std::int64_t last = 0;
    for (const Record& r : Table().Select(Query().Equals(Est::Job, Value(m_job))))
        last = std::max(last, r.Int(Est::Position));
    image.Set(Est::Position, Value(last + 1));
    image.Set(Est::Enabled, Value(true));
}

// Adding and editing are separate rights, so a user may be able to enter a new row and yet not
// change a stored one.
void TEstScr::AfterLoad() { SetReadOnly(!(IsNewRecord() ? Table().rights.add : Table().rights.edit)); }

bool TEstScr::IsFieldReadOnly(int field) const { return field == Est::Job; }

// The context serves both the base class and the estimate screen, so it is copied here; moving it
// into the first would leave the second with an emptied one.
TAcctScr::TAcctScr(Tdb& acct, Tdb& est, ScreenContext context, Type type)
    : TBrowScr(acct, context, type == Type::Job ? QStringLiteral("Jobs") : QStringLiteral("Phases")),
      m_est(est),
      m_type(type),
      m_estScreen(est, context) {}

// The enum's numbers are the stored AcctType values, so renumbering Type would make existing
// records change lists.
std::vector<Record> TAcctScr::LoadRows() {
    return Table().Select(Query().Equals(Acct::AcctType, Value(static_cast<int>(m_type))).OrderBy(Acct::ID));
}

void TAcctScr::ApplyNewDefaults(Record& image) { image.Set(Acct::AcctType, Value(static_cast<int>(m_type))); }

// Uses the plain look-up, so merely showing the screen does not prompt for a log-in.
bool TAcctScr::ShowsEstimates() const { return m_type == Type::Job && Rights().HasRight(QStringLiteral("FVEst")); }

std::vector<Record> TAcctScr::Estimates() const {
    const QString job = CurrentKey();
    if (!ShowsEstimates() || job.isEmpty()) return {};
    return m_est.Select(Query().Equals(Est::Job, Value(job)).OrderBy(Est::Position));
}

}  // namespace horvik

namespace horvik {

bool TAcctScr::PrepareEstimates(const QString& right) {
    // Visibility is tested first, so a user who cannot see the list is not offered a log-in for
    // changing it.
    if (!ShowsEstimates() || !Rights().CheckRight(right)) return false;
    // A job not yet saved has no link for its rows to name.
    const QString job = CurrentKey();
    if (job.isEmpty() || !FindByKey(job)) return false;
    m_estScreen.SetJob(job);
    return true;
}

bool TAcctScr::AddEstimate() {
    return Run([&] {
        if (!PrepareEstimates(QStringLiteral("FAEst"))) return false;
        m_estScreen.StartEdit(QString());
        return true;
    });
}

bool TAcctScr::EditEstimate(const QString& link) {
    return Run([&] {
        if (!PrepareEstimates(QStringLiteral("FEEst"))) return false;
        m_estScreen.StartEdit(link);
        return true;
    });
}

bool TAcctScr::DeleteEstimate(const QString& link) {
    return Run([&] {
        if (!PrepareEstimates(QStringLiteral("FDEst"))) return false;
        // Checked before the question, so nobody is asked to confirm deleting a row that is not
        // there.
        if (!m_estScreen.FindByKey(link)) {
            throw HorvikError(QStringLiteral("Record with key: \"") + link + QStringLiteral("\" not found"));
        }
        if (!TheInteraction().Question(QString::fromLatin1(kDeleteQuestion), false)) return false;
        // DeleteLogged takes no key and relies on the table having been placed on this row first.
        m_est.LocateForEdit(Value(link));
        m_est.DeleteLogged();
        // An open edit of the deleted row would have no record left to save to, so it ends here;
        // an edit of another row goes on.
        if (m_estScreen.IsEditing() && m_estScreen.Key().compare(link, Qt::CaseInsensitive) == 0) {
            m_estScreen.EndEdit();
        }
        return true;
    });
}

}  // namespace horvik
