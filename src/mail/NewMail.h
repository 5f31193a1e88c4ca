#pragma once

#include <QString>

#include <functional>

namespace horvik {

class DataModule;
class Interaction;

// The unread messages addressed to the employee.
[[nodiscard]] int CountNewMail(DataModule& data, const QString& employee);
// "You have N new Email messages.  Read now ?"
[[nodiscard]] QString NewMailQuestion(int count);

// The new-mail notice while the time clock runs (the caller keeps to once a minute): asked only while
// the location shows mail and somebody is logged in; a No keeps it quiet until the next log-in.
class NewMailNotice {
public:
    // open: opens the employee's mail after a Yes.
    NewMailNotice(DataModule& data, Interaction& ui, std::function<void(const QString& employee)> open);

    void LoggedIn() { m_declined = false; }
    // Returns whether the question was asked.
    bool Tick(bool showMail, const QString& loggedIn);
    [[nodiscard]] bool Declined() const { return m_declined; }

private:
    DataModule& m_data;
    Interaction& m_ui;
    std::function<void(const QString&)> m_open;
    bool m_declined = false;
};

}  // namespace horvik
