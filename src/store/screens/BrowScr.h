#pragma once

#include "store/screens/BaseScr.h"

#include <functional>

namespace horvik {

// Which buttons a record screen offers in its present state.
struct ScreenButtons {
    bool navigation = false;  // First, Previous, Next, Last
    bool refresh = false;
    bool add = false;
    bool del = false;
    bool changeLog = false;
    bool save = false;
    QString cancelCaption;  // "Cancel" while editing, "Close" while browsing
};

inline constexpr const char* kDeleteQuestion = "Delete this record ?";
inline constexpr const char* kNoRecordToEdit = "No record to edit.";
inline constexpr const char* kReturnToBrowse = "Please return to record browse screen to refresh data.";

// The browse-and-edit screen: a list of the table's records beside the edit page, and every command of
// the screen with its right. Commands catch the system's refusals and show them; they return whether
// they did what they were asked.
class TBrowScr : public TBaseScr {
public:
    TBrowScr(Tdb& table, ScreenContext context, QString caption);

    // Opens browsing with the list loaded, or editing one record (single-record use: the screen closes
    // after save or cancel).
    void OpenBrowsing();
    bool OpenSingle(const QString& key);
    [[nodiscard]] bool IsClosed() const { return m_closed; }
    [[nodiscard]] bool IsSingleRecord() const { return m_single; }

    // The list.
    [[nodiscard]] const std::vector<Record>& Rows() const { return m_rows; }
    [[nodiscard]] int CurrentRow() const { return m_row; }
    void SelectRow(int row);
    // The key of the record shown (editing) or selected (browsing); empty for none.
    [[nodiscard]] QString CurrentKey() const;

    // The commands.
    bool First() { return MoveTo(0); }
    bool Previous() { return MoveTo(m_row - 1); }
    bool Next() { return MoveTo(m_row + 1); }
    bool Last() { return MoveTo(static_cast<int>(m_rows.size()) - 1); }
    bool Add();
    bool Delete() { return DeleteKey(CurrentKey()); }
    // Delete and Edit of the record of a key, which need not be in the list.
    bool DeleteKey(const QString& key);
    bool EditOrPost();
    bool Edit();
    bool EditKey(const QString& key);
    bool PostEdit();
    bool CancelOrClose();
    bool ChangeLog();
    bool Print();
    bool RefreshData();

    [[nodiscard]] ScreenButtons Buttons() const;

    // The doors above: the log viewer for a record, printing the edit page, and the report named after the
    // table. Unset: the command does nothing further.
    std::function<void(const QString& table, const QString& key)> showRecordLog;
    std::function<void()> printScreen;
    std::function<void(const QString& reportId)> runReport;
    // Told when the screen closes.
    std::function<void()> closed;

protected:
    // The records the list shows, in its order.
    [[nodiscard]] virtual std::vector<Record> LoadRows();
    // The list's length and the key of a row. A screen whose list is its own (not the records LoadRows
    // returns) overrides both, and LoadRows brings that list up to date.
    [[nodiscard]] virtual int RowCount() const { return static_cast<int>(m_rows.size()); }
    [[nodiscard]] virtual QString RowKey(int row) const { return KeyText(m_rows[static_cast<std::size_t>(row)]); }
    // The screen's checks before a delete or an edit of a stored record: the refusal's text, or none.
    [[nodiscard]] virtual std::optional<QString> CheckBeforeDelete(const Record& record) {
        (void)record;
        return std::nullopt;
    }
    [[nodiscard]] virtual std::optional<QString> CheckBeforeEdit(const Record& record) {
        (void)record;
        return std::nullopt;
    }
    // After the logged delete of a record.
    virtual void AfterDelete(const Record& deleted) { (void)deleted; }
    void ReloadRows();
    // Runs a command, showing the refusal it throws; false then.
    bool Run(const std::function<bool()>& command);

private:
    [[nodiscard]] Record StoredOrThrow(const QString& key) const;
    bool MoveTo(int row);
    bool Check(const QString& prefix);
    void LeaveEditPage();
    void Close();

    std::vector<Record> m_rows;
    int m_row = -1;
    bool m_single = false;
    bool m_closed = false;
};

}  // namespace horvik
