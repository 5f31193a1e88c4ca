#include "store/screens/TableScreens.h"

#include "store/schema/LocTable.h"
#include "store/schema/TimesTables.h"

namespace horvik {

TLocForm::TLocForm(Tdb& loc, ScreenContext context, CurrentLocation& location)
    : TBrowScr(loc, std::move(context), QStringLiteral("Location Config")), m_location(location) {}

bool TLocForm::OpenCurrent() { return OpenSingle(QString::number(m_location.Number())); }

void TLocForm::ApplyNewDefaults(Record& image) { m_location.FillNewDefaults(image); }

void TLocForm::AfterSave() {
    if (Key() != QString::number(m_location.Number())) return;
    (void)m_location.Load();
    m_location.Apply();
}

TAcctScr::TAcctScr(Tdb& acct, Tdb& est, ScreenContext context, Type type)
    : TBrowScr(acct, std::move(context), type == Type::Job ? QStringLiteral("Jobs") : QStringLiteral("Phases")),
      m_est(est),
      m_type(type) {}

std::vector<Record> TAcctScr::LoadRows() {
    return Table().Select(Query().Equals(Acct::AcctType, Value(static_cast<int>(m_type))).OrderBy(Acct::ID));
}

void TAcctScr::ApplyNewDefaults(Record& image) { image.Set(Acct::AcctType, Value(static_cast<int>(m_type))); }

bool TAcctScr::ShowsEstimates() const { return m_type == Type::Job && Rights().HasRight(QStringLiteral("FVEst")); }

std::vector<Record> TAcctScr::Estimates() const {
    const QString job = CurrentKey();
    if (!ShowsEstimates() || job.isEmpty()) return {};
    return m_est.Select(Query().Equals(Est::Job, Value(job)).OrderBy(Est::Position));
}

}  // namespace horvik
