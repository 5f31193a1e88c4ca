/*
 * Trades CSV files with a telephone punch service through one folder. Going out, employees, jobs
 * and phases are written with their TeleID numbers; coming back, each punch line is matched to an
 * employee by TelePIN and becomes a clock-in, a clock-out or a job change. The TeleID written for
 * an account is also the number by which a later job change finds it again. Both directions use
 * windows-1252 text. The punch file is removed only when at least one of its lines counted as
 * handled, otherwise it stays for the next run.
 */
#include "interchange/telepunch/Telepunch.h"

#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "core/TextFormats.h"
#include "interchange/TextDates.h"
#include "store/DataModule.h"
#include "store/Query.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"
#include "timeclock/ClockIn.h"
#include "timeclock/CloseSegment.h"
#include "timeclock/Punch.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace horvik::telepunch {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Single-byte text for the outside service, each line ended by CR LF, written whole or not at all.
class CsvOut {
public:
    // QSaveFile writes to a temporary file, so an older file at this path stays as it was until
    // Commit, and also when an exception ends the export first.
    explicit CsvOut(const QString& path) : m_file(path) {
        if (!m_file.open(QIODevice::WriteOnly)) {
            throw HorvikError(QStringLiteral("Unable to create ") + path + QStringLiteral(": ") + m_file.errorString());
        }
    }
    void Line(const QStringList& fields) {
        const QByteArray bytes = m_encoder.encode(fields.join(QLatin1Char(',')) + kCrLf);
        // The comparison is with the encoded bytes, so a partial write fails as well as a refused
        // one.
        if (m_file.write(bytes) != bytes.size()) Fail();
    }
    void Commit() {
        if (!m_file.commit()) Fail();
    }

private:
    [[noreturn]] void Fail() {
        throw HorvikError(QStringLiteral("Unable to write ") + m_file.fileName() + QStringLiteral(": ") +
                          m_file.errorString());
    }
    QSaveFile m_file;
    QStringEncoder m_encoder{"windows-1252"};
};

// isSpace alone would leave control characters such as NUL and DEL in place.
bool IsTrimmed(QChar c) { return c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7F; }

// Both scans stop where they meet, so text made only of blanks gives an empty string.
QString Trim(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && IsTrimmed(text[start])) ++start;
    while (end > start && IsTrimmed(text[end - 1])) --end;
    return text.mid(start, end - start);
}

QString Number(std::int64_t n) { return QString::number(n); }

// The Acct record of a kind whose TeleID is the number; none for 0.
std::optional<Record> AccountByTeleId(DataModule& data, int type, int teleId) {
    // FieldNumber turns an empty or unreadable field into 0, and without this test such a field
    // would look for accounts whose TeleID is 0.
    if (teleId == 0) return std::nullopt;
    Query q;
    // The type belongs to the search because a job and a phase may carry the same number: 17 can
    // be both J17 and PH17 in the exported files.
    q.Equals(Acct::AcctType, type).Equals(Acct::TeleID, teleId).Limit(1);
    return data.Acct().First(q);
}

}  // namespace

QString ExchangeFolder(const Record& location) {
    QString folder = location.Text(Loc::TelePath);
    // Where the platform's separator is a backslash, a path may still end in '/', so both endings
    // are accepted before one is added.
    if (!folder.endsWith(QDir::separator()) && !folder.endsWith(QLatin1Char('/'))) folder += QDir::separator();
    return folder;
}

QStringList SplitPunchLine(const QString& line) {
    QStringList fields = line.split(QLatin1Char(','));
    for (QString& f : fields) {
        // Quotes are looked for before the trim, so one is removed only at the very edge of the
        // field; "42 " in quotes becomes 42.
        if (f.endsWith(QLatin1Char('"'))) f.chop(1);
        if (f.startsWith(QLatin1Char('"'))) f.remove(0, 1);
        f = Trim(f);
    }
    return fields;
}

// Callers read 0 as no number: TeleInClick skips a line whose PIN is 0, and AccountByTeleId finds
// no account for it.
int FieldNumber(const QString& field) {
    bool ok = false;
    const int n = field.toInt(&ok);
    return ok ? n : 0;
}

NameParts SplitName(const QString& name) {
    const qsizetype blank = name.lastIndexOf(QLatin1Char(' '));
    // A name without a blank goes out as the first name with an empty last name; "Mary Ann Smith"
    // splits into Smith and Mary Ann.
    if (blank < 0) return {QString(), name};
    return {name.mid(blank + 1).left(100), name.left(blank)};
}

