#pragma once

#include "core/Interaction.h"
#include "store/Tdb.h"
#include "store/screens/LogDisplay.h"
#include "store/screens/ScreenRights.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace horvik {

// The kinds of input controls a screen binds; they decide how a value is shown and read back.
enum class ControlKind { Text, Memo, Check, List, Number, Date, Time, DateTime, Label };

// A control as the screen declares it: its name (the binding name), its kind and its page (-1: none).
struct ControlSpec {
    QString name;
    ControlKind kind = ControlKind::Text;
    int page = -1;
};

// A control bound to a field of the screen's table. The value is the field's own value as the control
// holds it (a link field named "Link" holds the link as displayed); binding fills the adaptations.
struct BoundControl {
    QString name;
    ControlKind kind = ControlKind::Text;
    int page = -1;
    int field = -1;
    Value value;
    bool enabled = true;
    bool readOnly = false;  // memo controls and rule-bound fields
    QStringList items;      // an enumeration's items
    int decimals = 0;       // number boxes
    int maxLength = 0;      // text boxes
    bool showSeconds = false;

    [[nodiscard]] bool IsEditable() const { return enabled && !readOnly; }
};

// What every screen is given: the person's door, the rights above the store and the look-ups of users
// and locations.
struct ScreenContext {
    Interaction& interaction;
    ScreenRights& rights;
    LogDisplay display;
};

inline constexpr const char* kFieldNotFound = "Field not found - ";
inline constexpr const char* kDuplicateId = "Duplicate ID";
inline constexpr const char* kNewRecordNoUpdateInfo = "New record.  No update info.";

// The edit half of every record screen: binds controls to the fields of one table, loads a record (or
// a new one) into an image, fills and reads the controls, builds the update information and the
// caption, and posts through InsertImage and UpdateImage. The key of a record never changes here.
class TBaseScr {
public:
    TBaseScr(Tdb& table, ScreenContext context, QString caption);
    virtual ~TBaseScr() = default;
    TBaseScr(const TBaseScr&) = delete;
    TBaseScr& operator=(const TBaseScr&) = delete;

    [[nodiscard]] Tdb& Table() const { return m_table; }
    [[nodiscard]] Interaction& TheInteraction() const { return m_context.interaction; }
    [[nodiscard]] ScreenRights& Rights() const { return m_context.rights; }
    [[nodiscard]] const LogDisplay& Display() const { return m_context.display; }

    // The screen's controls; bound on the first edit (or by Bind), which reports each name that matches
    // no field once.
    void SetControls(std::vector<ControlSpec> controls) { m_specs = std::move(controls); }
    void Bind();
    [[nodiscard]] bool IsBound() const { return m_bound; }
    [[nodiscard]] const std::vector<BoundControl>& Controls() const { return m_controls; }
    [[nodiscard]] const BoundControl* ControlNamed(const QString& name) const;
    [[nodiscard]] const BoundControl* ControlOfField(int field) const;
    [[nodiscard]] bool HasUpdateInfoBox() const { return m_hasUpdateBox; }
    // Every field the screen's controls show; a screen without declared controls shows every field.
    static std::vector<ControlSpec> ControlsOfAllFields(const Tdb& table);

    // What the person types into a control; the screen's field rules follow. False for no such control.
    bool SetControlValue(const QString& name, const Value& value);
    void SetFocus(const QString& name);
    [[nodiscard]] const QString& FocusControl() const { return m_focus; }
    [[nodiscard]] int CurrentPage() const { return m_page; }

    // The state of the edit page.
    [[nodiscard]] bool IsEditing() const { return m_editing; }
    [[nodiscard]] bool IsNew() const { return m_editing && m_new; }
    [[nodiscard]] bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // The key of the record edited: its Link, or a location's number as text; empty while adding.
    [[nodiscard]] const QString& Key() const { return m_key; }
    [[nodiscard]] const Record& Image() const { return m_image; }
    // Made when first asked after a load or a post: its names and dates cost look-ups and formatting.
    [[nodiscard]] const QString& UpdateInfo() const;
    [[nodiscard]] QString Caption() const;
    [[nodiscard]] const QString& ScreenCaption() const { return m_caption; }

