/*
 * Backs the report editor: it lists one library of reports, saves user-defined ones, and builds
 * the lists of tables, keys, fields, formulas and templates from which script text is inserted.
 * The rows are a snapshot made by Reload(), while Report() and the import methods read the stored
 * reports again on each call. Keys() and Fields() depend on the script at hand, because its first
 * DATA command names the table they describe. Save() writes, numbers and checks a report in one
 * transaction, and refreshes the rows only after the commit.
 */
#include "reports/library/ReportEditor.h"

#include "access/CurrentUser.h"
#include "access/ProfileRules.h"
#include "reports/formula/Registry.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/MemTable.h"
#include "store/Query.h"
#include "store/Tdb.h"
#include "store/schema/AdminTables.h"

#include <algorithm>
#include <set>

namespace horvik {

namespace {

// The second word of the first DATA command: comment lines and lines that merely begin with a D
// (DEFINE, DATEFORMAT...) are no data command.
QString DataTableName(const QString& script) {
    for (const QString& raw : script.split(QLatin1Char('\n'))) {
        // trimmed() also takes off the carriage return of a Windows line end, which would
        // otherwise stick to the table name.
        const QStringList words = raw.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty() || words.front().startsWith(QLatin1Char(';'))) continue;
        if (words.front().compare(QStringLiteral("DATA"), Qt::CaseInsensitive) != 0) continue;
        // The first DATA command decides even when no name follows it. The empty result then makes
        // DataTable() return null.
        return words.size() > 1 ? words[1] : QString();
    }
    return {};
}

QString KindName(int type) {
    switch (type) {
        case kTypeInteger:
        case kTypeNumber: return QStringLiteral("Number");
        case kTypeDateTime: return QStringLiteral("DateTime");
        case kTypeBoolean: return QStringLiteral("Boolean");
        case kTypeString: return QStringLiteral("String");
        // Also reached for the 0 that Formulas() passes when an argument has no entry in the type
        // list.
        default: return QStringLiteral("Any Type");
    }
}

bool IsAuditField(const QString& name) {
    return std::any_of(std::begin(kAuditFieldNames), std::end(kAuditFieldNames),
                       [&name](const char* audit) { return name.compare(QLatin1String(audit), Qt::CaseInsensitive) == 0; });
}

QString FileText(const Tdb& table) {
    return table.TableName() + QStringLiteral(" - ") + table.recordCaption + QStringLiteral(" file");
}

}  // namespace

// The form keeps references to the first four arguments and owns none of them, so they must
// outlive it.
TResoForm::TResoForm(DataModule& data, const MemTable& reso, const FormulaRegistry& formulas, CurrentUser& user,
                     Library library)
    : m_data(data), m_reso(reso), m_formulas(formulas), m_user(user), m_library(library) {
    Reload();
}

// Rebuilds the rows from the chosen library. References into Rows() taken before the call are no
// longer valid after it.
void TResoForm::Reload() {
    m_rows.clear();
    const auto add = [this](const Record& r) {
        const DateTime updated = r.Date(r.Def().FieldIndex(QStringLiteral("UpdDate")));
        const QString when =
            updated.IsZero() ? QString() : updated.ToLocal().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // The values follow the member order of EditorRow, so a change there has to be matched
        // here.
        m_rows.push_back({r.Text(User::Group), r.Text(User::Description), when, r.Text(User::Link)});
        return true;
    };
    if (m_library == Library::UserDefined) {
        m_data.User().Scan(Query().OrderBy(User::Link), add);
    } else {
        m_reso.ForEach(QString(), add);
    }
    // The sort is stable, so reports whose descriptions differ only in case keep the order they
    // were read in, which for user-defined reports is by link.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const EditorRow& a, const EditorRow& b) {
        return a.description.compare(b.description, Qt::CaseInsensitive) < 0;
    });
}

// Searches the stored reports and not m_rows, so a row deleted since the last Reload() gives
// nothing.
std::optional<ReportEntry> TResoForm::Report(const QString& link) const {
    const std::vector<ReportEntry> all = m_library == Library::UserDefined ? UserReports(m_data) : SystemReports(m_reso);
    for (const ReportEntry& e : all) {
        if (e.link == link) return e;
    }
    return std::nullopt;
}

// The groups come from both libraries, whichever one the form shows, but only from reports the
// user may run.
QStringList TResoForm::Groups() const { return ReportGroups(PanelReports(m_reso, m_data, m_user)); }

bool TResoForm::CanSave() const {
    const TableRights& rights = m_data.User().rights;
    return m_library == Library::UserDefined && (rights.add || rights.edit);
}

