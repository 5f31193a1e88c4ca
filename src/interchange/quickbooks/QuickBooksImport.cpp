/*
 * Imports the company stamp, employees, jobs and phases from an IIF timer list. Run reads the file
 * line by line and hands each line to a Reader, which picks a handler by the first field. The
 * handlers look the entry up in hashes loaded at the start, then insert or update the stored
 * record and note the outcome in the dialog's counts and record list. The hashes grow with each
 * insert, so a repeated entry updates the record added earlier. Caches are reloaded at the end if
 * anything was counted.
 */
#include "interchange/quickbooks/QuickBooksImport.h"

#include "access/BuiltInProfiles.h"
#include "core/Link.h"
#include "interchange/quickbooks/IifText.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/Tdb.h"
#include "store/schema/AdminTables.h"
#include "store/schema/LocTable.h"
#include "store/schema/PerTable.h"
#include "store/schema/TimesTables.h"

#include <QFile>
#include <QHash>

namespace horvik {

namespace {

// Limits in characters, applied when a field is read. Names and IDs are cut before the lookup, so
// a long entry is compared in the form in which it is stored.
constexpr int kStampLength = 12;
constexpr int kCompanyNameLength = 80;
constexpr int kEmployeeIdLength = 30;
constexpr int kEmployeeNameLength = 60;
constexpr int kAccountLength = 101;

// QuickBooks marks a hidden (inactive) list entry with N in its "HIDDEN" column; only a capital N is
// active.
bool IsActive(const QString& hidden) { return hidden == QStringLiteral("N"); }

// Names and IDs are found without regard to case.
QString Folded(const QString& text) { return text.toCaseFolded(); }

}  // namespace

QString ImportChangeText(ImportChange change) {
    switch (change) {
        case ImportChange::Added:
            return QStringLiteral("Added");
        case ImportChange::Changed:
            return QStringLiteral("Changed");
        case ImportChange::Unchanged:
            break;
    }
    return QStringLiteral("Unchanged");
}

QString QuickBooksCountsMessage(const QuickBooksCounts& counts) {
    return QStringLiteral("%1 Employees; %2 Jobs; %3 Phases imported or updated from Quickbooks")
        .arg(counts.employees)
        .arg(counts.jobs)
        .arg(counts.phases);
}

// One pass over the file: the employees by name and the jobs and phases by ID as they stand, kept in
// step with what the pass adds.
class TImpQB::Reader {
public:
    // Loads both hashes in full before the first line is read. Keys are case-folded and values are
    // record links; if two stored names differ only in case, the one scanned later is used.
    explicit Reader(TImpQB& dialog) : m_dialog(dialog), m_data(dialog.m_context.data) {
        m_data.Per().Scan(Query(), [this](const Record& r) {
            m_employees.insert(Folded(r.Text(Per::Name)), r.Text(Per::Link));
            return true;
        });
        m_data.Acct().Scan(Query(), [this](const Record& r) {
            m_accounts.insert(Folded(r.Text(Acct::ID)), r.Text(Acct::Link));
            return true;
        });
    }

    // The first field is compared exactly, so the column-naming lines with a leading exclamation
    // mark match nothing and are skipped like any unknown type. Jobs and phases also need their
    // dialog option, and among the items only those of type SERV become phases.
    void Line(const IifLine& line) {
        const QString type = line.Field(1);
        if (type == QStringLiteral("TIMERHDR")) {
            Header(line);
        } else if (type == QStringLiteral("EMP")) {
            Employee(line);
        } else if (type == QStringLiteral("CUST") && m_dialog.m_impJobs) {
            Account(line, line.Field(33), line.Field(39), 0);
        } else if (type == QStringLiteral("INVITEM") && m_dialog.m_impPhases &&
                   line.Field(5) == QStringLiteral("SERV")) {
            Account(line, line.Field(6), line.Field(25), 1);
        }
    }

private:
    // Stores the company name and stamp in the current location's record. Nothing is added to the
    // counts, so a file with only a header reports zeros.
    void Header(const IifLine& line) {
        CurrentLocation& location = m_dialog.m_context.location;
        Tdb& loc = m_data.Loc();
        Record image = loc.NewImage();
        // Without a stored record for the current location the header is ignored.
        if (!loc.FindImage(Loc::ID, location.Configuration().Get(Loc::ID), image)) return;
        image.Set(Loc::QBTimeStamp, line.Field(7, kStampLength));
        image.Set(Loc::QBName, line.Field(4, kCompanyNameLength));
        loc.LocateForEdit(loc.KeyOf(image));
        (void)loc.UpdateImage(image);
        // The export asks for the stamp at once, whatever else the file brought.
        location.Configuration() = image;
    }

