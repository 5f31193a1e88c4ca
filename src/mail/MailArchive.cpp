/*
 * Holds a filtered list of sent mail copies in memory with one selected row, and moves, searches
 * and deletes by that selection. Each filter change and each confirmed deletion goes through
 * Refresh, which reads the list again and finds the selected copy by its link, because row numbers
 * shift. Searches move the same selection, so a find continues from wherever the user last stood.
 */
#include "mail/MailArchive.h"

#include "core/Interaction.h"
#include "core/Link.h"
#include "mail/MailScreen.h"
#include "store/DataModule.h"
#include "store/schema/AdminTables.h"

namespace horvik {

MailArchive::MailArchive(DataModule& data, Interaction& ui, QString viewer)
    : m_data(data), m_ui(ui), m_viewer(std::move(viewer)) {
    // This first read also creates the employee texts, which Employees() hands out without a test.
    Refresh();
}

void MailArchive::SetRecipientFilter(const QString& link) {
    m_to = link;
    Refresh();
}

void MailArchive::SetSenderFilter(const QString& link) {
    m_from = link;
    Refresh();
}

void MailArchive::SetSubjectFilter(const QString& text) {
    m_subject = text;
    Refresh();
}

void MailArchive::Refresh() {
    // The link must be taken before the rows are replaced; afterwards the old index may point at
    // another copy.
    const QString selected = m_current >= 0 && m_current < static_cast<int>(m_rows.size())
                                 ? m_rows[static_cast<std::size_t>(m_current)].link
                                 : QString();
    m_employees = std::make_unique<EmployeeTexts>(m_data);
    m_rows = ReadMailRows(m_data.Sent(), *m_employees, m_viewer, RecipientText::Display, [this](const Record& r) {
        // A copy must pass every filter that is set.
        if (!Link::IsEmpty(m_to) && !SameLink(r.Text(Sent::To), m_to)) return false;
        if (!Link::IsEmpty(m_from) && !SameLink(r.Text(Sent::From), m_from)) return false;
        return m_subject.isEmpty() || r.Text(Sent::Subject).contains(m_subject, Qt::CaseInsensitive);
    });
    m_current = selected.isEmpty() ? -1 : FindRow(selected);
}

int MailArchive::FindRow(const QString& link) const { return FindMailRow(m_rows, link); }

// A row out of range is ignored and the selection stays.
void MailArchive::Select(int row) {
    if (row >= 0 && row < static_cast<int>(m_rows.size())) m_current = row;
}

bool MailArchive::MoveTo(int row) {
    // With nothing selected, at -1, Next asks for row 0 and succeeds, while Prior asks for -2 and
    // is refused; Last on an empty list asks for -1.
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || row == m_current) return false;
    m_current = row;
    return true;
}

QString MailArchive::CurrentText() const {
    if (m_current < 0 || m_current >= static_cast<int>(m_rows.size())) return {};
    return m_rows[static_cast<std::size_t>(m_current)].text;
}

bool MailArchive::Delete(bool deleteRight) {
    if (m_current < 0 || m_current >= static_cast<int>(m_rows.size()) || !deleteRight) return false;
    if (!m_ui.Question(QString::fromLatin1(kDeleteQuestion), false)) return false;
    Tdb& sent = m_data.Sent();
    // The copy is looked up afresh because the list may be older than the table; one already gone
    // simply drops out at the Refresh.
    if (std::optional<Record> stored = sent.First(Query().Equals(Sent::Link, m_rows[static_cast<std::size_t>(m_current)].link))) {
        sent.SetCurrent(*stored);
        sent.DeleteLogged();
    }
    Refresh();
    return true;
}

// Stops at the first match in a row and selects that row; without a match the selection stays.
std::optional<MailArchive::Match> MailArchive::FindFrom(int first, const QString& text) {
    for (int i = std::max(first, 0); i < static_cast<int>(m_rows.size()); ++i) {
        const qsizetype at = m_rows[static_cast<std::size_t>(i)].text.indexOf(text, 0, Qt::CaseInsensitive);
        if (at < 0) continue;
        m_current = i;
        return Match{i, static_cast<int>(at), static_cast<int>(text.size())};
    }
    return std::nullopt;
}

std::optional<MailArchive::Match> MailArchive::FindFirst(const QString& text) {
    std::optional<Match> match = FindFrom(0, text);
    if (!match) m_ui.ShowInformation(text + QString::fromLatin1(kNotFound));
    return match;
}

std::optional<MailArchive::Match> MailArchive::FindNext(const QString& text) {
    // Starting one row further means a second match within the current message is not visited.
    // With nothing selected the search begins at row 0.
    std::optional<Match> match = FindFrom(m_current + 1, text);
    if (!match) m_ui.ShowInformation(QString::fromLatin1(kNoMoreMatches));
    return match;
}

}  // namespace horvik