void TeleOutClick(DataModule& data, Interaction& interaction, const QString& folder) {
    if (!QDir().mkpath(folder)) throw HorvikError(QStringLiteral("Unable to create ") + folder);
    // Turns the link of a default job or phase into its TeleID text; an empty link or one without
    // an account leaves the field empty.
    const auto teleIdOf = [&data](const QString& link) -> QString {
        if (link.isEmpty()) return {};
        Record account = data.Acct().NewImage();
        if (!data.Acct().FindImage(Acct::Link, link, account)) return {};
        return Number(account.Int(Acct::TeleID));
    };
    CsvOut employees(folder + QString::fromLatin1(kEmployeeFile));
    data.Per().Scan(Query().ByIndex(QStringLiteral("ID")), [&](const Record& e) {
        const NameParts name = SplitName(e.Text(Per::Name));
        QString phone = e.Text(Per::CellularPhone);
        // Keeps only the digits 0 to 9, so "(555) 010-2000" goes out as 5550102000.
        phone.removeIf([](QChar c) { return c < QLatin1Char('0') || c > QLatin1Char('9'); });
        // The fields count by position, so the empty ones must stay: the active flag is the 11th
        // of 13 and the phone the 12th. Inactive employees are written too, with 0, whereas
        // inactive accounts are left out below.
        employees.Line({name.last, name.first, Number(e.Int(Per::TeleID)), Number(e.Int(Per::TelePIN)),
                        teleIdOf(e.Text(Per::DefaultJob)), teleIdOf(e.Text(Per::DefaultPhase)), QString(), QString(),
                        QString(), QString(), e.Bool(Per::Active) ? QStringLiteral("1") : QStringLiteral("0"), phone,
                        QString()});
        return true;
    });
    employees.Commit();

    CsvOut jobs(folder + QString::fromLatin1(kJobFile));
    CsvOut phases(folder + QString::fromLatin1(kPhaseFile));
    data.Acct().Scan(Query(), [&](const Record& a) {
        const std::int64_t id = a.Int(Acct::TeleID);
        // Returning true without writing passes over the account and lets the scan go on. Numbers
        // of 0 or less are left out, and the import could not find an account by 0 either.
        if (!a.Bool(Acct::Active) || id <= 0) return true;
        // Type 0 goes to the job file and any other type to the phase file; job 17 ends in J17,
        // phase 17 in PH17.
        const bool job = a.Int(Acct::AcctType) == 0;
        (job ? jobs : phases)
            .Line({Number(id), a.Text(Acct::Description),
                   (job ? QStringLiteral("J") : QStringLiteral("PH")) + Number(id)});
        return true;
    });
    // Both files are committed after the shared scan, so a failure during it replaces neither of
    // them. The employee file is already in place by then.
    jobs.Commit();
    phases.Commit();
    interaction.ShowInformationFor(QStringLiteral("Export complete."), kMessageSeconds);
}

namespace {

// One punch of the file at T: the clocked-in state is read afresh for every line.
class PunchLine {
public:
    PunchLine(PunchContext& context, const Record& employee, DateTime t)
        : m_context(context), m_employee(employee), m_t(t) {
        m_row = context.StoredRow(employee.Text(Per::Link));
    }

    [[nodiscard]] bool ClockedIn() const { return m_row.has_value(); }
    // Valid only while ClockedIn is true; ClockOut and ChangeJobInPlace rely on the same
    // condition.
    [[nodiscard]] const Record& Row() const { return *m_row; }

    // A job or phase that was not found falls back to the employee's default, each on its own. The
    // held row is not updated, so ClockedIn still tells the state before this call.
    void ClockIn(const std::optional<Record>& job, const std::optional<Record>& phase) {
        Record row = m_context.Data().In().NewImage();
        row.Set(In::InDate, m_t);
        row.Set(In::RealIn, m_t);
        row.Set(In::InHT, static_cast<int>(HoursType::Regular));
        row.Set(In::Job, job ? job->Text(Acct::Link) : m_employee.Text(Per::DefaultJob));
        row.Set(In::Phase, phase ? phase->Text(Acct::Link) : m_employee.Text(Per::DefaultPhase));
        row.Set(In::Location, static_cast<int>(m_context.LocationNumber()));
        row.Set(In::Emp, m_employee.Text(Per::Link));
        (void)StoreClockIn(m_context, m_employee, row, QString());
    }

    void ClockOut() {
        QString notes = m_row->Text(In::Notes);
        if (!notes.isEmpty()) notes += QLatin1Char('\r');
        const SegmentClose close{
            PunchAction::ClockOut, PauseType::Lunch, nullptr, *m_row, m_employee, m_t, notes, false, std::nullopt};
        (void)CloseSegment(m_context, close);
        // With the row dropped the punch reads as clocked out, and the row that was closed cannot
        // be used again.
        m_row.reset();
    }

