/*
 * Builds table definitions in code, turns them into JSON text for storage and reads them back. The
 * Define methods add fields through Append, which refuses duplicate names, and DefineIndex accepts
 * only fields that are already defined, so fields come before the indexes that use them.
 * Deserialize fills the lists directly, without these checks, so a stored definition is taken as
 * it was written. Name lookups ignore case, whereas the comparisons between definitions in
 * HasSameFields and AuditStart use the exact spelling.
 */
#include "store/TableDef.h"

#include "core/HorvikError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace horvik {

namespace {

// The position of a name is the numeric value of its FieldKind, so the order must follow the enum.
// The names are also written into stored definitions, and a renamed kind could no longer be read
// from them.
constexpr std::array<const char*, 13> kKindNames = {"Link",     "Text", "Word", "Integer", "Boolean",
                                                    "Float",    "Money", "DateTime", "Date", "Time",
                                                    "Memo",     "Blob", "Enum"};

}  // namespace

QString FieldKindName(FieldKind kind) { return QString::fromLatin1(kKindNames[static_cast<std::size_t>(kind)]); }

FieldKind FieldKindFromName(const QString& name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
        if (name.compare(QString::fromLatin1(kKindNames[i]), Qt::CaseInsensitive) == 0) {
            return static_cast<FieldKind>(i);
        }
    }
    // A stored field without a kind ends here too, since an empty name matches no entry.
    throw HorvikError(QStringLiteral("Unknown type"), 0, true);
}

TableDef::TableDef(QString tableName) : m_tableName(std::move(tableName)) {}

// Returns the new field so that the caller can fill in its other attributes. The reference points
// into m_fields and is valid only until the next field is added.
FieldDef& TableDef::Append(const QString& name, FieldKind kind, int size) {
    if (HasField(name)) {
        throw HorvikError(QStringLiteral("Duplicate field name ") + name + QStringLiteral(" in ") + m_tableName, 0,
                          true);
    }
    FieldDef f;
    f.name = name;
    f.kind = kind;
    f.size = size;
    m_fields.push_back(std::move(f));
    return m_fields.back();
}

void TableDef::AddField(FieldDef field) {
    // Append checks for a duplicate and makes the place; the whole field, with its description and
    // enum items, then replaces the bare one.
    FieldDef& f = Append(field.name, field.kind, field.size);
    f = std::move(field);
}

void TableDef::DefineLink(const QString& name, bool required) {
    FieldDef& f = Append(name, FieldKind::Link, 12);
    f.required = required;
    // A name without "link" in it gets the word added: Job is described as "Job Link", while Link
    // stays as it is.
    f.description = name.contains(QStringLiteral("link"), Qt::CaseInsensitive) ? name : name + QStringLiteral(" Link");
}

void TableDef::DefineLinkKey() {
    DefineLink(QStringLiteral("Link"), true);
    // The index looks up its field by name, so the field has to be defined first.
    DefineIndex(QStringLiteral("Link"), QStringLiteral("Link"), kIndexKey | kIndexUnique | kIndexCaseInsensitive);
}

void TableDef::DefineText(const QString& name, int size) {
    // Checked before Append, so a refused size leaves the definition unchanged.
    if (size < 1 || size > kMaxTextSize) {
        throw HorvikError(QStringLiteral("Invalid size for field ") + name, 0, true);
    }
    Append(name, FieldKind::Text, size);
}

// The width is fixed at 30; despite the method's name, the caller decides whether the field is
// required.
void TableDef::DefineRequiredText(const QString& name, bool required) {
    Append(name, FieldKind::Text, 30).required = required;
}

void TableDef::DefineWord(const QString& name) { Append(name, FieldKind::Word); }
void TableDef::DefineLocation(const QString& name) { Append(name, FieldKind::Word); }
void TableDef::DefineInteger(const QString& name) { Append(name, FieldKind::Integer); }
void TableDef::DefineBoolean(const QString& name) { Append(name, FieldKind::Boolean); }

void TableDef::DefineFloat(const QString& name, int width, int decimals) {
    // The display width goes into the field's size, next to its decimals.
    FieldDef& f = Append(name, FieldKind::Float, width);
    f.decimals = decimals;
}

