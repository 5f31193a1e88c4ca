/*
 * Reads the system reports from a text file into a memory table and serves them, together with the
 * reports of the User table, as ReportEntry values. LoadSystemReports() has to fill the memory
 * table before a lookup can find a system report. The parser accepts the file as a whole or
 * returns an error and no reports. ReportRight() and MayRun() decide what a user may run, and the
 * panel list and the lookups by key go through them. SaveUserReport() writes a report and has it
 * numbered in one transaction, because the right to a user report is made from its number.
 */
#include "reports/library/ReportLibrary.h"

#include "access/CurrentUser.h"
#include "access/ProfileRules.h"
#include "store/DataModule.h"
#include "store/Database.h"
#include "store/MemTable.h"
#include "store/Query.h"
#include "store/Tdb.h"
#include "store/schema/AdminTables.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace horvik {

namespace {

// Splits the text into records of values, counting lines for the messages.
class ResoReader {
public:
    // Only a reference to the text is kept, so the string must live as long as the reader.
    explicit ResoReader(const QString& text) : m_text(text) {}

    // The next record and the line it starts on; false at the end or on damage (Error() set).
    bool Next(QStringList& values, int& line) {
        // Reads comma-separated values up to the end of the line. A value is either quoted, and
        // may then hold commas and line breaks, or bare and trimmed. An empty place counts as a
        // value: "a,,b" gives three, and a comma at the end of a line adds an empty one.
        values.clear();
        SkipBlankLines();
        if (m_pos >= m_text.size()) return false;
        // Taken after the blank lines are skipped and before any value is read, so a record that
        // runs over several lines is reported by its first.
        line = m_line;
        for (;;) {
            SkipSpaces();
            QString value;
            if (Peek() == QLatin1Char('"')) {
                if (!Quoted(value)) return false;
            } else {
                while (m_pos < m_text.size() && Peek() != QLatin1Char(',') && Peek() != QLatin1Char('\n')) {
                    value += m_text[m_pos++];
                }
                value = value.trimmed();
            }
            values << value;
            SkipSpaces();
            // The last record may end without a line break.
            if (m_pos >= m_text.size()) return true;
            const QChar c = m_text[m_pos++];
            if (c == QLatin1Char('\n')) {
                ++m_line;
                return true;
            }
            // Only a quoted value can get here, since a bare one runs on to the next comma, line
            // break or end of text.
            if (c != QLatin1Char(',')) return Fail(m_line, QStringLiteral("a comma is missing after a string"));
        }
    }

    [[nodiscard]] const QString& Error() const { return m_error; }

    // Returns false so that the parsing methods can set the message and give up in one statement.
    // Callers that need only the message discard the result.
    bool Fail(int line, const QString& why) {
        m_error = QString::fromLatin1(kSystemReportsFile) + QStringLiteral(" is damaged at line ") +
                  QString::number(line) + QStringLiteral(": ") + why + QStringLiteral(".");
        return false;
    }

private:
    // Past the end this gives a null character, which matches none of the characters the callers
    // compare with, so their tests need no bounds check.
    [[nodiscard]] QChar Peek() const { return m_pos < m_text.size() ? m_text[m_pos] : QChar(); }

    // The carriage return counts as a space, so files with Windows line ends read the same as
    // others.
    void SkipSpaces() {
        while (m_pos < m_text.size() && (Peek() == QLatin1Char(' ') || Peek() == QLatin1Char('\t') ||
                                         Peek() == QLatin1Char('\r'))) {
            ++m_pos;
        }
    }

    void SkipBlankLines() {
        for (;;) {
            const qsizetype start = m_pos;
            SkipSpaces();
            // At the end of the text the character is not a line break either, so the loop stops
            // there as well.
            if (Peek() != QLatin1Char('\n')) {
                m_pos = start;
                SkipSpaces();
                return;
            }
            ++m_pos;
            ++m_line;
        }
    }

    // Expects the position on the opening quote and leaves it just after the closing one. A
    // percent sign makes the next character literal: "%"a%%" between the quotes yields a quote, an
    // a and one percent sign.
    bool Quoted(QString& value) {
        const int startLine = m_line;
        ++m_pos;
        while (m_pos < m_text.size()) {
            QChar c = m_text[m_pos++];
            if (c == QLatin1Char('"')) return true;
            if (c == QLatin1Char('%')) {
                // A percent sign as the last character has nothing to escape, so the string counts
                // as not closed.
                if (m_pos >= m_text.size()) break;
                c = m_text[m_pos++];
            }
            // Dropped so that scripts hold plain line feeds whatever the line ends of the file.
            // The line feed itself stays in the value and is counted, which keeps later messages
            // on the right line.
            if (c == QLatin1Char('\r')) continue;
            if (c == QLatin1Char('\n')) ++m_line;
            value += c;
        }
        // Names the line where the string was opened, as an unclosed one runs on to the end of the
        // text.
        return Fail(startLine, QStringLiteral("a string is not closed"));
    }

