/*
 * Writes a line for each time record as it arrives, without groups or sums, so Visit is the only
 * step of the walk it defines. A job's own earnings code goes before the location's code for the
 * hours type. RunUnattendedDataTel fills in the same dialog and presses OK through BitBtn1Click,
 * with an Interaction that answers by itself.
 */
#include "interchange/payroll/DataTelExport.h"

#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

namespace horvik {

namespace {

// The location field of each hours type's earnings code; -1 for the types that have none.
int CodeField(HoursType type) {
    switch (type) {
        case HoursType::Regular:
            return Loc::DTelRegID;
        case HoursType::Overtime:
            return Loc::DTelOTID;
        case HoursType::DoubleTime:
            return Loc::DTelDTID;
        case HoursType::Lunch:
            return Loc::DTelLunchID;
        case HoursType::Break:
            return Loc::DTelBreakID;
        case HoursType::Sick:
            return Loc::DTelSickID;
        case HoursType::Holiday:
            return Loc::DTelHolidayID;
        case HoursType::Vacation:
            return Loc::DTelVacationID;
        default:
            return -1;
    }
}

const QString kDateFormat = QStringLiteral("MM/dd/yyyy");

// Both ends count: a period ending on the 14th starts on the 1st, which makes 14 days.
constexpr int kDaysBeforeEnd = 13;

// Passes messages on and answers each question with its default without waiting.
class DefaultAnswers final : public Interaction {
public:
    explicit DefaultAnswers(Interaction& inner) : Interaction(inner.Ready()), m_inner(inner) {}

protected:
    void DoShowMessage(const MessageRequest& request) override { m_inner.ShowTimedMessage(request); }
    // The report shows the answer taken: "Overwrite out.csv ?" with default false is shown as
    // "Overwrite out.csv ? No". The false then makes BitBtn1Click stop before it touches the file.
    bool DoQuestion(const QString& text, bool defaultYes) override {
        m_inner.ShowTimedMessage(
            {text + (defaultYes ? QStringLiteral(" Yes") : QStringLiteral(" No")), MessageKind::Warning, 0, false});
        return defaultYes;
    }

private:
    Interaction& m_inner;
};

}  // namespace

TExpDTel::TExpDTel(PayrollContext context, QDate periodStart, QDate periodEnd)
    : PayrollExport(std::move(context), periodStart, periodEnd) {
    SetFileEdit(DefaultExportFile(
        {}, Context().desktopFolder,
        QStringLiteral("DATATEL-") + Context().today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv")));
}

QString TExpDTel::ProgressLabel() const { return QStringLiteral("Exporting to DataTel\n") + FileEdit(); }

void TExpDTel::Visit(const Record& times) {
    const Record& job = Job(times.Text(Times::Job));
    QString code = job.Text(Acct::DataTelET);
    // If the location has no code either, the column stays blank and the line is still written.
    if (code.isEmpty()) {
        const int field = CodeField(static_cast<HoursType>(times.Int(Times::TimeHT)));
        if (field >= 0) code = Configuration().Text(field);
    }
    // The widths 4 + 10 + 7 + 14 + 10 + 4 + 8 make up the 57 characters; each date takes 10 by its
    // format.
    WriteLine(LeftIn(m_payCycle, 4) + EndDate().toString(kDateFormat) +
              LeftIn(Employee(times.Text(Times::Emp)).Text(Per::DataTelID), 7) + LeftIn(job.Text(Acct::DataTelID), 14) +
              times.Date(Times::InDate).Date().toString(kDateFormat) + LeftIn(code, 4) +
              RightIn(TwoDecimals(HoursOf(times)), 8));
}

}  // namespace horvik

namespace horvik {

bool RunUnattendedDataTel(PayrollContext context, const QString& payCycle, QDate endDate, const QString& file) {
    // Declared before the dialog, whose context refers to it, so that it outlives the dialog.
    DefaultAnswers answers(context.interaction);
    PayrollContext unattended{context.data,     context.location,      context.caches, answers,
                              context.progress, context.desktopFolder, context.today,  {}};
    TExpDTel dialog(std::move(unattended), endDate.addDays(-kDaysBeforeEnd), endDate);
    dialog.SetPayCycle(payCycle);
    dialog.SetEmpLookup({});
    dialog.SetFileEdit(file);
    dialog.SetView(false);
    // A kept file and a file that can't be created both give false; a failed write leaves as a
    // HorvikError instead.
    return dialog.BitBtn1Click() == ExportOutcome::Written;
}

}  // namespace horvik
