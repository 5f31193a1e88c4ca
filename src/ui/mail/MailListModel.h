#pragma once

#include "mail/MailList.h"

#include <QAbstractTableModel>

#include <vector>

namespace horvik::ui {

// The rows of the mail list or the archive for a table view: Medium priority bold, High bold and red.
class MailListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    // received: the list has the Received column (the mail screen; the archive has none).
    MailListModel(bool received, QObject* parent);

    void SetRows(const std::vector<MailRow>& rows);
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    enum class Column { Received, Priority, Date, From, To, Subject, Private };
    [[nodiscard]] Column ColumnAt(int section) const;

    bool m_received;
    std::vector<MailRow> m_rows;
};

}  // namespace horvik::ui