SaveOutcome TResoForm::Save(const QString& link, const QString& description, const QString& group,
                            const QString& script) {
    SaveOutcome outcome;
    Tdb& table = m_data.User();
    const TableRights& rights = table.rights;
    // CanSave() is content with either right, so the one that fits is tested here: a user who may
    // only edit passes CanSave() but is refused a new report, which comes with an empty link.
    if (!CanSave() || (link.isEmpty() ? !rights.add : !rights.edit)) {
        outcome.refusal = QStringLiteral("You do not have rights to save this record.");
        return outcome;
    }
    // Opened before the first read, so that the lookup, the write and the numbering belong
    // together. A refusal below returns without reaching Commit().
    Transaction transaction(table.Db());
    Record image = table.NewImage();
    if (!link.isEmpty()) {
        std::optional<Record> stored = table.First(Query().Equals(User::Link, Value(link)));
        if (!stored) {
            outcome.refusal = QStringLiteral("Record not found");
            return outcome;
        }
        // Starting from the stored record keeps the fields that are not set below, the report
        // number among them.
        image = *stored;
    }
    // The description is cut to 30 characters, so the saved one can be shorter than the one passed
    // in.
    image.Set(User::Description, Value(description.left(30)));
    image.Set(User::Group, Value(group));
    image.Set(User::UserDefined, Value(true));
    image.Set(User::Data, Value(script));
    if (link.isEmpty()) {
        // A new report starts without a number; NumberUserReports() below is what can give it one.
        image.Set(User::SPID, Value(0));
        table.InsertImage(image);
    } else {
        (void)table.UpdateImage(image);
    }
    // For a new report the link is known only from the image after the insert, so it is read here
    // and not taken from the parameter.
    const QString saved = image.Text(User::Link);
    (void)NumberUserReports(m_data, m_user);
    // The numbering changes the stored record and not the image, so the record has to be read
    // again to see its number.
    std::optional<Record> stored = table.First(Query().Equals(User::Link, Value(saved)));
    // A report left without a number would be listed for everybody.
    if (!stored || stored->Int(User::SPID) <= 0) {
        outcome.refusal = QString::fromLatin1(kNoFreeReportNumber);
        return outcome;
    }
    transaction.Commit();
    // Follows the commit, so the rows and the returned entry show the report with its final
    // number.
    Reload();
    outcome.saved = Report(saved);
    return outcome;
}

// Table names are compared without regard to case, so a script may write "data per" for the table
// Per.
const Tdb* TResoForm::TableNamed(const QString& name) const {
    for (const Tdb* t : m_data.Tables()) {
        if (t->TableName().compare(name, Qt::CaseInsensitive) == 0) return t;
    }
    return nullptr;
}

const Tdb* TResoForm::DataTable(const QString& script) const {
    const QString name = DataTableName(script);
    return name.isEmpty() ? nullptr : TableNamed(name);
}

// Here and in the lists below, items and inserts are filled in step: the text at an index inserts
// the entry at the same index of inserts.
EditorChoices TResoForm::Files() const {
    EditorChoices c{QStringLiteral("Select Datafile from List"), {}, {}, {}};
    for (const Tdb* t : m_data.Tables()) {
        c.items << FileText(*t);
        c.inserts << QStringLiteral("Data ") + t->TableName();
    }
    return c;
}

EditorChoices TResoForm::Keys(const QString& script) const {
    EditorChoices c{QStringLiteral("Select Key from List"), {}, {}, {}};
    const Tdb* table = DataTable(script);
    if (table == nullptr) {
        c.refusal = QString::fromLatin1(kNoDatafileSelected);
        return c;
    }
    const std::vector<IndexDef>& indexes = table->Def().Indexes();
    // Starts at 1 to leave out the first index. With a single index the list is empty but carries
    // no refusal.
    for (std::size_t i = 1; i < indexes.size(); ++i) {
        c.items << indexes[i].name + QStringLiteral(" = ") + indexes[i].fields.join(QLatin1Char(';'));
        c.inserts << indexes[i].name;
    }
    return c;
}

EditorChoices TResoForm::Fields(const QString& script) const {
    EditorChoices c{QStringLiteral("Select Data Field from List"), {}, {}, {}};
    const Tdb* table = DataTable(script);
    if (table == nullptr) {
        c.refusal = QString::fromLatin1(kNoDatafileSelected);
        return c;
    }
    const auto add = [&c](const QString& text) {
        c.items << text;
        c.inserts << QLatin1Char('[') + text + QLatin1Char(']');
    };
    for (const FieldDef& f : table->Def().Fields()) add(table->TableName() + QLatin1Char('.') + f.name);
    // Related fields are prefixed with the relation's name and not the target table's, so two
    // relations to one table stay apart. A relation without a target has no fields to offer.
    for (const tRelNode* relation : m_formulas.RelationsOf(table->TableName())) {
        if (relation->target == nullptr) continue;
        for (const FieldDef& f : relation->target->Def().Fields()) add(relation->name + QLatin1Char('.') + f.name);
    }
    const std::vector<FieldDef>& location = m_data.Loc().Def().Fields();
    // The first field of the location table is left out, as the loop starts at 1.
    for (std::size_t i = 1; i < location.size(); ++i) add(QStringLiteral("CURLOC.") + location[i].name);
    return c;
}

