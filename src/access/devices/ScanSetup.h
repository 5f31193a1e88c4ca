#pragma once

#include "access/devices/BadgeScanner.h"
#include "core/Interaction.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace horvik {

class MemTable;
class Record;
class Tdb;

inline constexpr const char* kNoScannerEntry = "Don't use barcode scanner";
inline constexpr const char* kGotScanCode = "Got Scan Code: ";
inline constexpr const char* kNoActiveForCode = "No active employee record found for this code.";
inline constexpr const char* kScannerNotSetUp =
    "Card Scanner not setup.  Setup scanner in Workstation Settings (Ctrl+W).";
inline constexpr const char* kScanCardNow = "Please scan card now or click Cancel";
inline constexpr int kScanCodeInfoSeconds = 30;
inline constexpr int kHighestComPort = 50;

// Where the scanner dialogs look up employees: the in-memory copy of Per and its table's info text.
struct ScanLookup {
    const MemTable& employees;
    const Tdb& table;
};

// The scanner set-up dialog ("Setup Horvik Barcode Scanner"): the ports of the machine, the scanner moved
// to the one chosen, every code read shown (not punched) while the dialog is open, and the reset
// sequence. OK gives the port chosen, 0 for none.
class TScanForm final : public DialogModel {
public:
    // portExists tells whether COMn is on this machine.
    TScanForm(BadgeScanner& scanner, ScanLookup lookup, Interaction& ui, int port,
              std::function<bool(int port)> portExists);

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("Setup Horvik Barcode Scanner"); }
    // "Don't use barcode scanner", then "COMn" for each port of the machine; the port numbers beside.
    [[nodiscard]] const QStringList& Entries() const { return m_entries; }
    [[nodiscard]] const std::vector<int>& EntryPorts() const { return m_ports; }
    [[nodiscard]] int SelectedPort() const { return m_selected; }
    // Closes the scanner and opens the port chosen (0: none); false when that port does not open.
    bool Choose(int port);
    // "\r\r", a tick of about 55 ms, then "/E/D/FA\r", "AW\r" and "AZ\r" with two ticks after each.
    void ResetScanner();

private:
    void Show(const QByteArray& frame);

    BadgeScanner& m_scanner;
    ScanLookup m_lookup;
    Interaction& m_ui;
    QStringList m_entries;
    std::vector<int> m_ports;
    int m_selected = 0;
    ScannerListening m_listening;
};

// The employee screen's "Scan": the scanner's next code becomes the screen's badge code, unless another
// active employee holds it already. Made only while the scanner is open (Begin says so otherwise).
class BadgeCapture final : public DialogModel {
public:
    // False, with "Card Scanner not setup. ..." shown, when the scanner is not open.
    [[nodiscard]] static bool CanBegin(const BadgeScanner& scanner, Interaction& ui);
    // employee: the link of the record on the screen.
    BadgeCapture(BadgeScanner& scanner, ScanLookup lookup, Interaction& ui, QString employee);

    [[nodiscard]] QString DialogName() const override { return QString::fromLatin1(kScanCardNow); }
    // The code taken; none while the question waits.
    [[nodiscard]] const std::optional<QString>& Code() const { return m_code; }
    // Told once, when the code is taken: the question closes.
    std::function<void()> taken;

private:
    void Take(const QByteArray& frame);

    ScanLookup m_lookup;
    Interaction& m_ui;
    QString m_employee;
    std::optional<QString> m_code;
    ScannerListening m_listening;
};

}  // namespace horvik
