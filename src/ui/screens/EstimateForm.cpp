/*
 * Builds an edit dialog from a model's bound controls and, on OK, passes the changed values back
 * for the model to post. The editors are kept by control name, which links the constructor's
 * widgets to the later read in Post.
 */
#include "ui/screens/EstimateForm.h"

#include "core/HorvikError.h"
#include "ui/screens/FieldEditors.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

namespace horvik::ui {

EstimateForm::EstimateForm(TEstScr& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("EstimateForm"));
    setWindowTitle(model.Caption());
    auto* form = new QFormLayout(this);
    const Tdb& est = model.Table();
    for (const BoundControl& c : model.Controls()) {
        QWidget* editor = MakeFieldEditor(est, c.kind, c.field, this);
        editor->setObjectName(c.name);
        ShowFieldEditorValue(est, editor, c.field, c.value, !c.IsEditable(), c.maxLength);
        editor->setEnabled(c.enabled);
        m_editors[c.name] = editor;
        form->addRow(est.Def().Field(c.field).name, editor);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    // A read-only model can be viewed and cancelled, but not posted from here.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!model.IsReadOnly());
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &EstimateForm::Post);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Gives null for a name no control has.
QWidget* EstimateForm::Editor(const QString& name) const {
    auto it = m_editors.find(name);
    return it == m_editors.end() ? nullptr : it->second;
}

// Stops at the first field whose text can't be read or is refused with a HorvikError; values set
// before it stay in the model and the dialog stays open.
void EstimateForm::Post() {
    const Tdb& est = m_model.Table();
    for (const BoundControl& c : m_model.Controls()) {
        if (!c.IsEditable()) continue;
        try {
            const Value typed = FieldEditorValue(est, m_editors.at(c.name), c.field);
            // Only differing values are set, so untouched fields are not written again.
            if (!(typed == c.value)) (void)m_model.SetControlValue(c.name, typed);
        } catch (const HorvikError& e) {
            m_model.TheInteraction().ShowError(e.Text());
            return;
        }
    }
    if (m_model.Post()) accept();
}

}  // namespace horvik::ui