    // Loads a record for editing (by key) or a new one (empty key) and fills the controls. Throws
    // HorvikError "Record with key: "K" not found" for a key that is gone. stored: the record of the key
    // as just read, so that it is not read again.
    void StartEdit(const QString& key, std::optional<Record> stored = std::nullopt);
    // Reads the controls, checks and writes. False, with the message shown and the values kept, when
    // something refused.
    bool Post();
    // Cancels the edit, asking about changes; true when the edit page may close.
    bool CancelEdit();
    // Leaves the edit page without writing.
    void EndEdit() { m_editing = false; }

    // The change text of the last post of an existing record (empty: nothing changed).
    [[nodiscard]] const QString& LastChangeText() const { return m_lastChange; }

    // The key's value of a key text of this table.
    [[nodiscard]] Value KeyValue(const QString& key) const;
    [[nodiscard]] QString KeyText(const Record& record) const;
    // The stored record of a key, or none.
    [[nodiscard]] std::optional<Record> FindByKey(const QString& key) const;
    // The field of the table's unique ID index, or -1.
    [[nodiscard]] int UniqueIdField() const;

protected:
    // The screen's own rules, run at their steps.
    virtual void ApplyNewDefaults(Record& image) { (void)image; }
    // Whether the screen shows a field read-only for the record loaded (beyond the rights and the key).
    [[nodiscard]] virtual bool IsFieldReadOnly(int field) const {
        (void)field;
        return false;
    }
    // What a control shows of a stored value, and whether the post reads it back into the image (a field
    // the screen writes itself, as a password, is not).
    [[nodiscard]] virtual Value ShownValue(int field, const Value& stored) const {
        (void)field;
        return stored;
    }
    [[nodiscard]] virtual bool ReadsBack(int field) const {
        (void)field;
        return true;
    }
    // A change typed into a control (field rules); the image already holds the new value.
    virtual void OnFieldTyped(int field) { (void)field; }
    // The screen's checks before a write: the refusal's text, or none.
    [[nodiscard]] virtual std::optional<QString> CheckBeforeSave(const Record& image, bool isNew) {
        (void)image;
        (void)isNew;
        return std::nullopt;
    }
    // What the screen writes beside the image of a post (a password scrambled, a profile's rights).
    virtual void PrepareImage(Record& image, bool isNew) {
        (void)image;
        (void)isNew;
    }
    // The write of a post: the logged insert or update into the screen's copy. A screen with writes of
    // its own around it (or instead of it) overrides this; a refusal throws HorvikError.
    virtual void Write(Record& image, const MemoPairs& memos, bool isNew);
    virtual void AfterSave() {}
    // Run when StartEdit has loaded the record (or the new one with its defaults), before the controls fill.
    virtual void AfterLoad() {}
    // Whether a post refuses the field empty; the field's definition unless the screen's rules say otherwise.
    [[nodiscard]] virtual bool IsRequired(int field) const;
    // The in-memory copy the screen's list shows; null: the table's own.
    [[nodiscard]] virtual CopySink* ScreenCopy() const { return nullptr; }

    // Puts a value into the image and the control showing it, as the screen's rules do.
    void SetFieldValue(int field, const Value& value);
    // Fills the controls from the image and sets their states again.
    void FillControls();
    // Sets the controls' enabled and read-only states again, after a rule's input changed.
    void RefreshControlStates() { SetControlStates(); }
    [[nodiscard]] Record& ImageRef() { return m_image; }
    [[nodiscard]] bool IsKeyField(int field) const;
    [[nodiscard]] bool IsNewRecord() const { return m_new; }
    // The value a control holds, as typed; none for a field without a control.
    [[nodiscard]] std::optional<Value> TypedValue(int field) const;

private:
    void ReadControls(Record& image, MemoPairs& memos) const;
    [[nodiscard]] Value ControlValueOf(int field, const Value& stored) const;
    void SetControlStates();
    void MakeUpdateInfo() const;
    [[nodiscard]] bool RefuseRequired(const Record& image);
    [[nodiscard]] bool IsDuplicateId(const Record& image) const;
    [[nodiscard]] BoundControl* MutableControl(const QString& name);

    Tdb& m_table;
    ScreenContext m_context;
    QString m_caption;
    std::vector<ControlSpec> m_specs;
    std::vector<BoundControl> m_controls;
    bool m_bound = false;
    bool m_hasUpdateBox = false;
    bool m_editing = false;
    bool m_new = false;
    bool m_readOnly = false;
    QString m_key;
    Record m_image;
    mutable std::optional<QString> m_updateInfo;
    QString m_focus;
    int m_page = -1;
    QString m_lastChange;
};

}  // namespace horvik
