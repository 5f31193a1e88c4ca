#pragma once

#include "store/FieldDef.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace horvik {

// The code definition of a table: fields and indexes in the order of their define-operations, the block
// size and the version stamp. The order is part of the schema: definitions compare position by position.
class TableDef {
public:
    static constexpr int kDefaultBlockSize = 4096;
    static constexpr int kMaxTextSize = 255;
    static constexpr int kStampLength = 63;

    explicit TableDef(QString tableName = QString());

    // The define-operations. Each appends one field (the link key and the audit block also an index).
    void DefineLink(const QString& name, bool required = false);
    void DefineLinkKey();
    void DefineText(const QString& name, int size);
    void DefineRequiredText(const QString& name, bool required);
    void DefineWord(const QString& name);
    void DefineLocation(const QString& name = QStringLiteral("Location"));
    void DefineInteger(const QString& name);
    void DefineBoolean(const QString& name);
    void DefineFloat(const QString& name, int width, int decimals);
    void DefineMoney(const QString& name);
    void DefineDateTime(const QString& name);
    void DefineDate(const QString& name);
    void DefineTime(const QString& name);
    void DefineMemo(const QString& name);
    void DefineBlob(const QString& name);
    void DefineEnum(const QString& name, const QString& commaList);
    // UpdLoc, UpdDate, UpdUser, UpdWS, Add Loc, Add Date, Add User, AddWS and the index "Updated".
    void DefineAudit();
    // Fails with the fatal "No IX field for " + name when a listed field is not declared.
    void DefineIndex(const QString& name, const QString& commaFields, unsigned options = kIndexNone);
    // Appends a field built elsewhere (stored definitions, generated right fields).
    void AddField(FieldDef field);

    [[nodiscard]] const QString& TableName() const { return m_tableName; }
    [[nodiscard]] const std::vector<FieldDef>& Fields() const { return m_fields; }
    [[nodiscard]] const std::vector<IndexDef>& Indexes() const { return m_indexes; }
    [[nodiscard]] int FieldCount() const { return static_cast<int>(m_fields.size()); }
    [[nodiscard]] const FieldDef& Field(int index) const { return m_fields[static_cast<std::size_t>(index)]; }
    // Position of a field, names compared without case; -1 when absent.
    [[nodiscard]] int FieldIndex(const QString& name) const;
    [[nodiscard]] bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }
    // The same fields in the same order: names, kinds and widths, so a record of one holds exactly what
    // a record of the other would.
    [[nodiscard]] bool HasSameFields(const TableDef& other) const;
    [[nodiscard]] const IndexDef* FindIndex(const QString& name) const;

    [[nodiscard]] int BlockSize() const { return m_blockSize; }
    void SetBlockSize(int bytes) { m_blockSize = bytes; }
    // Records kept in the order of the key index, which then needs no tree of its own: one page fewer
    // to write at every insert and delete. Meant for small tables of short rows written at every punch;
    // an engine without such storage keeps the key index. Not part of the stored definition.
    [[nodiscard]] bool KeyOrdered() const { return m_keyOrdered; }
    void SetKeyOrdered(bool on) { m_keyOrdered = on; }
    // An index the engine may leave without a tree of its own: a walk by it sorts the rows instead, one
    // page fewer to write at every insert and delete. Meant for small tables that are written far more
    // often than walked by that index. A unique index is always built, as the engine checks it. Not part
    // of the stored definition.
    void LeaveUnbuilt(const QString& indexName) { m_unbuilt << indexName; }
    [[nodiscard]] bool Built(const IndexDef& index) const;
    [[nodiscard]] const QString& VersionStamp() const { return m_versionStamp; }
    void SetVersionStamp(const QString& stamp) { m_versionStamp = stamp.left(kStampLength); }

    // Position of the first audit field (UpdLoc) when the block is declared in full, else -1.
    [[nodiscard]] int AuditStart() const;
    [[nodiscard]] int LinkPosition() const { return FieldIndex(QStringLiteral("Link")); }

    // The stored form of a definition and its reading back.
    [[nodiscard]] QString Serialize() const;
    static TableDef Deserialize(const QString& tableName, const QString& text);

    // Field and index lists equal (the version stamp and block size are not compared).
    [[nodiscard]] bool SameStructure(const TableDef& other) const;

private:
    FieldDef& Append(const QString& name, FieldKind kind, int size = 0);

    QString m_tableName;
    std::vector<FieldDef> m_fields;
    std::vector<IndexDef> m_indexes;
    int m_blockSize = kDefaultBlockSize;
    bool m_keyOrdered = false;
    QStringList m_unbuilt;
    QString m_versionStamp;
};

// The audit block's field names in their order.
inline constexpr const char* kAuditFieldNames[8] = {"UpdLoc", "UpdDate", "UpdUser", "UpdWS",
                                                    "Add Loc", "Add Date", "Add User", "AddWS"};

// The identifier of a field name: characters " &'*+,-./:^~" removed, cut before "(", "_" before a
// leading digit, "_" after the names TYPE, TO and TEXT.
QString FieldIdentifier(const QString& fieldName);

}  // namespace horvik