    // Employees are matched by name, not by ID. An existing one gets the name as spelled in the
    // file and the active state, and keeps its ID and security profile.
    void Employee(const IifLine& line) {
        const QString name = line.Field(2, kEmployeeNameLength);
        const bool active = IsActive(line.Field(10));
        Tdb& per = m_data.Per();
        Record image = per.NewImage();
        const auto found = m_employees.constFind(Folded(name));
        // A hash hit alone is not enough: if the record can no longer be read by its link, the
        // entry is treated as new.
        const bool isNew = found == m_employees.cend() || !per.FindImage(Per::Link, *found, image);
        if (isNew) {
            // The option concerns new entries only. An employee already stored is updated even
            // when the file says inactive, which is how the inactive state gets into the table.
            if (!active && !m_dialog.m_impEmp) return;
            const QString id = line.Field(5, kEmployeeIdLength);
            // An ID is required just for adding. The message names the employee, and the import
            // goes on with the next line.
            if (id.isEmpty()) {
                m_dialog.m_context.interaction.ShowError(QStringLiteral("The employee ") + name +
                                                         QStringLiteral(" has no ID and was not imported."));
                return;
            }
            // The image is emptied first, so that only the values set below and the table's own
            // defaults can enter the new record.
            per.ClearImage(image);
            image.Set(Per::ID, id);
            image.Set(Per::Sec, EnsureBuiltInProfile(m_data.Sp(), BuiltInProfile::Default).Text(SP::Link));
        }
        image.Set(Per::Name, name);
        image.Set(Per::Active, active);
        const ImportChange change = Write(per, image, isNew);
        // Must follow the write, and keeps a second line with the same name from adding the
        // employee twice.
        if (isNew) m_employees.insert(Folded(name), image.Text(Per::Link));
        // Lines that changed nothing are counted too; the record list keeps the difference.
        ++m_dialog.m_counts.employees;
        m_dialog.m_records.push_back({change, per.TableName(), image.Text(Per::Link), image.Text(Per::ID)});
    }

    // A job (type 0) or a phase (type 1), found by ID among both.
    void Account(const IifLine& line, const QString& description, const QString& hidden, int type) {
        const QString id = line.Field(2, kAccountLength);
        const bool active = IsActive(hidden);
        Tdb& acct = m_data.Acct();
        Record image = acct.NewImage();
        // Jobs and phases share one hash, so an ID stored as one type is found by a line of the
        // other, and that record then takes the type of the line.
        const auto found = m_accounts.constFind(Folded(id));
        const bool isNew = found == m_accounts.cend() || !acct.FindImage(Acct::Link, *found, image);
        if (isNew) {
            if (!active && !m_dialog.m_inactiveJobs) return;
            acct.ClearImage(image);
        }
        image.Set(Acct::ID, id);
        // An entry without a description shows its ID instead. Field 2 is read uncut here, as the
        // limit is applied to whichever text is chosen.
        image.Set(Acct::Description, (description.isEmpty() ? line.Field(2) : description).left(kAccountLength));
        image.Set(Acct::AcctType, type);
        image.Set(Acct::Active, active);
        const ImportChange change = Write(acct, image, isNew);
        if (isNew) m_accounts.insert(Folded(id), image.Text(Acct::Link));
        ++(type == 0 ? m_dialog.m_counts.jobs : m_dialog.m_counts.phases);
        m_dialog.m_records.push_back({change, acct.TableName(), image.Text(Acct::Link), image.Text(Acct::ID)});
    }

    // Stores the image and reports what happened. An update is preceded by positioning the table
    // on the record's key, and its result separates a real change from a line that matched the
    // stored values.
    static ImportChange Write(Tdb& table, Record& image, bool isNew) {
        if (isNew) {
            table.InsertImage(image);
            return ImportChange::Added;
        }
        table.LocateForEdit(table.KeyOf(image));
        return table.UpdateImage(image) ? ImportChange::Changed : ImportChange::Unchanged;
    }

    TImpQB& m_dialog;
    DataModule& m_data;
    QHash<QString, QString> m_employees;
    QHash<QString, QString> m_accounts;
};

// The folder is read from m_context because the parameter has already been moved from. This needs
// m_context to be declared before m_file, since members are initialized in declaration order.
TImpQB::TImpQB(PayrollContext context, const QString& qbPathSetting)
    : m_context(std::move(context)),
      m_file(DefaultExportFile(qbPathSetting, m_context.desktopFolder, QStringLiteral("timer.iif"))) {}

FileChoice TImpQB::SelectChoice() const {
    return FileChoice{QStringLiteral("Select Quickbooks Pro File"),
                      QStringLiteral("Quickbooks Files (*.iif);;All Files (*.*)"), m_file, false};
}

bool TImpQB::Run() {
    // Results of an earlier run are dropped first, so the message and the list describe this run
    // alone.
    m_counts = {};
    m_records.clear();
    QFile file(m_file);
    const bool opened = !m_file.isEmpty() && file.open(QIODevice::ReadOnly);
    if (!opened) {
        m_context.interaction.ShowError(QStringLiteral("Unable to open import file."));
    } else {
        // Created only once the file is open, so a wrong path costs no table scans.
        Reader reader(*this);
        while (!file.atEnd()) reader.Line(IifLine(QString::fromLatin1(file.readLine())));
        file.close();
    }
    // Shown after a failed open as well, following the error, with all counts at zero.
    m_context.interaction.ShowInformation(QuickBooksCountsMessage(m_counts));
    if (m_counts.Any()) {
        (void)m_context.location.Load();
        m_context.caches.ReloadCaches();
    }
    // Tells only whether the file could be opened; lines that were skipped or refused do not
    // change it.
    return opened;
}

}  // namespace horvik
