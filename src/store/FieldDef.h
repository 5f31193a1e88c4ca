#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace horvik {

// The stored kinds of fields, in the order of their define-operations.
enum class FieldKind : std::uint8_t {
    Link,
    Text,
    Word,
    Integer,
    Boolean,
    Float,
    Money,
    DateTime,
    Date,
    Time,
    Memo,
    Blob,
    Enum,
};

QString FieldKindName(FieldKind kind);
// Throws HorvikError("Unknown type") for a name that is no kind.
FieldKind FieldKindFromName(const QString& name);

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Text;
    int size = 0;      // characters of Text and Link; width of Float
    int decimals = 0;  // Float decimals for display and change texts
    bool required = false;
    QString description;
    QStringList enumItems;
    // The value is a secret (a password or its hash): change texts show it masked. This is how the log
    // shows the field, not part of its stored structure, so definitions compare without it.
    bool secret = false;

    // Link fields, and text fields whose description names a link, hold links everywhere.
    [[nodiscard]] bool IsLinkField() const {
        return kind == FieldKind::Link ||
               (kind == FieldKind::Text && description.contains(QStringLiteral("link"), Qt::CaseInsensitive));
    }
    [[nodiscard]] bool IsText() const { return kind == FieldKind::Link || kind == FieldKind::Text; }
    [[nodiscard]] bool IsWholeNumber() const {
        return kind == FieldKind::Word || kind == FieldKind::Integer || kind == FieldKind::Enum;
    }
    [[nodiscard]] bool IsDateTimeKind() const {
        return kind == FieldKind::DateTime || kind == FieldKind::Date || kind == FieldKind::Time;
    }
    [[nodiscard]] bool IsLargeValue() const { return kind == FieldKind::Memo || kind == FieldKind::Blob; }

    friend bool operator==(const FieldDef& a, const FieldDef& b) {
        return a.name == b.name && a.kind == b.kind && a.size == b.size && a.decimals == b.decimals &&
               a.required == b.required && a.description == b.description && a.enumItems == b.enumItems;
    }
};

enum IndexOption : unsigned {
    kIndexNone = 0,
    kIndexKey = 1u << 0,
    kIndexUnique = 1u << 1,
    kIndexDescending = 1u << 2,
    kIndexCaseInsensitive = 1u << 3,
};

struct IndexDef {
    QString name;
    QStringList fields;
    unsigned options = kIndexNone;

    [[nodiscard]] bool IsKey() const { return (options & kIndexKey) != 0; }
    [[nodiscard]] bool IsUnique() const { return (options & kIndexUnique) != 0; }
    [[nodiscard]] bool IsDescending() const { return (options & kIndexDescending) != 0; }
    [[nodiscard]] bool IsCaseInsensitive() const { return (options & kIndexCaseInsensitive) != 0; }

    friend bool operator==(const IndexDef&, const IndexDef&) = default;
};

}  // namespace horvik
