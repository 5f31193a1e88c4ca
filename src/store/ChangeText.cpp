/*
 * Turns field values into text for display and for the change log. FieldDisplayText gives the
 * plain form; the log functions put the masking of secrets first, then the related record's text,
 * then a form of the value itself. AddedRecordText and ChangeText walk a table's fields and join
 * the pieces, leaving out the audit fields: a name and a value line per field for a new record, a
 * name, an old and a new line for a change. Both turn to memos only when no other field gave any
 * text.
 */
#include "store/ChangeText.h"

#include "core/Link.h"
#include "store/Database.h"

namespace horvik {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool IsAuditField(const Tdb& table, int field) {
    // The audit fields are eight neighbours: with a start of 12 they are 12 to 19. A negative
    // start means the table has none.
    int start = table.AuditStart();
    return start >= 0 && field >= start && field < start + 8;
}

// The memo text an image brings for a field: its memo pair when one is given, else its own member.
std::optional<QString> NewMemoText(const Record& image, int field, const MemoPairs& memos) {
    const QString& name = image.Def().Field(field).name;
    for (const auto& [pairName, text] : memos) {
        // A pair given with empty text still counts, so a memo that was cleared is told from one
        // not supplied.
        if (pairName.compare(name, Qt::CaseInsensitive) == 0) return text;
    }
    return std::nullopt;
}

}  // namespace

QString FieldDisplayText(const FieldDef& f, const Value& value, const DisplayFormats& formats) {
    switch (f.kind) {
        case FieldKind::Link: return Link::Display(value.ToString());
        case FieldKind::Text: return f.IsLinkField() ? Link::Display(value.ToString()) : value.ToString();
        case FieldKind::Memo: return value.ToString();
        case FieldKind::Word:
        case FieldKind::Integer: return QString::number(value.ToInteger());
        // A number outside the items yields an empty text instead of failing.
        case FieldKind::Enum: return f.enumItems.value(static_cast<qsizetype>(value.ToInteger()));
        case FieldKind::Boolean: return value.ToBool() ? QStringLiteral("Yes") : QStringLiteral("No");
        case FieldKind::Float: return QString::number(value.ToNumber(), 'f', f.decimals);
        case FieldKind::Money: return value.ToMoney().ToString(2);
        case FieldKind::DateTime: return formats.DateAndTime(value.ToDateTime());
        case FieldKind::Date: return formats.ShortDate(value.ToDateTime());
        case FieldKind::Time: return formats.LongTime(value.ToDateTime());
        case FieldKind::Blob: return QString::number(value.ToBytes().size());
    }
    return value.ToString();
}

QString FieldDisplayText(const Tdb& table, int field, const Value& value) {
    const FieldDef& f = table.Def().Field(field);
    // The database's own enum list, looked up by the field's name, is used here in place of the
    // items in the definition.
    if (f.kind == FieldKind::Enum) return table.Db().Enums().Display(f.name, value.ToInteger());
    return FieldDisplayText(f, value, table.Db().Formats());
}

namespace {

std::optional<QString> RelatedText(const Tdb& table, int field, const Value& value) {
    const FieldDef& f = table.Def().Field(field);
    RelationResolver* relations = table.Db().Relations();
    if (relations == nullptr || !(f.IsLinkField() || f.kind == FieldKind::Word)) return std::nullopt;
    return relations->RelatedInfoText(table, field, value);
}

// A secret shows as the mask when it holds anything: the log tells that it changed, never what it holds.
QString MaskedText(const Value& value) {
    return value.ToString().isEmpty() ? QString() : QString::fromLatin1(kSecretMask);
}

// Old values of a change show as the field displays them, or as the related record.
QString OldLogText(const Tdb& table, int field, const Value& value) {
    if (table.Def().Field(field).secret) return MaskedText(value);
    return RelatedText(table, field, value).value_or(FieldDisplayText(table, field, value));
}

}  // namespace

QString FieldLogText(const Tdb& table, int field, const Value& value) {
    // The mask comes first, so that no later step can put a secret's value in the log.
    if (table.Def().Field(field).secret) return MaskedText(value);
    if (auto related = RelatedText(table, field, value)) return *related;
    // A link without a related record is logged as its raw text, whereas OldLogText shows it in
    // display form.
    if (table.Def().Field(field).IsLinkField()) return value.ToString();
    return FieldDisplayText(table, field, value);
}

