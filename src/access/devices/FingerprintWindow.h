#pragma once

#include "access/devices/FingerprintReader.h"
#include "access/devices/RepeatingTimer.h"
#include "core/Interaction.h"
#include "store/Record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace horvik {

class DataModule;
class MemTable;

enum class FingerMode { Verify, Enroll, Test };

inline constexpr const char* kFingerprintNotEnabled = "Fingerprint scanner not enabled.";
inline constexpr const char* kNoFingerMatch = "No match!  Scan again or re-enroll your fingerprint.";
inline constexpr const char* kSelectEmployeeToEnroll = "Select an employee to enroll first.";
inline constexpr const char* kPoorPress = "Could not create featureset, poor press.";
inline constexpr const char* kTooManyPresses = "More than 10 attempts.  Starting over.";
inline constexpr const char* kRegistrationFailed = "Registration failed. Starting over.";
inline constexpr const char* kTroubleSaving = "Trouble saving data. Starting over.";
inline constexpr const char* kEnrolledFor = "Enrolled fingerprint for ";
inline constexpr const char* kEnterYourEmployeeId = "You must enter your employee ID.";
inline constexpr const char* kMustScanFinger = "You must scan your fingerprint to access this function.";
inline constexpr int kMaxPresses = 10;
// How often the window looks whether the in-memory copy of Per changed under a running identification.
inline constexpr int kCandidateCheckMs = 1000;

// What the fingerprint window works on.
struct FingerprintPorts {
    DataModule& data;
    // The in-memory copy of Per: the candidates and the employee box.
    const MemTable& employees;
    Interaction& ui;
    // The Current location's record (the invalid-fingerprint sound).
    const Record& location;
    // Plays a sound file named in the location record.
    std::function<void(const QString& file)> playSound{};
    // 1 keeps the prints in FPT, 2 in FptDP.
    int family = 1;
    // The workstation's "Allow password with scanner".
    bool allowPwd = false;
    // The reader; null when it did not initialise (the window still takes passwords).
    FingerprintReader* reader = nullptr;
    // The identity dialog's password check for an employee: the refusals, empty when accepted.
    std::function<QStringList(const QString& employee, const QString& password)> checkPassword{};
    // Drives the look for changed candidates: a print enrolled at another workstation reaches the copy
    // of Per with its refresh, and the running identification takes it up without waiting for a
    // finger. None: the candidates change only with this window's own events.
    RepeatingTimer* candidateTimer = nullptr;
};

// The fingerprint window ("Fingerprint Verification") as a model on the reader port: the mode, the
// candidates' filter, the employee and password boxes, the message line and log, the enrolment's press
// counter and the identified link. The reader's reports only queue a pending finger; ProcessFingerImage
// does the work (from the clock tick, or from the window's own loop while it is on screen).
class TfpFrm final : public DialogModel, public FingerListener {
public:
    using Filter = std::function<bool(const Record& employee)>;

    explicit TfpFrm(FingerprintPorts ports);
    ~TfpFrm() override;
    TfpFrm(const TfpFrm&) = delete;
    TfpFrm& operator=(const TfpFrm&) = delete;

    [[nodiscard]] QString DialogName() const override { return Caption(); }
    [[nodiscard]] QString Caption() const;
    [[nodiscard]] FingerMode Mode() const { return m_mode; }
    // Every mode change sets the press counter to 1; Enroll empties the employee box and starts over.
    void SetMode(FingerMode mode);

    // The candidates: employees the filter lets through. Unset: the active employees.
    void SetFilter(Filter filter);
    // Showing clears the log, the boxes and the picture and counts the readers; closing sets Verify and
    // the filter back to the active employees.
    void Show();
    void Close();
    [[nodiscard]] bool IsOnScreen() const { return m_onScreen; }
    // Whether the window ended with OK (an identification or the OK button) since it was shown.
    [[nodiscard]] bool EndedWithOk() const { return m_endedOk; }

