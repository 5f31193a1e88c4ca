/*
 * Runs the editing of one record through controls that are bound to table fields by their names.
 * StartEdit binds them on its first call, loads or creates the image and fills the controls from
 * it. A typed value goes to the image and to the other controls of its field at once, or stays in
 * its own control when the field is not read back. Post gathers the controls into a copy of the
 * image, checks and writes that copy, and adopts it only on success. CancelEdit gathers them the
 * same way to see whether changes would be lost.
 */
#include "store/screens/BaseScr.h"

#include "core/HorvikError.h"
#include "core/Link.h"
#include "store/ChangeText.h"
#include "store/Database.h"
#include "store/screens/SaveChg.h"

namespace horvik {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// The identifier a control name binds to: after the first "_" when one stands before the end, else
// the name without its first character.
QString IdentifierOf(const QString& name) {
    // "dDept" gives "Dept" and "dlg_Emp" gives "Emp". Only the first underscore is looked at, so
    // "dA_B" gives "B"; in "dA_" it stands at the end and the result is "A_".
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    if (underscore >= 0 && underscore < name.size() - 1) return name.mid(underscore + 1);
    return name.mid(1);
}

ControlKind KindFor(const FieldDef& f) {
    switch (f.kind) {
        case FieldKind::Memo:
            return ControlKind::Memo;
        case FieldKind::Boolean:
            return ControlKind::Check;
        case FieldKind::Enum:
            return ControlKind::List;
        case FieldKind::Word:
        case FieldKind::Integer:
        case FieldKind::Float:
        case FieldKind::Money:
            return ControlKind::Number;
        case FieldKind::Date:
            return ControlKind::Date;
        case FieldKind::Time:
            return ControlKind::Time;
        case FieldKind::DateTime:
            return ControlKind::DateTime;
        default:
            return ControlKind::Text;
    }
}

bool IsEmptyValue(const FieldDef& f, const Value& v) {
    // Links have their own notion of empty; for other kinds text made of blanks alone counts as
    // empty too.
    return f.kind == FieldKind::Link ? Link::IsEmpty(v.ToString()) : v.ToString().trimmed().isEmpty();
}

}  // namespace

TBaseScr::TBaseScr(Tdb& table, ScreenContext context, QString caption)
    : m_table(table), m_context(std::move(context)), m_caption(std::move(caption)), m_image(table.NewImage()) {}

std::vector<ControlSpec> TBaseScr::ControlsOfAllFields(const Tdb& table) {
    // Turns the table's map from identifier to position round, so that the loop below can go in
    // field order. A position without an identifier stays empty and gets no control.
    std::vector<QString> identifiers(static_cast<std::size_t>(table.Def().FieldCount()));
    for (const auto& [identifier, position] : table.Identifiers())
        identifiers[static_cast<std::size_t>(position)] = identifier;
    std::vector<ControlSpec> specs;
    for (int i = 0; i < table.Def().FieldCount(); ++i) {
        // The audit block is eight consecutive fields, the ones MakeUpdateInfo reads as a to a +
        // 7. They get no controls of their own; the single "dUpdated" label stands for them.
        const bool audit = table.AuditStart() >= 0 && i >= table.AuditStart() && i < table.AuditStart() + 8;
        const QString& identifier = identifiers[static_cast<std::size_t>(i)];
        if (audit || identifier.isEmpty() || table.Def().Field(i).kind == FieldKind::Blob) continue;
        specs.push_back({QStringLiteral("d") + identifier, KindFor(table.Def().Field(i))});
    }
    if (table.AuditStart() >= 0) specs.push_back({QStringLiteral("dUpdated"), ControlKind::Label});
    return specs;
}

void TBaseScr::Bind() {
    if (m_bound) return;
    m_bound = true;
    if (m_specs.empty()) m_specs = ControlsOfAllFields(m_table);
    for (const ControlSpec& spec : m_specs) {
        // Names that do not start with "d" or "D" are passed over without a message, since they
        // are not meant to name a field.
        if (!spec.name.startsWith(QLatin1Char('d'), Qt::CaseInsensitive)) continue;
        const QString identifier = IdentifierOf(spec.name);
        if (identifier.compare(QStringLiteral("Updated"), Qt::CaseInsensitive) == 0) {
            m_hasUpdateBox = true;
            continue;
        }
        const int field = m_table.FieldByIdentifier(identifier);
        if (field < 0) {
            // Reported once; the screen works on with its other controls.
            TheInteraction().ShowError(QString::fromLatin1(kFieldNotFound) + spec.name);
            continue;
        }
        const FieldDef& f = m_table.Def().Field(field);
        BoundControl c;
        c.name = spec.name;
        c.kind = spec.kind;
        c.page = spec.page;
        c.field = field;
        if (f.kind == FieldKind::Enum) c.items = f.enumItems;
        // Money is fixed at two decimals, a Float takes them from its definition, and other kinds
        // show none.
        c.decimals = f.kind == FieldKind::Float ? f.decimals : f.kind == FieldKind::Money ? 2 : 0;
        c.showSeconds = f.kind == FieldKind::Time || f.kind == FieldKind::DateTime;
        if (f.kind == FieldKind::Text) c.maxLength = f.size;
        m_controls.push_back(std::move(c));
    }
}