bool IsEmptyForLog(const FieldDef& field, const Value& value) {
    switch (field.kind) {
        case FieldKind::Link:
        case FieldKind::Text:
        case FieldKind::Memo: return value.ToString().isEmpty();
        case FieldKind::Word:
        case FieldKind::Integer: return value.ToInteger() == 0;
        // An enum is logged for an added record whatever its number, 0 included.
        case FieldKind::Enum: return false;
        case FieldKind::Boolean: return !value.ToBool();
        case FieldKind::Float: return value.ToNumber() == 0.0;
        case FieldKind::Money: return value.ToMoney().IsZero();
        case FieldKind::DateTime:
        // Day counts up to 1.0 pass for no date; for a time alone the limit is 0.0.
        case FieldKind::Date: return value.ToDateTime().Days() <= 1.0;
        case FieldKind::Time: return value.ToDateTime().Days() <= 0.0;
        case FieldKind::Blob: return value.ToBytes().isEmpty();
    }
    return true;
}

QString AddedRecordText(const Tdb& table, const Record& image, const MemoPairs& memos) {
    QString text;
    const TableDef& def = table.Def();
    for (int i = 0; i < def.FieldCount(); ++i) {
        const FieldDef& f = def.Field(i);
        if (IsAuditField(table, i) || f.IsLargeValue()) continue;
        if (IsEmptyForLog(f, image.Get(i))) continue;
        text += f.name + kCrLf + FieldLogText(table, i, image.Get(i)) + kCrLf;
    }
    // A record whose only content is memos would otherwise give an empty text.
    if (text.isEmpty()) {
        for (const auto& [name, memo] : memos) {
            if (!memo.isEmpty() && def.HasField(name)) text += name + kCrLf + QStringLiteral("Memo") + kCrLf;
        }
    }
    return text;
}

QString ChangeText(const Tdb& table, const Record& old, const Record& image, const MemoPairs& memos) {
    QString text;
    const TableDef& def = table.Def();
    const DisplayFormats& formats = table.Db().Formats();
    for (int i = 0; i < def.FieldCount(); ++i) {
        const FieldDef& f = def.Field(i);
        if (IsAuditField(table, i) || f.IsLargeValue()) continue;
        const Value& a = old.Get(i);
        const Value& b = image.Get(i);
        bool differs = false;
        switch (f.kind) {
            // Only the day counts for a date, and times are compared as displayed, so a difference
            // the format does not show is not logged.
            case FieldKind::Date: differs = a.ToDateTime().Date() != b.ToDateTime().Date(); break;
            case FieldKind::Time: differs = formats.LongTime(a.ToDateTime()) != formats.LongTime(b.ToDateTime()); break;
            case FieldKind::DateTime:
                differs = formats.DateAndTime(a.ToDateTime()) != formats.DateAndTime(b.ToDateTime());
                break;
            default: differs = !(a == b); break;
        }
        if (!differs) continue;
        QString oldText = OldLogText(table, i, a);
        // A Boolean turned on gives three lines: the name, No, Yes. A changed secret shows the
        // mask for old and new, or an empty line where it held nothing.
        text += f.name + kCrLf + oldText + kCrLf + FieldLogText(table, i, b) + kCrLf;
    }
    if (!text.isEmpty()) return text;

    // Large values are compared only when no other field changed.
    for (int i = 0; i < def.FieldCount(); ++i) {
        const FieldDef& f = def.Field(i);
        if (f.kind == FieldKind::Memo) {
            // A memo given as a pair wins over the image's own value; blobs have no such pair.
            QString now = NewMemoText(image, i, memos).value_or(image.Get(i).ToString());
            // The word stands in for both the old and the new text, keeping the three-line shape
            // without the contents.
            if (now != old.Get(i).ToString()) text += f.name + kCrLf + QStringLiteral("Memo") + kCrLf + QStringLiteral("Memo") + kCrLf;
        } else if (f.kind == FieldKind::Blob) {
            if (image.Get(i).ToBytes() != old.Get(i).ToBytes()) {
                text += f.name + kCrLf + QStringLiteral("Blob") + kCrLf + QStringLiteral("Blob") + kCrLf;
            }
        }
    }
    return text;
}

}  // namespace horvik
