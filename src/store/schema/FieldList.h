#pragma once

#include "store/TableDef.h"

// Each table declares its fields once, as an X-macro list of (identifier, "Field Name", spec). From that
// one list come the define-operations (in order) and the position constants (Times::InDate), so a field
// name is written in exactly one place.

namespace horvik::schema {

enum class SpecOp {
    LinkKey,
    Link,
    RequiredLink,
    Text,
    RequiredText,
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
    AuditLast,  // AddWS: closes the audit block and adds the "Updated" index
};

struct FieldSpec {
    SpecOp op;
    int size = 0;
    int decimals = 0;
    const char* list = nullptr;
    bool secret = false;  // shown masked in the log's change texts
};

constexpr FieldSpec LinkKey() { return {SpecOp::LinkKey}; }
constexpr FieldSpec LinkField() { return {SpecOp::Link}; }
constexpr FieldSpec RequiredLink() { return {SpecOp::RequiredLink}; }
constexpr FieldSpec Text(int size) { return {SpecOp::Text, size}; }
constexpr FieldSpec SecretText(int size) { return {SpecOp::Text, size, 0, nullptr, true}; }
constexpr FieldSpec RequiredText() { return {SpecOp::RequiredText, 30}; }
constexpr FieldSpec Word() { return {SpecOp::Word}; }
constexpr FieldSpec Integer() { return {SpecOp::Integer}; }
constexpr FieldSpec Boolean() { return {SpecOp::Boolean}; }
constexpr FieldSpec Float(int width, int decimals) { return {SpecOp::Float, width, decimals}; }
constexpr FieldSpec MoneyField() { return {SpecOp::Money}; }
constexpr FieldSpec DateTimeField() { return {SpecOp::DateTime}; }
constexpr FieldSpec DateField() { return {SpecOp::Date}; }
constexpr FieldSpec TimeField() { return {SpecOp::Time}; }
constexpr FieldSpec Memo() { return {SpecOp::Memo}; }
constexpr FieldSpec Blob() { return {SpecOp::Blob}; }
constexpr FieldSpec Enum(const char* commaList) { return {SpecOp::Enum, 0, 0, commaList}; }
constexpr FieldSpec AuditLast() { return {SpecOp::AuditLast, 15}; }

void ApplyFieldSpec(TableDef& def, const char* name, const FieldSpec& spec);

}  // namespace horvik::schema

// The audit block as list entries; it must follow the table's first fields exactly like DefineAudit.
#define HORVIK_AUDIT_FIELDS(X)                                   \
    X(UpdLoc, "UpdLoc", ::horvik::schema::Word())                \
    X(UpdDate, "UpdDate", ::horvik::schema::DateTimeField())     \
    X(UpdUser, "UpdUser", ::horvik::schema::LinkField())         \
    X(UpdWS, "UpdWS", ::horvik::schema::Text(15))                \
    X(AddLoc, "Add Loc", ::horvik::schema::Word())               \
    X(AddDate, "Add Date", ::horvik::schema::DateTimeField())    \
    X(AddUser, "Add User", ::horvik::schema::LinkField())        \
    X(AddWS, "AddWS", ::horvik::schema::AuditLast())

#define HORVIK_FIELD_POSITION(id, name, spec) id,
#define HORVIK_FIELD_DEFINE(id, name, spec) ::horvik::schema::ApplyFieldSpec(def, name, spec);

// Declares namespace TABLE { enum Field : int { ..., kFieldCount }; } and DefineTABLEFields(def).
#define HORVIK_DECLARE_FIELDS(TABLE, LIST)                               \
    namespace TABLE {                                                    \
    enum Field : int { LIST(HORVIK_FIELD_POSITION) kFieldCount };        \
    }                                                                    \
    inline void Define##TABLE##Fields(::horvik::TableDef& def) { LIST(HORVIK_FIELD_DEFINE) }