    const QString& m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
    QString m_error;
};

enum class ResoField { Link, Group, Description, Spid, Script, Id, UserDefined };

// The keys are in upper case because the column names are converted before the lookup. DATABLOB
// and DATA both lead to the script.
const std::map<QString, ResoField>& ResoFields() {
    static const std::map<QString, ResoField> fields{
        {QStringLiteral("LINK"), ResoField::Link},         {QStringLiteral("GROUP"), ResoField::Group},
        {QStringLiteral("DESCRIPTION"), ResoField::Description}, {QStringLiteral("SPID"), ResoField::Spid},
        {QStringLiteral("DATABLOB"), ResoField::Script},   {QStringLiteral("DATA"), ResoField::Script},
        {QStringLiteral("ID"), ResoField::Id},             {QStringLiteral("USERDEFINED"), ResoField::UserDefined}};
    return fields;
}

// The values follow the member order of ReportEntry. The stored UserDefined flag is only
// provisional: the callers overwrite it according to the table the record came from.
ReportEntry EntryOf(const Record& r) {
    return {r.Text(User::Group),        r.Text(User::Description),  r.Text(User::Link),
            static_cast<int>(r.Int(User::SPID)), r.Bool(User::UserDefined), r.Text(User::Data), r.Text(User::ID)};
}

}  // namespace

// The first record holds the column names, in any order, and each later one is a report. On an
// error the result has the message and no reports.
SystemReportsText ReadSystemReportsText(const QString& text) {
    SystemReportsText result;
    ResoReader reader(text);
    QStringList values;
    int line = 0;
    std::vector<ResoField> columns;
    if (!reader.Next(values, line)) {
        // A text without any record sets no error in the reader, so that case gets a message of
        // its own here.
        result.error = reader.Error().isEmpty() ? QString::fromLatin1(kSystemReportsFile) +
                                                      QStringLiteral(" is damaged at line 1: it holds no field names.")
                                                : reader.Error();
        return result;
    }
    for (const QString& name : values) {
        const auto it = ResoFields().find(name.toUpper());
        if (it == ResoFields().end()) {
            (void)reader.Fail(line, QStringLiteral("the field \"") + name + QStringLiteral("\" is unknown"));
            result.error = reader.Error();
            return result;
        }
        columns.push_back(it->second);
    }
    std::set<QString> links;
    while (reader.Next(values, line)) {
        // The lambda drops the reports read so far, so one bad record rejects the whole file, and
        // it returns the result for the caller to pass on.
        auto fail = [&](const QString& why) {
            (void)reader.Fail(line, why);
            result.reports.clear();
            result.error = reader.Error();
            return result;
        };
        // Must come before the values are assigned, since they are fetched by column index below.
        if (values.size() != static_cast<qsizetype>(columns.size())) {
            return fail(QString::number(values.size()) + QStringLiteral(" values for ") +
                        QString::number(columns.size()) + QStringLiteral(" fields"));
        }
        ReportEntry e;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const QString& v = values[static_cast<qsizetype>(i)];
            switch (columns[i]) {
                // Brought to upper case before the duplicate check, so two links that differ only
                // in case count as a repeat.
                case ResoField::Link: e.link = v.toUpper(); break;
                case ResoField::Group: e.group = v; break;
                case ResoField::Description: e.description = v; break;
                case ResoField::Script: e.script = v; break;
                case ResoField::Id: e.id = v; break;
                case ResoField::Spid: {
                    bool ok = false;
                    // An empty number is allowed and means 0; anything else has to be a whole
                    // integer.
                    e.spid = v.isEmpty() ? 0 : v.toInt(&ok);
                    if (!v.isEmpty() && !ok) return fail(QStringLiteral("the SPID \"") + v + QStringLiteral("\" is not a number"));
                    break;
                }
                case ResoField::UserDefined:
                    // The value is only checked here and not stored. LoadSystemReports() writes
                    // false for each report it loads.
                    if (v.compare(QStringLiteral("True"), Qt::CaseInsensitive) != 0 &&
                        v.compare(QStringLiteral("False"), Qt::CaseInsensitive) != 0) {
                        return fail(QStringLiteral("\"") + v + QStringLiteral("\" is neither True nor False"));
                    }
                    break;
            }
        }
        if (e.link.size() != 12) return fail(QStringLiteral("the link \"") + e.link + QStringLiteral("\" is not 12 digits"));
        // insert() reports through second whether the link was new, so the check and the
        // bookkeeping are one step.
        if (!links.insert(e.link).second) return fail(QStringLiteral("the link ") + e.link + QStringLiteral(" repeats"));
        result.reports.push_back(std::move(e));
    }
    // Next() returns false at the end of the text and on damage alike. Without this test a damaged
    // file would pass as a shorter one.
    if (!reader.Error().isEmpty()) {
        result.reports.clear();
        result.error = reader.Error();
    }
    return result;
}

