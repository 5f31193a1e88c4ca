#pragma once

#include "store/Hooks.h"
#include "store/Query.h"
#include "store/Record.h"
#include "store/TableDef.h"

#include <QString>

#include <QByteArray>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace horvik {

class Database;
class Statement;

// Memo texts passed beside an image: (field name, text).
using MemoPairs = std::vector<std::pair<QString, QString>>;

// The current user's rights on a table, set at log-in and read by the record screens.
struct TableRights {
    bool view = true;
    bool add = true;
    bool edit = true;
    bool del = true;
};

// A persistent table that declares its own schema. It is created when missing, allocates links, stamps
// the audit fields and writes the change log; every insert, update and delete of the system goes
// through InsertImage, UpdateImage and DeleteLogged.
class Tdb {
public:
    using DefineHandler = std::function<void(TableDef&)>;
    using RestructureHandler = std::function<void(Tdb&, const QString& oldStamp)>;

    // dataModule: this is the program's own instance of the table; other instances take their
    // descriptive properties from it when they open.
    Tdb(Database& db, QString tableName, DefineHandler onDefineFields, bool dataModule = true);

    [[nodiscard]] const QString& TableName() const { return m_tableName; }
    [[nodiscard]] Database& Db() const { return m_db; }

    // Descriptive properties.
    QString screenClass;
    QString recordCaption;
    QString infoExpression;
    TableRights rights;
    RestructureHandler onRestructure;
    [[nodiscard]] const QString& KeyField() const { return m_keyFieldName; }
    [[nodiscard]] int KeyPosition() const { return m_keyPosition; }

    // Opens the table, creating it when missing and restructuring it (through the database's hook) when
    // its stored definition differs; then runs onRestructure with the old version stamp.
    void OpenChecked();
    // The stored definition the table had before a restructure in this run, for restructure handlers.
    [[nodiscard]] const std::optional<TableDef>& PreviousDefinition() const { return m_previous; }
    void Close();
    [[nodiscard]] bool IsOpen() const { return m_open; }
    // The code definition (valid once OpenChecked has run).
    [[nodiscard]] const TableDef& Def() const { return m_def; }
    [[nodiscard]] int LinkPosition() const { return m_linkPosition; }
    [[nodiscard]] int AuditStart() const { return m_auditStart; }
    // Field identifier -> field position, sorted by identifier.
    [[nodiscard]] int FieldByIdentifier(const QString& identifier) const;
    [[nodiscard]] const std::vector<std::pair<QString, int>>& Identifiers() const { return m_identifiers; }
    // Whether lookups on a field ignore case (its first index says so).
    [[nodiscard]] bool IsCaseInsensitive(int field) const;

    // Images.
    [[nodiscard]] Record NewImage() const { return Record(&m_def); }
    void ClearImage(Record& image) const { image = Record(&m_def); }
    // Copies the current record into the image; false when the table is not positioned.
    bool LoadImage(Record& image) const;
    [[nodiscard]] const std::optional<Record>& Current() const { return m_current; }
    // Positions on the first record whose field equals the value; loads or clears the image.
    bool FindImage(const QString& fieldName, const Value& value, Record& image);
    bool FindImage(int field, const Value& value, Record& image);

    void InsertImage(Record& image, const MemoPairs& memos = {}, bool log = true, CopySink* copy = nullptr);
    // The change text of the last UpdateImage, as its Log entry holds it; empty when it changed nothing.
    [[nodiscard]] const QString& LastChange() const { return m_lastChange; }
    [[nodiscard]] bool UpdateImage(Record& image, const MemoPairs& memos = {}, bool log = true,
                                   CopySink* copy = nullptr);
    // Deletes the current record.
    void DeleteLogged(CopySink* copy = nullptr, bool log = true);
    // Positions on the record with that key or fails with "Edit record with key ..." .
    void LocateForEdit(const Value& key);

    // The key value of an image: its Link, or the number of a table keyed by a Word ID.
    [[nodiscard]] Value KeyOf(const Record& image) const;
    // ID - name (or description), one of them alone, else the info expression, else "No Infostr set".
    [[nodiscard]] QString InfoText(const Record& record) const;
    [[nodiscard]] QString InfoText() const;

    // Reading.
    [[nodiscard]] std::vector<Record> Select(const Query& query);
    // Streams the records of a query; the callback returns false to stop.
    void Scan(const Query& query, const std::function<bool(const Record&)>& visit);
    // Scan, with the records made in another definition of the same fields (TableDef::HasSameFields; a
    // work table's) and handed over to keep, so filling a work table copies nothing. Fails when the
    // fields differ.
    void ScanAs(const Query& query, const TableDef& layout, const std::function<bool(Record&&)>& visit);
    [[nodiscard]] std::optional<Record> First(const Query& query);
    [[nodiscard]] std::int64_t RecordCount();
    // Positions on a record already read (a scan row, a copy's record).
    void SetCurrent(const Record& record) { m_current = record; }

    // A rule the stored records must keep, whoever writes: called inside the write's transaction with the
    // record as stored before an update (updated: the new image) or a delete (updated: null), after the
    // check that an update changes anything. It refuses by throwing HorvikError; nothing is written then.
    std::function<void(Tdb& table, const Record& stored, const Record* updated)> writeGuard;