void TableDef::DefineMoney(const QString& name) {
    FieldDef& f = Append(name, FieldKind::Money, 10);
    f.decimals = 2;
}

void TableDef::DefineDateTime(const QString& name) { Append(name, FieldKind::DateTime); }
void TableDef::DefineDate(const QString& name) { Append(name, FieldKind::Date); }
void TableDef::DefineTime(const QString& name) { Append(name, FieldKind::Time); }
void TableDef::DefineMemo(const QString& name) { Append(name, FieldKind::Memo); }
void TableDef::DefineBlob(const QString& name) { Append(name, FieldKind::Blob); }

void TableDef::DefineEnum(const QString& name, const QString& commaList) {
    // Empty parts are kept, so items hold their positions: "A,,C" gives three items. Deserialize
    // splits the same way.
    Append(name, FieldKind::Enum).enumItems = commaList.split(QLatin1Char(','));
}

// AuditStart looks for these fields as one unbroken run with exact names, so their order and
// spelling, including the space in "Add Loc" but not in "AddWS", must agree with kAuditFieldNames.
void TableDef::DefineAudit() {
    DefineWord(QStringLiteral("UpdLoc"));
    DefineDateTime(QStringLiteral("UpdDate"));
    DefineLink(QStringLiteral("UpdUser"));
    DefineText(QStringLiteral("UpdWS"), 15);
    DefineWord(QStringLiteral("Add Loc"));
    DefineDateTime(QStringLiteral("Add Date"));
    DefineLink(QStringLiteral("Add User"));
    DefineText(QStringLiteral("AddWS"), 15);
    DefineIndex(QStringLiteral("Updated"), QStringLiteral("UpdDate"));
}

void TableDef::DefineIndex(const QString& name, const QString& commaFields, unsigned options) {
    IndexDef ix;
    ix.name = name;
    for (const QString& part : commaFields.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString field = part.trimmed();
        int pos = FieldIndex(field);
        if (pos < 0) throw HorvikError(QStringLiteral("No IX field for ") + field, 0, true);
        // The index takes the spelling of the field definition and not that of the argument, so "
        // upddate" is stored as UpdDate.
        ix.fields << m_fields[static_cast<std::size_t>(pos)].name;
    }
    ix.options = options;
    m_indexes.push_back(std::move(ix));
}

int TableDef::FieldIndex(const QString& name) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    }
    return -1;
}

// Compares only name, kind and size, in order. Decimals, required, descriptions and indexes do not
// count here.
bool TableDef::HasSameFields(const TableDef& other) const {
    if (m_fields.size() != other.m_fields.size()) return false;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const FieldDef& a = m_fields[i];
        const FieldDef& b = other.m_fields[i];
        if (a.name != b.name || a.kind != b.kind || a.size != b.size) return false;
    }
    return true;
}

const IndexDef* TableDef::FindIndex(const QString& name) const {
    for (const IndexDef& ix : m_indexes) {
        if (ix.name.compare(name, Qt::CaseInsensitive) == 0) return &ix;
    }
    return nullptr;
}

bool TableDef::Built(const IndexDef& index) const {
    // A unique index counts as built even if its name is listed in m_unbuilt.
    return index.IsUnique() || !m_unbuilt.contains(index.name, Qt::CaseInsensitive);
}

// Gives the position of the first audit field, or -1 unless all eight follow each other in order.
int TableDef::AuditStart() const {
    int start = FieldIndex(QString::fromLatin1(kAuditFieldNames[0]));
    // Keeps the loop inside the field list: with 20 fields a start of 12 fits, since 12 + 8 = 20,
    // but 13 does not.
    if (start < 0 || start + 8 > FieldCount()) return -1;
    for (int i = 0; i < 8; ++i) {
        if (Field(start + i).name != QString::fromLatin1(kAuditFieldNames[i])) return -1;
    }
    return start;
}