const BoundControl* TBaseScr::ControlNamed(const QString& name) const {
    for (const BoundControl& c : m_controls) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    }
    return nullptr;
}

// The const_cast is sound because this method is not const, so the controls it reaches are
// modifiable.
BoundControl* TBaseScr::MutableControl(const QString& name) { return const_cast<BoundControl*>(ControlNamed(name)); }

const BoundControl* TBaseScr::ControlOfField(int field) const {
    // Several controls may show one field; the first in binding order is returned, and TypedValue
    // therefore reports that one's value.
    for (const BoundControl& c : m_controls) {
        if (c.field == field) return &c;
    }
    return nullptr;
}

std::optional<Value> TBaseScr::TypedValue(int field) const {
    if (const BoundControl* c = ControlOfField(field)) return c->value;
    return std::nullopt;
}

bool TBaseScr::IsKeyField(int field) const { return field == m_table.KeyPosition() || field == m_table.LinkPosition(); }

Value TBaseScr::KeyValue(const QString& key) const {
    // A whole-number key has to be compared as a number, not as text. toLongLong gives 0 for text
    // it cannot convert.
    if (m_table.KeyPosition() >= 0 && m_table.Def().Field(m_table.KeyPosition()).IsWholeNumber()) {
        return Value(static_cast<std::int64_t>(key.trimmed().toLongLong()));
    }
    return Value(key);
}

QString TBaseScr::KeyText(const Record& record) const { return m_table.KeyOf(record).ToString(); }

std::optional<Record> TBaseScr::FindByKey(const QString& key) const {
    if (key.isEmpty() || m_table.KeyPosition() < 0) return std::nullopt;
    return m_table.First(Query().Equals(m_table.KeyPosition(), KeyValue(key)));
}

int TBaseScr::UniqueIdField() const {
    const IndexDef* index = m_table.Def().FindIndex(QStringLiteral("ID"));
    // Only a unique index over ID alone qualifies. With -1, as for a table without an index named
    // "ID", IsDuplicateId has nothing to check.
    if (index == nullptr || !index->IsUnique() || index->fields.size() != 1) return -1;
    return m_table.Def().FieldIndex(index->fields.front());
}

Value TBaseScr::ControlValueOf(int field, const Value& stored) const {
    // The record number shows as location-counter; it is never read back.
    if (field == m_table.LinkPosition()) return Value(Link::Display(stored.ToString()));
    return ShownValue(field, stored);
}

void TBaseScr::StartEdit(const QString& key, std::optional<Record> stored) {
    Bind();
    if (key.isEmpty()) {
        m_table.ClearImage(m_image);
        ApplyNewDefaults(m_image);
        m_new = true;
    } else {
        // A record handed in by the caller saves the lookup and is taken as it is, without
        // comparing it with the key. When nothing is found, the throw comes before the image, the
        // key or the editing state change.
        std::optional<Record> found = stored ? std::move(stored) : FindByKey(key);
        if (!found) throw HorvikError(QStringLiteral("Record with key: \"") + key + QStringLiteral("\" not found"));
        m_image = *found;
        m_new = false;
    }
    m_key = key;
    m_editing = true;
    m_lastChange.clear();
    // AfterLoad comes before the controls are filled, so whatever it changes in the image is
    // shown. m_new must be set by now too, because the control states depend on it.
    AfterLoad();
    FillControls();
    // The focus stays on the same control from one record to the next if that control exists;
    // otherwise it goes to the first one. The page follows the focus.
    if (ControlNamed(m_focus) == nullptr) m_focus = m_controls.empty() ? QString() : m_controls.front().name;
    if (const BoundControl* c = ControlNamed(m_focus)) m_page = c->page;
}

void TBaseScr::FillControls() {
    for (BoundControl& c : m_controls) c.value = ControlValueOf(c.field, m_image.Get(c.field));
    SetControlStates();
    // Dropping the text here makes UpdateInfo build it again for the new image, but only when it
    // is next asked for.
    m_updateInfo.reset();
}

