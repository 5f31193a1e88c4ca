#pragma once

#include "core/DateTime.h"
#include "store/Record.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace horvik {

class DataModule;
class EmployeeTexts;
class Tdb;

// One row of the mail list or the archive. Mail and Sent share their field list, so one row serves both.
struct MailRow {
    QString link;
    bool received = false;
    int priority = 0;  // 0 Low, 1 Medium, 2 High
    DateTime date;     // the sending time
    QString from;      // "Anonymous", or the sender's display text
    QString to;        // the recipient's name (mail list) or display text (archive)
    QString subject;
    bool isPrivate = false;
    QString toLink;
    bool anonymous = false;
    QString fromLink;
    QString text;
};

inline constexpr const char* kPriorityNames[] = {"Low", "Medium", "High"};
[[nodiscard]] QString PriorityName(int priority);

// How a row's priority is drawn: Medium bold, High bold and red.
struct PriorityLook {
    bool bold = false;
    bool red = false;
};
[[nodiscard]] PriorityLook LookOfPriority(int priority);

// A private message shows only to its sender and its recipient. Works on Mail and Sent records alike.
[[nodiscard]] bool VisibleTo(const Record& message, const QString& viewer);

enum class RecipientText { Name, Display };

// The messages of Mail or Sent that the viewer may see and that pass the filter, ordered by sending time
// and link. Reads the table without positioning it.
[[nodiscard]] std::vector<MailRow> ReadMailRows(Tdb& table, const EmployeeTexts& employees, const QString& viewer,
                                                RecipientText recipient,
                                                const std::function<bool(const Record&)>& filter = {});

// The row of the message with that link; -1 when it is not listed.
[[nodiscard]] int FindMailRow(const std::vector<MailRow>& rows, const QString& link);

// The owner's first reading of a message: in one transaction, and only while the stored message is still
// unread, Read and ReadDate are set and a copy with a new link (and the message's own sending time) is
// filed in Sent, both without change-log entries. Returns whether this call made it read.
bool MarkMailRead(DataModule& data, const QString& mailLink);

}  // namespace horvik