QString TableDef::Serialize() const {
    QJsonArray fields;
    for (const FieldDef& f : m_fields) {
        QJsonObject o;
        o[QStringLiteral("name")] = f.name;
        o[QStringLiteral("kind")] = FieldKindName(f.kind);
        // Zero, false and empty attributes are left out; Deserialize reads a missing one back as
        // that same value.
        if (f.size != 0) o[QStringLiteral("size")] = f.size;
        if (f.decimals != 0) o[QStringLiteral("decimals")] = f.decimals;
        if (f.required) o[QStringLiteral("required")] = true;
        if (!f.description.isEmpty()) o[QStringLiteral("description")] = f.description;
        if (!f.enumItems.isEmpty()) o[QStringLiteral("enum")] = f.enumItems.join(QLatin1Char(','));
        fields.append(o);
    }
    QJsonArray indexes;
    for (const IndexDef& ix : m_indexes) {
        QJsonObject o;
        o[QStringLiteral("name")] = ix.name;
        o[QStringLiteral("fields")] = ix.fields.join(QLatin1Char(','));
        // JSON values have no unsigned type, so the option bits travel as int and are cast back on
        // reading.
        o[QStringLiteral("options")] = static_cast<int>(ix.options);
        indexes.append(o);
    }
    QJsonObject root;
    root[QStringLiteral("fields")] = fields;
    root[QStringLiteral("indexes")] = indexes;
    root[QStringLiteral("blockSize")] = m_blockSize;
    root[QStringLiteral("version")] = m_versionStamp;
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

TableDef TableDef::Deserialize(const QString& tableName, const QString& text) {
    TableDef def(tableName);
    // Text that is not a JSON object gives an empty root, and so a definition without fields or
    // indexes and with the default block size, not an error.
    QJsonObject root = QJsonDocument::fromJson(text.toUtf8()).object();
    for (const QJsonValue& v : root[QStringLiteral("fields")].toArray()) {
        QJsonObject o = v.toObject();
        FieldDef f;
        f.name = o[QStringLiteral("name")].toString();
        f.kind = FieldKindFromName(o[QStringLiteral("kind")].toString());
        f.size = o[QStringLiteral("size")].toInt();
        f.decimals = o[QStringLiteral("decimals")].toInt();
        f.required = o[QStringLiteral("required")].toBool();
        f.description = o[QStringLiteral("description")].toString();
        QString items = o[QStringLiteral("enum")].toString();
        // Splitting an empty text gives one empty item, not an empty list. Without this test each
        // field of another kind would gain an item that its code definition lacks.
        if (f.kind == FieldKind::Enum) f.enumItems = items.split(QLatin1Char(','));
        def.m_fields.push_back(std::move(f));
    }
    for (const QJsonValue& v : root[QStringLiteral("indexes")].toArray()) {
        QJsonObject o = v.toObject();
        IndexDef ix;
        ix.name = o[QStringLiteral("name")].toString();
        ix.fields = o[QStringLiteral("fields")].toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        ix.options = static_cast<unsigned>(o[QStringLiteral("options")].toInt());
        def.m_indexes.push_back(std::move(ix));
    }
    def.m_blockSize = root[QStringLiteral("blockSize")].toInt(kDefaultBlockSize);
    def.m_versionStamp = root[QStringLiteral("version")].toString();
    return def;
}

// Table name, block size and version stamp are left out, though DefinitionDifferences does report
// a changed block size.
bool TableDef::SameStructure(const TableDef& other) const {
    return m_fields == other.m_fields && m_indexes == other.m_indexes;
}

// Makes an identifier from a field name by dropping the listed characters and everything from the
// first bracket on: "Add Loc" gives AddLoc and "Hours (est)" gives Hours.
QString FieldIdentifier(const QString& fieldName) {
    static const QString removed = QStringLiteral(" &'*+,-./:^~");
    QString id;
    for (QChar c : fieldName) {
        if (c == QLatin1Char('(')) break;
        if (!removed.contains(c)) id += c;
    }
    // Tested after the removal, since that can bring a digit to the front: "-1a" becomes "1a" and
    // then "_1a". A name that starts with a bracket leaves nothing, hence the check for empty
    // before front().
    if (!id.isEmpty() && id.front().isDigit()) id.prepend(QLatin1Char('_'));
    if (!id.isEmpty() && QStringLiteral("TYPE,TO,TEXT").contains(id.toUpper())) id += QLatin1Char('_');
    return id;
}

}  // namespace horvik
