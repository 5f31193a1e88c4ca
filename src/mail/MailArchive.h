#pragma once

#include "mail/MailList.h"
#include "mail/MailOwner.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace horvik {

class DataModule;
class Interaction;

inline constexpr const char* kArchiveCaption = "EMail Archive";
inline constexpr const char* kArchiveScreenClass = "TSentScr";
inline constexpr const char* kNotFound = " not found.";
inline constexpr const char* kNoMoreMatches = "No more matches";
inline constexpr int kArchiveRefreshSeconds = 30;

// The archive screen: the copies in Sent that the viewer may see, narrowed by recipient, sender and a
// text in the subject, and searched by the message text.
class MailArchive {
public:
    MailArchive(DataModule& data, Interaction& ui, QString viewer);

    // Each filter reads the list again; empty filters pass everything.
    void SetRecipientFilter(const QString& link);
    void SetSenderFilter(const QString& link);
    // The typed text anywhere in the subject, ignoring case.
    void SetSubjectFilter(const QString& text);
    void Refresh();

    [[nodiscard]] const std::vector<MailRow>& Rows() const { return m_rows; }
    [[nodiscard]] int FindRow(const QString& link) const;
    [[nodiscard]] int Current() const { return m_current; }
    void Select(int row);
    // The navigation: false when the selection stays where it was (no rows, or already at that end).
    bool First() { return MoveTo(0); }
    bool Prior() { return MoveTo(m_current - 1); }
    bool Next() { return MoveTo(m_current + 1); }
    bool Last() { return MoveTo(static_cast<int>(m_rows.size()) - 1); }
    [[nodiscard]] QString CurrentText() const;
    [[nodiscard]] const EmployeeTexts& Employees() const { return *m_employees; }

    // Deletes the selected copy after "Delete this record ?", with the delete right on Sent; true when
    // it was deleted.
    bool Delete(bool deleteRight);

    // Where a search matched: the row, now selected, and the match within its text.
    struct Match {
        int row = -1;
        int position = 0;
        int length = 0;
    };
    // From the first row; shows the text + " not found." when no message holds it.
    std::optional<Match> FindFirst(const QString& text);
    // From the row after the current one; shows "No more matches" at the end.
    std::optional<Match> FindNext(const QString& text);

private:
    bool MoveTo(int row);
    std::optional<Match> FindFrom(int first, const QString& text);

    DataModule& m_data;
    Interaction& m_ui;
    QString m_viewer;
    QString m_to;
    QString m_from;
    QString m_subject;
    std::unique_ptr<EmployeeTexts> m_employees;
    std::vector<MailRow> m_rows;
    int m_current = -1;
};

}  // namespace horvik