// Returns nothing on success and the message to show on failure.
std::optional<QString> LoadSystemReports(MemTable& reso, const QString& programFolder) {
    // Emptied before the file is opened, so that a failed load leaves no reports of an earlier one
    // behind.
    reso.EmptyTable();
    const QString path = QDir(programFolder).filePath(QString::fromLatin1(kSystemReportsFile));
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return QString::fromLatin1(kMissingSystemReports) + QDir::toNativeSeparators(path);
    }
    SystemReportsText read = ReadSystemReportsText(QString::fromUtf8(file.readAll()));
    // The whole text is parsed before the first record is appended, so a damaged file never leaves
    // the table half filled.
    if (!read.error.isEmpty()) return read.error;
    for (const ReportEntry& e : read.reports) {
        Record r = reso.NewImage();
        r.Set(User::Link, Value(e.link));
        r.Set(User::Group, Value(e.group));
        r.Set(User::Description, Value(e.description));
        r.Set(User::ID, Value(e.id));
        r.Set(User::SPID, Value(e.spid));
        r.Set(User::UserDefined, Value(false));
        r.Set(User::Data, Value(e.script));
        reso.Append(r);
    }
    return std::nullopt;
}

// Gives the name of the right a report needs. A system report with the link 000000000012 needs
// RPT000000000012, and a user report takes its right from its number. A user report without a
// number has none.
std::optional<QString> ReportRight(const ReportEntry& report) {
    if (!report.userDefined) return QStringLiteral("RPT") + report.link;
    if (report.spid > 0) return schema::UserReportRight(report.spid);
    return std::nullopt;
}

bool MayRun(const ReportEntry& report, const CurrentUser& user) {
    const std::optional<QString> right = ReportRight(report);
    // No right means no restriction, so an unnumbered user report is open to each user. The save
    // functions refuse to leave a report in that state.
    return !right || user.IsGranted(*right);
}

std::vector<ReportEntry> SystemReports(const MemTable& reso) {
    std::vector<ReportEntry> out;
    reso.ForEach(QString(), [&out](const Record& r) {
        out.push_back(EntryOf(r));
        // The table a record comes from decides the flag, not the stored value, because
        // ReportRight() picks the kind of right by it.
        out.back().userDefined = false;
        return true;
    });
    return out;
}

std::vector<ReportEntry> UserReports(DataModule& data) {
    std::vector<ReportEntry> out;
    // The order by link is relied on: where several reports match, the lookups take the first.
    data.User().Scan(Query().OrderBy(User::Link), [&out](const Record& r) {
        out.push_back(EntryOf(r));
        out.back().userDefined = true;
        return true;
    });
    return out;
}

// System reports come first, then the user-defined ones by link. The report editor's import picks
// by position in this list, so its order matters there.
std::vector<ReportEntry> PanelReports(const MemTable& reso, DataModule& data, const CurrentUser& user) {
    std::vector<ReportEntry> out = SystemReports(reso);
    for (ReportEntry& e : UserReports(data)) out.push_back(std::move(e));
    std::erase_if(out, [&user](const ReportEntry& e) { return !MayRun(e, user); });
    return out;
}

std::optional<ReportEntry> FindReportByKey(const MemTable& reso, DataModule& data, const CurrentUser& user,
                                           const QString& description, bool fromUserTable) {
    return FindReportByKey(reso, data, user, ReportKey::Description, description, fromUserTable);
}