    // Set while inserts come from the time record screen (logged as manually added time records).
    bool manualTimeEntry = false;
    // The table's own in-memory copy, kept in step when a write names no other copy.
    CopySink* ownCopy = nullptr;

    // The NextID field of the ID table that counts this table's links.
    [[nodiscard]] QString CounterFieldName() const { return QStringLiteral("NextID") + m_tableName; }

    // Writes an image as it stands, without links, stamps, log or copies: the framework's own
    // bookkeeping and handlers that must not leave a trace. oldKey names the record to overwrite;
    // without it the image is appended.
    void PostDirect(const Record& image, const std::optional<Value>& oldKey);

    // Fields that are not stored: a calculated value from the record, or the "ID" of the record of
    // another table whose Link equals a link field (50 characters). Added once the table is open.
    struct CalcField {
        QString name;
        FieldKind kind;
        std::function<Value(const Record&)> compute;
    };
    struct LookupField {
        QString name;
        QString linkField;
        QString targetTable;
    };
    // Adds nothing when a field of that name exists.
    void AddCalcField(const QString& name, FieldKind kind, std::function<Value(const Record&)> compute);
    void AddLookupField(const QString& name, const QString& linkField, const QString& targetTable);
    [[nodiscard]] const std::vector<CalcField>& CalcFields() const { return m_calcFields; }
    [[nodiscard]] const std::vector<LookupField>& LookupFields() const { return m_lookupFields; }
    // The value of a calculated or lookup field by name; nullopt when there is no such field.
    [[nodiscard]] std::optional<Value> DerivedValue(const QString& name, const Record& record) const;
    std::function<void(Tdb&)> onCreateFields;

    // Pieces of the write path, public for the callers that repair or rebuild.
    void AllocateLink(Record& image);
    void MakeIDUnique(Record& image, bool isNew);

private:
    void BuildDefinition();
    void AfterOpen();
    void StampAudit(Record& image, bool isNew) const;
    [[nodiscard]] bool ShouldLog(bool log, const Value& key) const;
    [[nodiscard]] std::optional<Record> ReadByKey(const Value& key);
    [[noreturn]] static void ThrowNotFound(const Value& key);
    void KeepCopyInStep(const Record& record, CopySink* copy);
    void BindRecord(Statement& s, const Record& record, int first) const;
    // fields: the fields the statement's columns hold, in their order; empty for all of them.
    class RowTexts;
    // A row in a layout of the table's fields; texts shares the strings of a read of many rows.
    [[nodiscard]] Record ReadRow(const Statement& s, const std::vector<int>& fields, const TableDef& layout,
                                 RowTexts* texts = nullptr) const;
    [[nodiscard]] Record ReadRow(const Statement& s, const std::vector<int>& fields = {}) const {
        return ReadRow(s, fields, m_def);
    }
    // columns: a column list other than all fields in definition order.
    [[nodiscard]] QString SelectSql(const Query& query, int limit, const QString& columns = QString()) const;
    // The prepared select of a query's shape (its fields, operators, order and limit; not its values),
    // made once per opening of the table.
    struct QueryStatement {
        std::shared_ptr<Statement> statement;
        QString sql;
        bool busy = false;  // a scan is stepping it
    };
    [[nodiscard]] std::shared_ptr<QueryStatement> StatementFor(const Query& query, int limit);
    class StatementUse;
    void BindQuery(Statement& s, const Query& query) const;
    [[nodiscard]] std::uint32_t CounterFloor(std::uint32_t location);
    [[nodiscard]] bool LinkTaken(const QString& link);
    // The update that writes these fields (positions, in order) of the record with the bound key.
    [[nodiscard]] Statement& UpdateStatementFor(const std::vector<int>& fields);
    [[nodiscard]] QString CompareExpr(int field) const;

    Database& m_db;
    QString m_tableName;
    DefineHandler m_onDefineFields;
    bool m_dataModule;
    bool m_open = false;
    TableDef m_def;
    int m_linkPosition = -1;
    int m_auditStart = -1;
    int m_keyPosition = -1;
    QString m_keyFieldName;
    std::vector<std::pair<QString, int>> m_identifiers;
    std::vector<bool> m_noCase;
    std::optional<Record> m_current;
    QString m_lastChange;
    QString m_columnList;
    QString m_insertSql;
    QString m_updateSql;
    QString m_deleteSql;
    std::shared_ptr<Statement> m_insertStatement;
    std::shared_ptr<Statement> m_updateStatement;
    // The updates of the field sets UpdateImage has written, by the sets' positions.
    static constexpr qsizetype kMaxPartialUpdates = 64;
    QHash<QByteArray, std::shared_ptr<Statement>> m_partialUpdates;
    QString m_updateWhere;
    std::shared_ptr<Statement> m_deleteStatement;
    std::shared_ptr<Statement> m_floorStatement;
    QHash<QByteArray, std::shared_ptr<QueryStatement>> m_queries;
    int m_idPosition = -1;       // the field "ID" when an index "ID" forbids duplicates
    bool m_logsAdds = true;      // Log, In and ID write no "Add record" entry
    bool m_logsChanges = true;   // ID writes no "Change record" entry
    std::optional<TableDef> m_previous;
    std::vector<CalcField> m_calcFields;
    std::vector<LookupField> m_lookupFields;
};

}  // namespace horvik