EditorChoices TResoForm::Formulas() const {
    EditorChoices c{QStringLiteral("Select Formula from List"), {}, {}, {}};
    // These functions get a fixed argument pattern in place of the one built from their registered
    // types.
    static const std::set<QString> kOpenEnded = {QStringLiteral("AVG"), QStringLiteral("MAX"), QStringLiteral("MIN")};
    for (const auto& [name, f] : m_formulas.Functions().Entries()) {
        QString call = name;
        if (kOpenEnded.count(name.toUpper()) != 0) {
            call += QStringLiteral("( Anytype, Anytype, .. )");
        } else if (f.maxCount > 0) {
            QStringList kinds;
            // Counts from 1 because the first entry of types is for the result. Optional arguments
            // are listed too, since the loop runs to the maximum count.
            for (int i = 1; i <= f.maxCount; ++i) {
                kinds << KindName(static_cast<std::size_t>(i) < f.types.size() ? f.types[static_cast<std::size_t>(i)] : 0);
            }
            call += QStringLiteral("( ") + kinds.join(QStringLiteral(", ")) + QStringLiteral(" )");
        }
        c.items << call + QStringLiteral(": ") + f.description;
        // The inserted text holds the kind names as placeholders, which the user replaces with
        // real arguments.
        c.inserts << call;
    }
    for (const auto& [name, v] : m_formulas.Globals().Entries()) {
        c.items << QStringLiteral("Variable - ") + name + QStringLiteral(": ") + KindName(v.type);
        // The variable's name: the caption before it would not read as a formula.
        c.inserts << name;
    }
    return c;
}

// Each insert is a whole script, unlike the short pieces of the other lists.
EditorChoices TResoForm::ImportChoices() const {
    EditorChoices c{QStringLiteral("Select Report Template to Import"), {}, {}, {}};
    for (const ReportEntry& e : PanelReports(m_reso, m_data, m_user)) {
        c.items << e.description + (e.userDefined ? QStringLiteral(" (custom)") : QString());
        c.inserts << e.script;
    }
    return c;
}

// The index is a position in the list of ImportChoices(). The list is built anew here, so it fits
// only while the reports and the user's rights are the same as when the choices were shown.
std::optional<ReportEntry> TResoForm::ImportChoice(int index) const {
    const std::vector<ReportEntry> all = PanelReports(m_reso, m_data, m_user);
    if (index < 0 || index >= static_cast<int>(all.size())) return std::nullopt;
    return all[static_cast<std::size_t>(index)];
}

std::optional<TResoForm::ExportScript> TResoForm::MakeExport(const QString& tableName) const {
    const Tdb* table = TableNamed(tableName);
    if (table == nullptr) return std::nullopt;
    // The table's own spelling is used in the script, whatever case the caller passed.
    const QString name = table->TableName();
    QStringList lines{QStringLiteral("Data ") + name, QStringLiteral("EXPORTASCII")};
    // Only the Times export asks for a date range and limits itself to it by the Date index; other
    // tables are exported whole.
    if (name.compare(QStringLiteral("Times"), Qt::CaseInsensitive) == 0) {
        lines << QStringLiteral("Ask DateRange") << QStringLiteral("Index Date \\ sdate \\ edate");
    }
    lines << QStringLiteral("Band Detail");
    for (const FieldDef& f : table->Def().Fields()) {
        // Memo and blob contents and the audit fields get no column.
        if (f.kind == FieldKind::Memo || f.kind == FieldKind::Blob || IsAuditField(f.name)) continue;
        // A link is written through LinkStr and needs its heading spelled out, while a plain field
        // uses the bare \h.
        if (f.kind == FieldKind::Link) {
            lines << QStringLiteral("Field LinkStr([") + f.name + QStringLiteral("]) \\hs ") + f.name;
        } else {
            lines << QStringLiteral("Field [") + f.name + QStringLiteral("] \\h");
        }
        const tRelNode* relation = m_formulas.RelationByField(name, f.name);
        // The field's own column is already written at this point; what follows adds a second one
        // with the display field of the related record. For a relation REL showing Name that is
        // "Field [REL.Name] \hs REL.Name".
        if (relation == nullptr || relation->target == nullptr) continue;
        if (relation->target->Name().compare(QStringLiteral("LocMem"), Qt::CaseInsensitive) == 0) continue;
        const QString shown = relation->name + QLatin1Char('.') + relation->targetDisplay;
        lines << QStringLiteral("Field [") + shown + QStringLiteral("] \\hs ") + shown;
    }
    return ExportScript{QStringLiteral("Ascii Exports"), QStringLiteral("Ascii export ") + table->recordCaption,
                        lines.join(QLatin1Char('\n'))};
}

std::optional<ReportEntry> TResoForm::RunnableReport(const QString& link) const {
    std::optional<ReportEntry> report = Report(link);
    // A missing report and one the user may not run give the same empty result, so the caller
    // cannot tell them apart.
    if (!report || !MayRun(*report, m_user)) return std::nullopt;
    return report;
}

std::optional<TResoForm::Place> TResoForm::ErrorPlace(const ScriptError& error) {
    if (error.Ok()) return std::nullopt;
    return Place{std::max(0, error.line - 1), std::max(0, error.column)};
}

}  // namespace horvik