std::optional<ReportEntry> FindReportByKey(const MemTable& reso, DataModule& data, const CurrentUser& user,
                                           ReportKey key, const QString& value, bool fromUserTable) {
    // Only one of the two libraries is searched; there is no fallback to the other.
    const std::vector<ReportEntry> all = fromUserTable ? UserReports(data) : SystemReports(reso);
    for (const ReportEntry& e : all) {
        const QString& field = key == ReportKey::ID ? e.id : e.description;
        if (field.compare(value, Qt::CaseInsensitive) != 0) continue;
        // By key, a user report without number does not run.
        if (e.userDefined && e.spid <= 0) return std::nullopt;
        // The first match is final: when the user may not run it, a later report with the same key
        // is not tried.
        return MayRun(e, user) ? std::optional<ReportEntry>(e) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<ReportEntry> TableReport(const MemTable& reso, DataModule& data, const CurrentUser& user,
                                       const QString& tableName) {
    // User-defined reports are tried first, so one whose ID names the table takes the place of the
    // system report.
    for (const bool fromUser : {true, false}) {
        const std::vector<ReportEntry> all = fromUser ? UserReports(data) : SystemReports(reso);
        const bool exists = std::any_of(all.begin(), all.end(), [&](const ReportEntry& e) {
            return e.id.compare(tableName, Qt::CaseInsensitive) == 0;
        });
        // The choice rests on existence alone. A user report that the user may not run gives
        // nothing, and the system report is not used in its stead.
        if (exists) return FindReportByKey(reso, data, user, ReportKey::ID, tableName, fromUser);
    }
    return std::nullopt;
}

// A user-defined report with the standard description, in any case, replaces the system one. As in
// TableReport(), its existence settles the library before any right is looked at.
std::optional<ReportEntry> MyTimeReport(const MemTable& reso, DataModule& data, const CurrentUser& user) {
    const QString name = QString::fromLatin1(kTimeDetailReport);
    bool userDefined = false;
    for (const ReportEntry& e : UserReports(data)) {
        if (e.description.compare(name, Qt::CaseInsensitive) == 0) userDefined = true;
    }
    return FindReportByKey(reso, data, user, name, userDefined);
}

std::optional<QString> ChainedReportScript(const MemTable& reso, const QString& name) {
    const QString wanted = name.toUpper();
    std::optional<QString> script;
    // The callback returns true to go on and false to stop, so the first match supplies the
    // script. Without a match the result stays empty.
    reso.ForEach(QString(), [&](const Record& r) {
        if (r.Text(User::Description) != wanted) return true;
        script = r.Text(User::Data);
        return false;
    });
    return script;
}

QStringList ReportGroups(const std::vector<ReportEntry>& reports) {
    QStringList groups;
    for (const ReportEntry& e : reports) {
        // Groups keep the order in which they first appear, and names that differ in case count as
        // different groups. Reports without a group add nothing.
        if (!e.group.isEmpty() && !groups.contains(e.group)) groups << e.group;
    }
    return groups;
}

// Saves by description: an existing user report of that name, in any case, gets the new script,
// and otherwise a report is added.
SaveOutcome SaveUserReport(DataModule& data, CurrentUser& user, const QString& description, const QString& script,
                           const QString& group) {
    Tdb& table = data.User();
    SaveOutcome outcome;
    // Covers the search as well as the write and the numbering. The refusal and the exception
    // below both leave before Commit().
    Transaction transaction(table.Db());
    std::optional<Record> found;
    // Scanned by link, so of several reports with the same description the one with the lowest
    // link is updated.
    table.Scan(Query().OrderBy(User::Link), [&](const Record& r) {
        if (r.Text(User::Description).compare(description, Qt::CaseInsensitive) != 0) return true;
        found = r;
        return false;
    });
    QString link;
    if (found) {
        Record image = *found;
        image.Set(User::Data, Value(script));
        // An empty group leaves the stored one as it is, while a new report takes the group as
        // given, even if empty.
        if (!group.isEmpty()) image.Set(User::Group, Value(group));
        (void)table.UpdateImage(image);
        link = image.Text(User::Link);
    } else {
        Record image = table.NewImage();
        image.Set(User::Description, Value(description));
        image.Set(User::Group, Value(group));
        image.Set(User::UserDefined, Value(true));
        // New reports start at 0, and NumberUserReports() further down is expected to replace it.
        image.Set(User::SPID, Value(0));
        image.Set(User::Data, Value(script));
        table.InsertImage(image);
        link = image.Text(User::Link);
    }
    (void)NumberUserReports(data, user);
    // Read again because the image was made before the numbering and does not show the number
    // given there.
    std::optional<Record> stored = table.First(Query().Equals(User::Link, Value(link)));
    // The record was written in this same transaction, so its absence is a broken assumption of
    // the program and not something to refuse politely.
    if (!stored) throw std::logic_error("the saved report is gone");
    // A report left without a number would be listed for everybody.
    if (stored->Int(User::SPID) <= 0) {
        outcome.refusal = QString::fromLatin1(kNoFreeReportNumber);
        return outcome;
    }
    transaction.Commit();
    // Built from the record read after the numbering, so the caller gets the number along with the
    // link.
    outcome.saved = EntryOf(*stored);
    outcome.saved->userDefined = true;
    return outcome;
}

}  // namespace horvik