const QString& TBaseScr::UpdateInfo() const {
    if (!m_updateInfo) MakeUpdateInfo();
    return *m_updateInfo;
}

void TBaseScr::SetControlStates() {
    const bool allowed = !m_readOnly && (m_new ? m_table.rights.add : m_table.rights.edit);
    for (BoundControl& c : m_controls) {
        // A key never changes once the record exists: the write is keyed by it.
        const bool ruled = c.field == m_table.LinkPosition() || (!m_new && c.field == m_table.KeyPosition()) ||
                           IsFieldReadOnly(c.field);
        // A memo stays enabled and only turns read-only when editing is not allowed, whereas other
        // controls are disabled. A ruled field is read-only in both cases.
        if (c.kind == ControlKind::Memo) {
            c.enabled = true;
            c.readOnly = !allowed || ruled;
        } else {
            c.enabled = allowed;
            c.readOnly = ruled;
        }
    }
}

void TBaseScr::MakeUpdateInfo() const {
    const int a = m_table.AuditStart();
    if (m_new || a < 0) {
        m_updateInfo = QString::fromLatin1(kNewRecordNoUpdateInfo);
        return;
    }
    const DisplayFormats& formats = m_table.Db().Formats();
    const Record& r = m_image;
    // The offsets follow the order of the audit block: location, time, user and workstation of the
    // last update from a, then the same four for the adding from a + 4.
    const QStringList lines{
        QStringLiteral("Last update on: ") + formats.DateAndTime(r.Date(a + 1)),
        QStringLiteral("Last update by user: ") + Display().UserName(r.Text(a + 2)),
        QStringLiteral("Last update at workstation: ") + r.Text(a + 3),
        QStringLiteral("Last update at location # ") + Display().LocName(r.Int(a)),
        QStringLiteral("Originally added on: ") + formats.DateAndTime(r.Date(a + 5)),
        QStringLiteral("Added by user: ") + Display().UserName(r.Text(a + 6)),
        QStringLiteral("Added at workstation: ") + r.Text(a + 7),
        QStringLiteral("Added at location # ") + Display().LocName(r.Int(a + 4)),
    };
    m_updateInfo = lines.join(kLineBreak);
}

QString TBaseScr::Caption() const {
    if (!m_editing) return m_caption;
    if (m_new) return m_caption + QStringLiteral(" (adding new)");
    return m_caption + QStringLiteral(" - ") + m_table.InfoText(m_image) +
           (m_readOnly ? QStringLiteral(" (read only)") : QStringLiteral(" (editing)"));
}

// Returns false, with nothing changed, for an unknown name, outside an edit or for a control that
// is not editable. OnFieldTyped runs last, so it already sees the new value.
bool TBaseScr::SetControlValue(const QString& name, const Value& value) {
    BoundControl* c = MutableControl(name);
    if (c == nullptr || !m_editing || !c->IsEditable()) return false;
    // Such a field is a display matter only: ReadControls skips it as well, so its typed value
    // does not reach the image from here.
    if (!ReadsBack(c->field)) {
        c->value = value;
        OnFieldTyped(c->field);
        return true;
    }
    m_image.Set(c->field, value);
    // The controls of the field, the typed one included, are refilled from the image, so they show
    // the value as the image holds it.
    for (BoundControl& other : m_controls) {
        if (other.field == c->field) other.value = ControlValueOf(other.field, m_image.Get(c->field));
    }
    OnFieldTyped(c->field);
    return true;
}

// Sets a field from code: it does not ask whether the control is editable and does not call
// OnFieldTyped, so it can be used from that handler without calling it again.
void TBaseScr::SetFieldValue(int field, const Value& value) {
    m_image.Set(field, value);
    for (BoundControl& c : m_controls) {
        if (c.field == field) c.value = ControlValueOf(field, m_image.Get(field));
    }
}

void TBaseScr::SetFocus(const QString& name) {
    if (const BoundControl* c = ControlNamed(name)) {
        m_focus = c->name;
        m_page = c->page;
    }
}

void TBaseScr::ReadControls(Record& image, MemoPairs& memos) const {
    for (const BoundControl& c : m_controls) {
        // The record number's control holds display text, which would spoil the link if it were
        // read back, and an existing record keeps its stored key.
        if (c.field == m_table.LinkPosition() || (!m_new && c.field == m_table.KeyPosition())) continue;
        if (!ReadsBack(c.field)) continue;
        image.Set(c.field, c.value);
        // Memo text goes into the image and also into the pairs, keyed by field name, which Write
        // passes on beside the image.
        if (m_table.Def().Field(c.field).kind == FieldKind::Memo) {
            memos.emplace_back(m_table.Def().Field(c.field).name, c.value.ToString());
        }
    }
}

