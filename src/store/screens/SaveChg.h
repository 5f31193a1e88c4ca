#pragma once

#include "core/Interaction.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace horvik {

enum class SaveChgAnswer { Yes, No, All, Cancel };

// The cancel-changes dialog: the changes of a record as rows of field, old and new value. With the save
// flag it asks to save (and offers All and Cancel besides Yes and No), without it to cancel.
class SaveChg final : public DialogModel {
public:
    struct Row {
        QString field;
        QString oldValue;
        QString newValue;
    };

    // changeText: the framework's change text, three lines per field.
    SaveChg(const QString& changeText, bool saveFlag, const QString& heading = QString());

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("Cancel Changes"); }
    [[nodiscard]] const QString& Heading() const { return m_heading; }
    [[nodiscard]] bool SaveFlag() const { return m_save; }
    [[nodiscard]] const std::vector<Row>& Rows() const { return m_rows; }
    [[nodiscard]] static QStringList Columns();
    // Button captions in their order: Yes, No, and with the save flag All and Cancel.
    [[nodiscard]] QStringList Buttons() const;

    void Answer(SaveChgAnswer answer) { m_answer = answer; }
    [[nodiscard]] SaveChgAnswer Result() const { return m_answer; }

private:
    bool m_save;
    QString m_heading;
    std::vector<Row> m_rows;
    SaveChgAnswer m_answer;
};

// Shows the dialog and returns its answer; a door that cannot show it answers No, or Cancel with the
// save flag.
[[nodiscard]] SaveChgAnswer ShowSaveChg(Interaction& interaction, SaveChg& dialog);

}  // namespace horvik