    // A job change at the row's own start: the row takes the job and phase found, without a log entry.
    void ChangeJobInPlace(const std::optional<Record>& job, const std::optional<Record>& phase) {
        Record row = *m_row;
        // Here a missing job or phase means keep the row's own, unlike ClockIn, which would take
        // the employee's default.
        const bool newJob = job && job->Text(Acct::Link) != row.Text(In::Job);
        const bool newPhase = phase && phase->Text(Acct::Link) != row.Text(In::Phase);
        if (!newJob && !newPhase) return;
        if (job) row.Set(In::Job, job->Text(Acct::Link));
        if (phase) row.Set(In::Phase, phase->Text(Acct::Link));
        Tdb& in = m_context.Data().In();
        in.LocateForEdit(in.KeyOf(row));
        (void)in.UpdateImage(row, {}, false);
    }

    [[nodiscard]] DateTime T() const { return m_t; }

private:
    PunchContext& m_context;
    // Held by reference: the employee record must outlive the punch.
    const Record& m_employee;
    DateTime m_t;
    std::optional<Record> m_row;
};

}  // namespace

// Lines are handled in file order and each is stored before the next is read, so an "O" line can
// close the row that an earlier "I" line of the same file opened.
ImportResult TeleInClick(PunchContext& context, const QString& folder) {
    const QString path = folder + QString::fromLatin1(kPunchFile);
    QFile file(path);
    if (!file.exists()) {
        context.Ui().ShowError(path + QStringLiteral(" not found."));
        return ImportResult::NotFound;
    }
    if (!file.open(QIODevice::ReadOnly)) throw HorvikError(QStringLiteral("Unable to read ") + path);
    QStringDecoder decoder("windows-1252");
    const QString text = decoder.decode(file.readAll());
    // Closed before the removal at the end, since Windows does not delete a file that is still
    // open here.
    file.close();

    DataModule& data = context.Data();
    const DisplayFormats& formats = context.Formats();
    const QDate today = context.Now().Date();
    bool done = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // The line end is not part of the last field.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QStringList f = SplitPunchLine(line);
        // Fields count from 1, and one beyond the end of a short line reads as empty instead of
        // going out of range.
        const auto field = [&f](int n) { return n <= f.size() ? f[n - 1] : QString(); };
        const int pin = FieldNumber(field(1));
        // This also passes over blank lines, such as the empty piece after the last line feed.
        if (pin == 0) continue;
        Query byPin;
        byPin.Equals(Per::TelePIN, pin).Limit(1);
        const std::optional<Record> employee = data.Per().First(byPin);
        if (!employee) continue;
        const std::optional<QDate> date =
            ReadShortDate(formats.Locale(), formats.ShortDateFormat().Format(), field(3), today);
        const std::optional<QTime> time = ReadClockTime(formats.Locale(), field(4));
        if (!date || !time) continue;
        PunchLine punch(context, *employee,
                        DateTime::FromParts(date->year(), date->month(), date->day(), time->hour(), time->minute(),
                                            time->second()));
        const QString kind = field(5);
        if (kind == QStringLiteral("1")) {
            // An "I" for someone already clocked in, or an "O" for someone who is not, changes
            // nothing and does not count as handled.
            if (field(6) == QStringLiteral("I") && !punch.ClockedIn()) {
                punch.ClockIn(std::nullopt, std::nullopt);
                done = true;
            } else if (field(6) == QStringLiteral("O") && punch.ClockedIn()) {
                punch.ClockOut();
                done = true;
            }
        } else if (kind == QStringLiteral("101")) {
            const std::optional<Record> job = AccountByTeleId(data, 0, FieldNumber(field(6)));
            const std::optional<Record> phase = AccountByTeleId(data, 1, FieldNumber(field(7)));
            // Set before the cases below, so a job change counts as handled even if the row
            // already has that job and phase.
            done = true;
            if (!punch.ClockedIn()) {
                punch.ClockIn(job, phase);
            } else if (punch.Row().Date(In::InDate) != punch.T()) {
                // The old segment ends and the new one starts at the same time, which leaves no
                // gap between them.
                punch.ClockOut();
                punch.ClockIn(job, phase);
            } else {
                // Closing at the row's own start would leave a segment of no length: an "I" at
                // 08:00 followed by a 101 line at 08:00 gives one row with the chosen job.
                punch.ChangeJobInPlace(job, phase);
            }
        }
    }
    if (done) {
        context.Ui().ShowInformationFor(QStringLiteral("Import from US Telepunch complete"), kMessageSeconds);
        // Removing the file keeps the next run from importing the same punches again.
        QFile::remove(path);
    } else {
        context.Ui().ShowInformationFor(QStringLiteral("Nothing to import"), kMessageSeconds);
    }
    return done ? ImportResult::Done : ImportResult::Nothing;
}

}  // namespace horvik::telepunch