// Checks bound controls only, in their order, and stops at the first empty one, which gets the
// focus. A required field without a control is not noticed here.
bool TBaseScr::RefuseRequired(const Record& image) {
    for (const BoundControl& c : m_controls) {
        const FieldDef& f = m_table.Def().Field(c.field);
        // The record number is given by the write.
        if (!IsRequired(c.field) || c.field == m_table.LinkPosition()) continue;
        if (!IsEmptyValue(f, image.Get(c.field))) continue;
        SetFocus(c.name);
        TheInteraction().ShowError(QLatin1Char('\'') + f.name + QStringLiteral("' is required"));
        return true;
    }
    return false;
}

bool TBaseScr::IsDuplicateId(const Record& image) const {
    const int field = UniqueIdField();
    if (field < 0) return false;
    const Value id = image.Get(field);
    // An ID that is not text is looked up only for a new record.
    if (!m_table.Def().Field(field).IsText()) return m_new && m_table.First(Query().Equals(field, id)).has_value();
    if (id.ToString().isEmpty()) return false;
    const int link = m_table.LinkPosition();
    // The record being saved may be among the matches; it is recognized by its link, compared
    // without regard to case, and does not count as a duplicate.
    for (const Record& other : m_table.Select(Query().Equals(field, id))) {
        if (link < 0 || other.Text(link).compare(image.Text(link), Qt::CaseInsensitive) != 0) return true;
    }
    return false;
}

bool TBaseScr::IsRequired(int field) const { return m_table.Def().Field(field).required; }

void TBaseScr::Write(Record& image, const MemoPairs& memos, bool isNew) {
    if (isNew) {
        m_table.InsertImage(image, memos, true, ScreenCopy());
    } else {
        (void)m_table.UpdateImage(image, memos, true, ScreenCopy());
    }
}

bool TBaseScr::Post() {
    if (!m_editing || m_readOnly) return false;
    // Everything below works on a copy, so a refusal or a failed write leaves the image and the
    // typed values as they were and the user can correct them and post again.
    Record image = m_image;
    MemoPairs memos;
    ReadControls(image, memos);
    if (RefuseRequired(image)) return false;
    if (IsDuplicateId(image)) {
        TheInteraction().ShowError(QString::fromLatin1(kDuplicateId));
        return false;
    }
    try {
        // The check sees the image before PrepareImage changes it, and a refusal ends the save
        // before anything is prepared or written.
        if (std::optional<QString> refusal = CheckBeforeSave(image, m_new)) {
            TheInteraction().ShowError(*refusal);
            return false;
        }
        PrepareImage(image, m_new);
        Write(image, memos, m_new);
        // The update compared the image with the stored record already.
        m_lastChange = m_new ? QString() : m_table.LastChange();
    } catch (const HorvikError& e) {
        TheInteraction().ShowError(e.Text());
        return false;
    }
    m_image = image;
    // A new record had an empty key until now, so the key is taken from the image after the write.
    m_key = KeyText(image);
    // The edit stays open, and from here a further Post updates the record instead of inserting it
    // again. AfterSave runs last and finds this state in place.
    m_new = false;
    AfterSave();
    return true;
}

// Returns true when the edit has ended or none was open, and false when the user chose to go on
// editing.
bool TBaseScr::CancelEdit() {
    if (!m_editing) return true;
    if (m_new) {
        if (!TheInteraction().Question(QStringLiteral("Cancel adding this new record ?"), false)) return false;
    } else {
        QString change;
        try {
            Record image = m_image;
            MemoPairs memos;
            ReadControls(image, memos);
            // The comparison is with the record as it is stored now, not as it was loaded. If it
            // is no longer found, the change text stays empty and no question is asked.
            if (std::optional<Record> stored = FindByKey(m_key)) change = ChangeText(m_table, *stored, image, memos);
        } catch (const HorvikError&) {
            // What cannot be read counts as no change.
            change.clear();
        }
        if (!change.isEmpty()) {
            // Only Yes gives up the changes; every other answer keeps the edit open.
            SaveChg dialog(change, false);
            if (ShowSaveChg(TheInteraction(), dialog) != SaveChgAnswer::Yes) return false;
        }
    }
    m_editing = false;
    return true;
}

}  // namespace horvik
