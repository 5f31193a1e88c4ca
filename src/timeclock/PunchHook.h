#pragma once

#include <QString>

namespace horvik {

class EventScripts;
enum class PunchAction : int;

// The action names of the event scripts: "clockin", "clockout", "switch", "pause", "resume", "login",
// and "logout" for 6 and above.
[[nodiscard]] QString PunchActionName(int action);

// A link as the event scripts receive it: a text already holding "-" as it is; otherwise the location
// digits (1-4) and the counter digits (5-12) read as hexadecimal and written in decimal joined by "-",
// an unreadable part counting 0 (so an empty link is "0-0").
[[nodiscard]] QString PunchLinkText(const QString& link);

// Starts the action's event script of the program folder, when there is one, without waiting: the
// employee, job and phase links in their display form. Returns whether a script was started.
bool RunPunchHook(const EventScripts& scripts, PunchAction action, const QString& employee, const QString& job,
                  const QString& phase);

}  // namespace horvik
