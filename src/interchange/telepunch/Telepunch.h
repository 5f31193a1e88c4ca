#pragma once

#include <QString>
#include <QStringList>

namespace horvik {

class DataModule;
class Interaction;
class PunchContext;
class Record;

// The exchange with the US Telepunch telephone time clock through one folder: the employee, job and
// phase files written for it, and the punch file it leaves, read as the time clock's own punches.
namespace telepunch {

inline constexpr const char* kEmployeeFile = "HorvikEmps.csv";
inline constexpr const char* kJobFile = "Jobs.csv";
inline constexpr const char* kPhaseFile = "Phases.csv";
inline constexpr const char* kPunchFile = "badgetrans.csv";
inline constexpr int kMessageSeconds = 30;

// The location's TelePath with the platform's separator at its end.
[[nodiscard]] QString ExchangeFolder(const Record& location);

// A line of the punch file split into its fields: the text between commas, a double quote at its end
// and then one at its start removed, blanks and control characters trimmed.
[[nodiscard]] QStringList SplitPunchLine(const QString& line);
// A field as a number; empty or not a whole number gives 0.
[[nodiscard]] int FieldNumber(const QString& field);

// The employee file's first two fields: the last name after the last blank (at most 100 characters)
// and the first name before it.
struct NameParts {
    QString last;
    QString first;
};
[[nodiscard]] NameParts SplitName(const QString& name);

// Writes the three files into the folder (made with its parents when missing), replacing older ones,
// then "Export complete.". Throws HorvikError when a file cannot be written.
void TeleOutClick(DataModule& data, Interaction& interaction, const QString& folder);

// Reads the punch file of the folder line by line into clock-ins, clock-outs and job changes. A
// missing file shows its path with " not found.". Done: the file is deleted and the caller reloads the
// clocked-in list.
enum class ImportResult { NotFound, Nothing, Done };
ImportResult TeleInClick(PunchContext& context, const QString& folder);

}  // namespace telepunch

}  // namespace horvik
