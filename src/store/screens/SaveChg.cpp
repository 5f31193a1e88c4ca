/*
 * Holds the rows, heading and answer of the dialog that lists a record's changes. ShowSaveChg runs
 * it and hands back the answer.
 */
#include "store/screens/SaveChg.h"

#include "store/screens/LogDisplay.h"

namespace horvik {

// The answer starts as the one that neither saves nor discards, and stands until Answer replaces
// it.
SaveChg::SaveChg(const QString& changeText, bool saveFlag, const QString& heading)
    : m_save(saveFlag), m_answer(saveFlag ? SaveChgAnswer::Cancel : SaveChgAnswer::No) {
    if (!heading.isEmpty()) {
        m_heading = heading;
    } else if (saveFlag) {
        m_heading = QStringLiteral("Save changes to this record ? Changes are listed below.");
    } else {
        m_heading = QStringLiteral("Cancel changes to this record ?  Changes are listed below.");
    }
    const QStringList lines = LogDataLines(changeText);
    // Unlike a logged change this text has no subject line, so the triples start at 0; an
    // incomplete last one is ignored.
    for (qsizetype i = 0; i + 2 < lines.size(); i += 3)
        m_rows.push_back({lines.at(i), lines.at(i + 1), lines.at(i + 2)});
}

QStringList SaveChg::Columns() {
    return {QStringLiteral("Field Changed"), QStringLiteral("Old Value"), QStringLiteral("New Value")};
}

QStringList SaveChg::Buttons() const {
    QStringList b{QStringLiteral("Yes"), QStringLiteral("No")};
    if (m_save) b << QStringLiteral("All") << QStringLiteral("Cancel");
    return b;
}

SaveChgAnswer ShowSaveChg(Interaction& interaction, SaveChg& dialog) {
    // Worked out from the flag, not read from the dialog, so an earlier answer cannot leak through
    // when RunDialog returns false.
    const SaveChgAnswer unanswered = dialog.SaveFlag() ? SaveChgAnswer::Cancel : SaveChgAnswer::No;
    if (!interaction.RunDialog(dialog)) return unanswered;
    return dialog.Result();
}

}  // namespace horvik
