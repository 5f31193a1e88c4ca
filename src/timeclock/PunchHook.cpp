/*
 * Turns a punch into a call of the event script for its action: RunPunchHook picks the script name
 * from the action's number and puts the three links into display form before handing them to
 * EventScripts.
 */
#include "timeclock/PunchHook.h"

#include "access/ProcessLauncher.h"
#include "timeclock/Punch.h"

namespace horvik {

QString PunchActionName(int action) {
    switch (action) {
        case 0:
            return QStringLiteral("clockin");
        case 1:
            return QStringLiteral("clockout");
        case 2:
            return QStringLiteral("switch");
        case 3:
            return QStringLiteral("pause");
        case 4:
            return QStringLiteral("resume");
        case 5:
            return QStringLiteral("login");
        default:
            break;
    }
    // Numbers outside 0 to 5, negative ones included, end here.
    return QStringLiteral("logout");
}

namespace {

qulonglong HexPart(const QString& text) {
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 16);
    return ok ? value : 0;
}

}  // namespace

QString PunchLinkText(const QString& link) {
    if (link.contains(QLatin1Char('-'))) return link;
    // The link "00010000002A" splits into "0001" and "0000002A" and becomes "1-42". For a short
    // link mid gives an empty text, which HexPart turns into 0.
    return QString::number(HexPart(link.mid(0, 4))) + QLatin1Char('-') + QString::number(HexPart(link.mid(4, 8)));
}

bool RunPunchHook(const EventScripts& scripts, PunchAction action, const QString& employee, const QString& job,
                  const QString& phase) {
    // The texts already hold "-", so the scripts pass them on as they are.
    return scripts.Run(PunchActionName(static_cast<int>(action)),
                       {PunchLinkText(employee), PunchLinkText(job), PunchLinkText(phase)});
}

}  // namespace horvik