    [[nodiscard]] bool ShowsPasswordBox() const { return m_passwordBox; }
    void SetPasswordBox(bool shown) { m_passwordBox = shown; }
    [[nodiscard]] bool IsEmployeeBoxEnabled() const;
    void SelectEmployee(const QString& link) { m_employee = link; }
    // The employee of that ID (case ignored) in the box; false when there is none.
    bool SelectEmployeeById(const QString& id);
    [[nodiscard]] const QString& SelectedEmployee() const { return m_employee; }
    // The employee box's list: link and info text of every employee of the copy, by Link.
    [[nodiscard]] std::vector<std::pair<QString, QString>> EmployeeChoices() const;
    void SetPassword(const QString& typed) { m_password = typed; }
    [[nodiscard]] const QString& Password() const { return m_password; }
    [[nodiscard]] const QString& MessageLine() const { return m_message; }
    [[nodiscard]] const QStringList& LogLines() const { return m_log; }
    [[nodiscard]] int PressCounter() const { return m_presses; }
    [[nodiscard]] int Readers() const { return m_readers; }

    // The window's OK: the refusal shown, or the employee identified and the window closed.
    bool TryAccept();

    [[nodiscard]] bool HasPendingFinger() const { return !m_events.empty(); }
    void ProcessFingerImage();
    // The link the last finger identified in Verify mode; the pending link becomes empty.
    QString TakeIdentifiedLink();
    [[nodiscard]] const QString& IdentifiedLink() const { return m_identified; }
    // The administrator's print, once he enrolled on this reader.
    [[nodiscard]] const QByteArray& AdministratorTemplate() const { return m_adminTemplate; }
    // Whether the employee holds a print this reader loads.
    [[nodiscard]] bool HasEnrolled(const Record& employee) const;
    // Starts the reader's identification again when the candidates changed (an enrolment, a new filter,
    // another workstation's change of Per). Never while the reader enrols.
    void SyncCandidates();

    // FingerListener: each report waits for ProcessFingerImage.
    void ReadersChanged(int count, bool plugged) override;
    void EnrollStage(int completed) override;
    void PoorPress(const QString& reason) override;
    void Enrolled(const QByteArray& print) override;
    void EnrollFailed(const QString& reason) override;
    void Identified(std::optional<std::size_t> candidate) override;
    void IdentifyFailed(const QString& reason) override;

private:
    struct Event {
        enum class Kind { Stage, Poor, Enrolled, EnrollFailed, Identified, IdentifyFailed } kind;
        QByteArray print;
        QString text;
        std::optional<QString> employee;  // who an identification found
    };

    [[nodiscard]] int TemplateField() const;
    [[nodiscard]] std::vector<const Record*> CandidateRecords() const;
    void StartReader();
    void RestartEnrolment(const QString& why);
    void ProcessEnrolment(const Event& e);
    void ProcessIdentification(const Event& e);
    void SaveTemplate(const Record& employee, const QByteArray& print);
    void Log(const QString& line) { m_log << line; }
    void NoMatch(const QString& text);

    FingerprintPorts m_ports;
    FingerMode m_mode = FingerMode::Verify;
    Filter m_filter;
    bool m_onScreen = false;
    bool m_endedOk = false;
    bool m_passwordBox = true;
    QString m_employee;
    QString m_password;
    QString m_message;
    QStringList m_log;
    int m_presses = 1;
    int m_readers = 0;
    QString m_identified;
    QString m_pendingLink;
    QByteArray m_adminTemplate;
    std::deque<Event> m_events;
    // The identification the reader runs: the candidates' links and prints, in order.
    std::vector<QString> m_candidateLinks;
    std::vector<QByteArray> m_candidatePrints;
    bool m_identifying = false;
    // The copy's change count the candidates were last taken at, and whether the filter changed since.
    std::uint64_t m_candidatesAt = 0;
    bool m_candidatesStale = true;
};

}  // namespace horvik
