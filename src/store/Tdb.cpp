/*
 * Opens one table of the database and carries its reads and writes. OpenChecked comes first: it
 * has the definition built, creates or restructures the table where needed, and lets AfterOpen
 * derive the key and link positions and the SQL texts that everything else relies on. A read turns
 * a Query into SQL, takes a cached statement, binds the values and has ReadRow build records from
 * the rows. A write runs in a Transaction that also covers the ID check, the link, the audit
 * stamps and the log entry. m_current holds the record last located or written, and DeleteLogged
 * takes its key from there.
 */
#include "store/Tdb.h"

#include "core/HorvikError.h"
#include "core/Link.h"
#include "core/LogCodes.h"
#include "core/Version.h"
#include "store/ChangeText.h"
#include "store/Database.h"
#include "store/Restructure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace horvik {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The blanks on both sides belong to the result, because SelectSql joins it between the column and
// the parameter without adding any.
QString OpText(CompareOp op) {
    switch (op) {
        case CompareOp::Equal: return QStringLiteral(" = ");
        case CompareOp::NotEqual: return QStringLiteral(" <> ");
        case CompareOp::Less: return QStringLiteral(" < ");
        case CompareOp::LessOrEqual: return QStringLiteral(" <= ");
        case CompareOp::Greater: return QStringLiteral(" > ");
        case CompareOp::GreaterOrEqual: return QStringLiteral(" >= ");
    }
    return QStringLiteral(" = ");
}

}  // namespace

Tdb::Tdb(Database& db, QString tableName, DefineHandler onDefineFields, bool dataModule)
    : m_db(db), m_tableName(std::move(tableName)), m_onDefineFields(std::move(onDefineFields)),
      m_dataModule(dataModule) {}

// Starts from an empty TableDef each time, so opening again does not add the fields twice. The
// version stamp is set before the handler runs; OpenChecked later hands the stamp of the stored
// definition to onRestructure.
void Tdb::BuildDefinition() {
    m_def = TableDef(m_tableName);
    m_def.SetVersionStamp(VersionText());
    if (!m_onDefineFields) {
        throw HorvikError(QStringLiteral("No file definition for ") + m_tableName, 0, true);
    }
    m_onDefineFields(m_def);
}

void Tdb::OpenChecked() {
    // An open table returns at once, so the creation, restructuring and field handlers below run
    // once per opening; Close makes them due again.
    if (m_open) return;
    // Creating or restructuring a table writes past the link counters.
    m_db.ForgetRememberedCounters();
    BuildDefinition();
    Engine& engine = m_db.Db();
    {
        // Two workstations may meet a new database at once: the second finds the table made.
        Transaction tx(m_db);
        // The test, the creation and the storing of the definition share one transaction, because
        // a table without its stored definition is refused further down.
        if (!engine.TableExists(m_tableName)) {
            try {
                engine.CreateTable(m_def);
                m_db.StoreDefinition(m_def);
            } catch (const HorvikError& e) {
                throw HorvikError(e.TextWithCode(), 0, true);
            }
        }
        tx.Commit();
    }
    std::optional<TableDef> stored = m_db.StoredDefinition(m_tableName);
    if (!stored) {
        // Without its stored definition nothing says which columns hold what: never guess over data.
        throw HorvikError(QStringLiteral("The table ") + m_tableName + QStringLiteral(" has no stored definition."), 0,
                          true);
    }
    // The table on disk still has the stored layout while m_def has the wanted one. A difference
    // must be resolved before AfterOpen, whose SQL names the columns of m_def.
    const bool restructure = !DefinitionDifferences(*stored, m_def).isEmpty();
    if (restructure) {
        if (!m_db.restructure) {
            throw HorvikError(QStringLiteral("The table ") + m_tableName +
                                  QStringLiteral(" was defined by another version and cannot be opened."),
                              0, true);
        }
        // The handler runs while m_open is still false and before AfterOpen has derived positions
        // and SQL for the new definition, so it has to work from the two definitions and not from
        // this object's prepared state.
        m_db.restructure(*this, *stored);
        m_previous = stored;
    }
    AfterOpen();
    m_open = true;
    // Emptied before onCreateFields registers them again: NameTaken would otherwise find last
    // opening's entries and drop the new ones, leaving old compute functions in place. m_open is
    // already true here, so both handlers meet an open table.
    m_calcFields.clear();
    m_lookupFields.clear();
    if (onCreateFields) onCreateFields(*this);
    if (restructure && onRestructure) onRestructure(*this, stored->VersionStamp());
}

// Drops the prepared statements but leaves the SQL texts and positions, which AfterOpen builds
// anew at the next opening. The counters are forgotten too, so the next link allocation starts
// from the stored counter and not from a remembered one.
void Tdb::Close() {
    m_open = false;
    m_db.ForgetRememberedCounters();
    // A closed table may be replaced or restructured before it opens again.
    m_insertStatement.reset();
    m_updateStatement.reset();
    m_partialUpdates.clear();
    m_deleteStatement.reset();
    m_floorStatement.reset();
    m_queries.clear();
}

namespace {

// Stored columns, calculated fields and lookup fields share one set of names, and this is checked
// before either list grows. A name therefore stands for one thing in DerivedValue, whichever list
// it searches first.
bool NameTaken(const TableDef& def, const std::vector<Tdb::CalcField>& calc,
               const std::vector<Tdb::LookupField>& lookup, const QString& name) {
    if (def.HasField(name)) return true;
    for (const auto& c : calc) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    for (const auto& l : lookup) {
        if (l.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

}  // namespace

// The first registration of a name wins; a later one, or one named like a stored field, is ignored
// without an error.
void Tdb::AddCalcField(const QString& name, FieldKind kind, std::function<Value(const Record&)> compute) {
    if (NameTaken(m_def, m_calcFields, m_lookupFields, name)) return;
    m_calcFields.push_back({name, kind, std::move(compute)});
}

void Tdb::AddLookupField(const QString& name, const QString& linkField, const QString& targetTable) {
    if (NameTaken(m_def, m_calcFields, m_lookupFields, name)) return;
    m_lookupFields.push_back({name, linkField, targetTable});
}

// An empty optional means that no derived field has this name. A field that exists but has nothing
// to show still returns a Value, so callers can tell the two apart.
std::optional<Value> Tdb::DerivedValue(const QString& name, const Record& record) const {
    for (const auto& c : m_calcFields) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return c.compute ? c.compute(record) : Value();
    }
    for (const auto& l : m_lookupFields) {
        if (l.name.compare(name, Qt::CaseInsensitive) != 0) continue;
        Tdb* target = m_db.FindTable(l.targetTable);
        const QString link = record.ByName(l.linkField).ToString();
        // The target must be open because its link position is set by its own AfterOpen. A missing
        // table, a closed one or an empty link all give an empty text instead of an error.
        if (target == nullptr || !target->IsOpen() || Link::IsEmpty(link) || target->LinkPosition() < 0) {
            return Value(QString());
        }
        std::optional<Record> found = target->First(Query().Equals(target->LinkPosition(), link));
        // Shows the ID of the linked record, cut to 50 characters; a link that leads to no record
        // gives an empty text.
        return Value(found ? found->ByName(QStringLiteral("ID")).ToString().left(50) : QString());
    }
    return std::nullopt;
}

// Derives everything that depends on the field order of m_def: positions, case rules, SQL texts
// and logging flags. It must run again whenever m_def changes, since a kept position or statement
// would then point at the wrong column.
void Tdb::AfterOpen() {
    const int linkPos = m_def.FieldIndex(QStringLiteral("Link"));
    // A field named Link counts only when its kind is Link as well; otherwise the position is -1
    // and AllocateLink leaves the record alone.
    m_linkPosition = linkPos >= 0 && m_def.Field(linkPos).kind == FieldKind::Link ? linkPos : -1;
    m_auditStart = m_def.AuditStart();

    m_keyFieldName.clear();
    // The name of the key index is taken as the name of the key field; with several key indexes
    // the last one counts. If no field has that name, the key falls back to Link, then to ID, then
    // to none. Without a key the position is -1, no update or delete SQL is built here, and
    // ReadByKey throws.
    for (const IndexDef& ix : m_def.Indexes()) {
        if (ix.IsKey()) m_keyFieldName = ix.name;
    }
    if (m_keyFieldName.isEmpty() || !m_def.HasField(m_keyFieldName)) {
        if (m_linkPosition >= 0) {
            m_keyFieldName = QStringLiteral("Link");
        } else if (m_def.HasField(QStringLiteral("ID"))) {
            m_keyFieldName = m_def.Field(m_def.FieldIndex(QStringLiteral("ID"))).name;
        } else {
            m_keyFieldName.clear();
        }
    }
    m_keyPosition = m_keyFieldName.isEmpty() ? -1 : m_def.FieldIndex(m_keyFieldName);

    m_identifiers.clear();
    m_noCase.assign(m_def.Fields().size(), false);
    for (int i = 0; i < m_def.FieldCount(); ++i) {
        const FieldDef& f = m_def.Field(i);
        if (f.kind == FieldKind::Enum) m_db.Enums().Register(f.name, f.enumItems);
        m_identifiers.emplace_back(FieldIdentifier(f.name), i);
        // The first index that leads with the field decides, and later ones are not looked at. If
        // a case-sensitive index on name is listed before a case-insensitive one, name is compared
        // with case. Fields that are not text stay false whatever the index says.
        for (const IndexDef& ix : m_def.Indexes()) {
            if (!ix.fields.isEmpty() && ix.fields.front().compare(f.name, Qt::CaseInsensitive) == 0) {
                m_noCase[static_cast<std::size_t>(i)] = ix.IsCaseInsensitive() && f.IsText();
                break;
            }
        }
    }
    // FieldByIdentifier does a binary search over this list, so both must use the same
    // case-insensitive comparison.
    std::sort(m_identifiers.begin(), m_identifiers.end(),
              [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });

    QStringList columns;
    QStringList params;
    QStringList sets;
    for (const FieldDef& f : m_def.Fields()) {
        columns << Engine::Quote(f.name);
        params << QStringLiteral("?");
        sets << Engine::Quote(f.name) + QStringLiteral(" = ?");
    }
    const QString table = Engine::Quote(m_tableName);
    m_columnList = columns.join(QStringLiteral(", "));
    m_insertSql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + m_columnList +
                  QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QLatin1Char(')');
    // The key's parameter follows those of the SET list: with 3 fields, the values are parameters
    // 1 to 3 and the key is 4. The WHERE part is kept separately for UpdateStatementFor, which
    // puts a shorter SET list before it.
    if (m_keyPosition >= 0) {
        QString where = QStringLiteral(" WHERE ") + CompareExpr(m_keyPosition) + QStringLiteral(" = ") +
                        (m_noCase[static_cast<std::size_t>(m_keyPosition)] ? m_db.Db().NoCaseParameter()
                                                                           : QStringLiteral("?"));
        m_updateSql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + where;
        m_updateWhere = where;
        m_deleteSql = QStringLiteral("DELETE FROM ") + table + where;
    }

    // The statements name the columns of the definition they were made for.
    m_insertStatement.reset();
    m_updateStatement.reset();
    m_partialUpdates.clear();
    m_deleteStatement.reset();
    m_floorStatement.reset();
    m_queries.clear();
    // IDs are kept unique only where the definition has a unique index named ID; otherwise
    // m_idPosition is -1 and MakeIDUnique returns at once.
    const int idPos = m_def.FieldIndex(QStringLiteral("id"));
    const IndexDef* idIndex = m_def.FindIndex(QStringLiteral("ID"));
    m_idPosition = idPos >= 0 && idIndex != nullptr && idIndex->IsUnique() ? idPos : -1;
    auto named = [this](const char* n) { return m_tableName.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    // Adding to Log, In or ID writes no log entry, and changing a record is exempt only for ID.
    // Deletes consult neither flag, only ShouldLog.
    m_logsAdds = !named("Log") && !named("In") && !named("ID");
    m_logsChanges = !named("ID");

    // A table object outside the data module takes these settings from the instance registered
    // under the same name. They are taken at opening, so what is set there later does not reach
    // this object until it opens again.
    if (!m_dataModule) {
        if (Tdb* main = m_db.FindTable(m_tableName); main != nullptr && main != this) {
            screenClass = main->screenClass;
            recordCaption = main->recordCaption;
            infoExpression = main->infoExpression;
            rights = main->rights;
        }
    }
}

// Binary search over the list sorted in AfterOpen; gives the field's position in the definition,
// or -1 when no field has this identifier.
int Tdb::FieldByIdentifier(const QString& identifier) const {
    auto it = std::lower_bound(m_identifiers.begin(), m_identifiers.end(), identifier,
                               [](const auto& e, const QString& id) { return e.first.compare(id, Qt::CaseInsensitive) < 0; });
    if (it == m_identifiers.end() || it->first.compare(identifier, Qt::CaseInsensitive) != 0) return -1;
    return it->second;
}

bool Tdb::IsCaseInsensitive(int field) const {
    return field >= 0 && static_cast<std::size_t>(field) < m_noCase.size() && m_noCase[static_cast<std::size_t>(field)];
}

// The column side of a comparison. Wherever the field ignores case, the value side must use
// NoCaseParameter under the same test, as SelectSql and AfterOpen do, or the two sides would be
// compared in different forms.
QString Tdb::CompareExpr(int field) const {
    QString column = Engine::Quote(m_def.Field(field).name);
    return IsCaseInsensitive(field) ? m_db.Db().NoCaseColumn(column) : column;
}

// ---- reading ----

void Tdb::BindRecord(Statement& s, const Record& record, int first) const {
    // Parameters follow the field order of the definition, the same order in which AfterOpen lists
    // the columns of the insert and of the full update. The image must therefore have this table's
    // layout.
    for (int i = 0; i < m_def.FieldCount(); ++i) s.Bind(first + i, record.Get(i));
}

// The texts of one read of many rows, one string per distinct value of a column: the workstations,
// employees, jobs and departments of time records repeat from row to row, and a string already made
// costs neither the decoding nor the memory again. The key column, whose values never repeat, is left
// out, and a column stops collecting once it has shown this many distinct values.
class Tdb::RowTexts {
public:
    static constexpr qsizetype kMaxDistinct = 1024;

    RowTexts(const TableDef& layout, int keyPosition) : m_columns(layout.Fields().size()) {
        m_empties.reserve(m_columns.size());
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            // Only text columns other than the key collect; for the rest Text returns null and the
            // caller converts the column itself.
            m_columns[i].used = layout.Fields()[i].IsText() && static_cast<int>(i) != keyPosition;
            m_empties.push_back(Record::EmptyValueOf(layout.Fields()[i]));
        }
    }

    // A row of the layout's empty values, which a read starts from and fills where a column holds one.
    [[nodiscard]] const std::vector<Value>& Empties() const { return m_empties; }

    // The text of the bytes for a field (by its position), cut to the field's width; null when the field
    // collects none. It is the collected string itself, valid until the next call, so the caller's copy
    // is the only one made.
    [[nodiscard]] const QString* Text(int field, const Statement& s, int column, int width) {
        Column& own = m_columns[static_cast<std::size_t>(field)];
        if (!own.used) return nullptr;
        const std::optional<QByteArrayView> bytes = s.Utf8(column);
        if (!bytes) return nullptr;
        // The lookup wraps the statement's own bytes without copying them. Only an insert makes a
        // copy, through toByteArray, because a stored key must outlive the row while the
        // statement's bytes need not.
        const auto found = own.texts.constFind(QByteArray::fromRawData(bytes->data(), bytes->size()));
        if (found != own.texts.constEnd()) return &*found;
        QString t = QString::fromUtf8(*bytes);
        // The cut is made on the decoded string, so the width counts QString characters and not
        // UTF-8 bytes. The hash key stays the uncut bytes.
        if (width > 0 && t.size() > width) t.truncate(width);
        // Once 1024 texts are held, they are still found above, but a new one goes into the single
        // uncollected string, which the next new text of that column overwrites.
        if (own.texts.size() < kMaxDistinct) return &*own.texts.insert(bytes->toByteArray(), std::move(t));
        own.uncollected = std::move(t);
        return &own.uncollected;
    }

private:
    struct Column {
        bool used = false;
        QHash<QByteArray, QString> texts;
        // A text once the column has stopped collecting.
        QString uncollected;
    };
    std::vector<Column> m_columns;
    std::vector<Value> m_empties;
};

namespace {

// A column read straight into the kind and width its field stores, as Record::Set would leave it, so a
// row costs one conversion a field.
Value ColumnValue(const Statement& s, int c, const FieldDef& f) {
    // Each kind brings the raw column into the range its field can hold. ReadRow handles NULL
    // before it comes here, so a stored zero and a missing value stay distinct until then.
    switch (f.kind) {
        case FieldKind::Link:
        case FieldKind::Text: {
            QString t = s.Text(c);
            if (f.size > 0 && t.size() > f.size) t.truncate(f.size);
            return Value(t);
        }
        case FieldKind::Memo: return Value(s.Text(c));
        // Out-of-range values are clamped to the nearest limit: 70000 becomes 65535 and -5 becomes
        // 0. Integer, below, keeps the low 32 bits instead, so 4294967297 reads as 1.
        case FieldKind::Word: return Value(std::clamp<std::int64_t>(s.Int64(c), 0, 65535));
        case FieldKind::Integer: return Value(static_cast<std::int64_t>(static_cast<std::int32_t>(s.Int64(c))));
        case FieldKind::Enum: return Value(s.Int64(c));
        case FieldKind::Boolean: return Value(s.Int64(c) != 0);
        case FieldKind::Float: return Value(s.Double(c));
        case FieldKind::Money: return Value(Money::FromUnits(s.Int64(c)));
        case FieldKind::DateTime: return Value(DateTime(s.Double(c)));
        // Only the whole days are kept, so 45000.75 reads as 45000; the Time case keeps the other
        // part, 0.75. Its fabs makes the fraction positive for a negative number too: -1.25 gives
        // 0.25.
        case FieldKind::Date: return Value(DateTime(std::trunc(s.Double(c))));
        case FieldKind::Time: {
            const double d = s.Double(c);
            return Value(DateTime(std::fabs(d - std::trunc(d))));
        }
        case FieldKind::Blob: return Value(s.Bytes(c));
    }
    return Value();
}

}  // namespace

// With an empty field list, column i is field i of the layout. Otherwise column i holds fields[i],
// and every field not listed keeps its empty value, so the record has the full layout either way.
// The texts may be null, as in First, where a single row has nothing to share.
Record Tdb::ReadRow(const Statement& s, const std::vector<int>& fields, const TableDef& layout,
                    RowTexts* texts) const {
    const auto read = [&](int column, int field) {
        const FieldDef& f = layout.Field(field);
        const QString* t = texts != nullptr ? texts->Text(field, s, column, f.size) : nullptr;
        return t != nullptr ? Value(*t) : ColumnValue(s, column, f);
    };
    std::vector<Value> values;
    // Appending in order works only because no field is skipped. With a field list the columns may
    // come in another order, so the path below fills a complete row of empty values by position.
    if (texts != nullptr && fields.empty()) {
        // Every field from its own column: each value is made once, in its place.
        const std::vector<Value>& empties = texts->Empties();
        values.reserve(empties.size());
        for (int column = 0; column < layout.FieldCount(); ++column) {
            if (s.IsNull(column)) {
                values.push_back(empties[static_cast<std::size_t>(column)]);
            } else {
                values.push_back(read(column, column));
            }
        }
        return Record(&layout, std::move(values));
    }
    if (texts != nullptr) {
        values = texts->Empties();
    } else {
        values.reserve(layout.Fields().size());
        for (const FieldDef& f : layout.Fields()) values.push_back(Record::EmptyValueOf(f));
    }
    const int count = fields.empty() ? layout.FieldCount() : static_cast<int>(fields.size());
    for (int column = 0; column < count; ++column) {
        // A NULL leaves the empty value already in place, so a record holds the value of its
        // field's kind and not a missing one.
        if (s.IsNull(column)) continue;
        const int field = fields.empty() ? column : fields[static_cast<std::size_t>(column)];
        values[static_cast<std::size_t>(field)] = read(column, field);
    }
    return Record(&layout, std::move(values));
}

// Columns given by the caller come first, then the query's own field list, then all columns. The
// conditions become parameters in the order of the query's list, and BindQuery relies on that
// order. A limit of 0 or less means no LIMIT.
QString Tdb::SelectSql(const Query& query, int limit, const QString& columns) const {
    QString selected = columns;
    if (selected.isEmpty() && !query.FieldList().empty()) {
        QStringList names;
        for (const int f : query.FieldList()) names << Engine::Quote(m_def.Field(f).name);
        selected = names.join(QStringLiteral(", "));
    }
    QString sql = QStringLiteral("SELECT ") + (selected.isEmpty() ? m_columnList : selected) + QStringLiteral(" FROM ") +
                  Engine::Quote(m_tableName);
    QStringList where;
    for (const Query::Condition& c : query.Conditions()) {
        where << CompareExpr(c.field) + OpText(c.op) +
                     (IsCaseInsensitive(c.field) ? m_db.Db().NoCaseParameter() : QStringLiteral("?"));
    }
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    QStringList order;
    if (!query.IndexName().isEmpty()) {
        const IndexDef* ix = m_def.FindIndex(query.IndexName());
        if (ix == nullptr) throw HorvikError(QStringLiteral("Index ") + query.IndexName() + QStringLiteral(" not found"));
        // The two flags cancel out: a descending index read in descending sense of the query gives
        // ascending order, and either flag alone gives DESC. The result applies to all fields of
        // the index alike.
        bool desc = ix->IsDescending() != query.IndexDescending();
        for (const QString& f : ix->fields) {
            order << CompareExpr(m_def.FieldIndex(f)) + (desc ? QStringLiteral(" DESC") : QString());
        }
        // Equal entries come in key order, as in the index's own tree.
        if (!m_def.Built(*ix) && m_keyPosition >= 0) {
            order << CompareExpr(m_keyPosition) + (desc ? QStringLiteral(" DESC") : QString());
        }
    }
    // The query's own orders come after those of the index, so they only decide between rows the
    // index order leaves equal.
    for (const Query::Order& o : query.Orders()) {
        order << CompareExpr(o.field) + (o.descending ? QStringLiteral(" DESC") : QString());
    }
    if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    if (limit > 0) sql += QStringLiteral(" LIMIT ") + QString::number(limit);
    return sql;
}

namespace {

// Enough for every query shape the program uses on one table; a caller that makes shapes without end
// (a typed filter) starts the cache afresh instead of growing it.
constexpr qsizetype kMaxQueryStatements = 64;

// Two queries with the same key must produce the same SQL text, so everything SelectSql looks at
// goes in: limit, fields, operators, orders and index. The condition values stay out, because they
// are bound at each use. The counts before the lists keep neighbouring lists apart, and the index
// name can go without one because it comes last.
QByteArray ShapeKey(const Query& query, int limit) {
    QByteArray key;
    key.reserve(64);
    auto add = [&key](int n) { key.append(reinterpret_cast<const char*>(&n), sizeof n); };
    add(limit);
    add(static_cast<int>(query.Conditions().size()));
    for (const Query::Condition& c : query.Conditions()) {
        add(c.field);
        add(static_cast<int>(c.op));
    }
    add(static_cast<int>(query.Orders().size()));
    // A descending order is stored as -1 minus the field, so field 0 becomes -1 and field 3
    // becomes -4. A plain minus sign could not tell field 0 ascending from field 0 descending.
    for (const Query::Order& o : query.Orders()) add(o.descending ? -1 - o.field : o.field);
    add(query.IndexDescending() ? 1 : 0);
    add(static_cast<int>(query.FieldList().size()));
    for (const int f : query.FieldList()) add(f);
    key.append(query.IndexName().toUtf8());
    return key;
}

}  // namespace

// Hands out a cached select for one use: a fresh one of its own while another use still steps it
// (a visitor that reads the table again), and resets it when done so no read stays open.
class Tdb::StatementUse {
public:
    // Holding the shared pointer keeps the entry alive even if a visitor's nested query empties
    // m_queries, or closes the table, while this use is still stepping.
    StatementUse(std::shared_ptr<QueryStatement> cached, Engine& engine) : m_cached(std::move(cached)) {
        if (m_cached->busy) {
            m_own = engine.Prepare(m_cached->sql);
            m_statement = m_own.get();
        } else {
            m_cached->busy = true;
            m_statement = m_cached->statement.get();
            m_statement->Reset();
        }
    }
    ~StatementUse() {
        m_statement->Reset();
        // Only the use that set the busy flag clears it. A nested use with its own statement must
        // leave it set, since the outer scan is still stepping the cached one.
        if (!m_own) m_cached->busy = false;
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    Statement& operator*() const { return *m_statement; }

private:
    std::shared_ptr<QueryStatement> m_cached;
    std::unique_ptr<Statement> m_own;
    Statement* m_statement = nullptr;
};

// Returns an entry that may be in use; callers pass it to StatementUse, which decides whether its
// statement can be stepped. Values of an earlier use may still be bound, so BindQuery has to
// follow.
std::shared_ptr<Tdb::QueryStatement> Tdb::StatementFor(const Query& query, int limit) {
    const QByteArray key = ShapeKey(query, limit);
    auto it = m_queries.constFind(key);
    if (it != m_queries.constEnd()) return *it;
    auto made = std::make_shared<QueryStatement>();
    made->sql = SelectSql(query, limit);
    // Statements of this table alone: the engine's shared cache would let another instance of the table
    // reset a statement under a running scan.
    made->statement = m_db.Db().Prepare(made->sql);
    // Clearing drops only the cache's share of each entry, so a statement in use lives on through
    // its StatementUse. Preparing comes first, so SQL that fails to prepare costs the cache
    // nothing.
    if (m_queries.size() >= kMaxQueryStatements) m_queries.clear();
    m_queries.insert(key, made);
    return made;
}

// Numbers the parameters from 1 in the order in which SelectSql wrote the conditions. Each value
// is first normalized for its field, so that it is compared in the form the column stores.
void Tdb::BindQuery(Statement& s, const Query& query) const {
    int n = 1;
    for (const Query::Condition& c : query.Conditions()) s.Bind(n++, Record::Normalize(m_def.Field(c.field), c.value));
}

// Rows are read one at a time while the statement stays open, so a visitor that reads the same
// table again gets a second statement through StatementUse. Returning false ends the scan. Unlike
// Select and First it runs outside Retrying: rows already handed to the visitor could not be taken
// back.
void Tdb::Scan(const Query& query, const std::function<bool(const Record&)>& visit) {
    StatementUse s(StatementFor(query, query.LimitCount()), m_db.Db());
    BindQuery(*s, query);
    RowTexts texts(m_def, m_keyPosition);
    while ((*s).Step()) {
        if (!visit(ReadRow(*s, query.FieldList(), m_def, &texts))) break;
    }
}

void Tdb::ScanAs(const Query& query, const TableDef& layout, const std::function<bool(Record&&)>& visit) {
    // The columns are selected by the positions of m_def but read by those of the given layout, so
    // both must have the same fields or values would land in the wrong ones.
    if (!layout.HasSameFields(m_def)) {
        throw HorvikError(QStringLiteral("The fields of ") + layout.TableName() + QStringLiteral(" are not those of ") +
                          m_tableName);
    }
    StatementUse s(StatementFor(query, query.LimitCount()), m_db.Db());
    BindQuery(*s, query);
    RowTexts texts(layout, m_keyPosition);
    while ((*s).Step()) {
        if (!visit(ReadRow(*s, query.FieldList(), layout, &texts))) break;
    }
}

std::vector<Record> Tdb::Select(const Query& query) {
    // The result list is made inside the lambda, so a repeated run starts from an empty list and
    // returns no row twice.
    return m_db.Retrying([&] {
        std::vector<Record> out;
        StatementUse s(StatementFor(query, query.LimitCount()), m_db.Db());
        BindQuery(*s, query);
        RowTexts texts(m_def, m_keyPosition);
        while ((*s).Step()) out.push_back(ReadRow(*s, query.FieldList(), m_def, &texts));
        return out;
    });
}

// Uses a limit of 1 whatever limit the query carries. The limit is part of the shape key, so the
// statement is cached apart from the one Select uses for the same query.
std::optional<Record> Tdb::First(const Query& query) {
    return m_db.Retrying([&] {
        StatementUse s(StatementFor(query, 1), m_db.Db());
        BindQuery(*s, query);
        std::optional<Record> out;
        if ((*s).Step()) out = ReadRow(*s, query.FieldList());
        return out;
    });
}

std::int64_t Tdb::RecordCount() {
    Statement& s = m_db.Db().Cached(QStringLiteral("SELECT COUNT(*) FROM ") + Engine::Quote(m_tableName));
    std::int64_t n = s.Step() ? s.Int64(0) : 0;
    s.Reset();
    return n;
}

// Without a current record the image is left as it was; a failed FindImage, by contrast, clears
// it.
bool Tdb::LoadImage(Record& image) const {
    if (!m_current) return false;
    image = *m_current;
    return true;
}

bool Tdb::FindImage(const QString& fieldName, const Value& value, Record& image) {
    return FindImage(m_def.FieldIndex(fieldName), value, image);
}

// A search that finds nothing also empties m_current, so a delete cannot act on the record located
// before. An unknown field (-1) returns before the search and leaves m_current unchanged.
bool Tdb::FindImage(int field, const Value& value, Record& image) {
    if (field < 0) {
        ClearImage(image);
        return false;
    }
    m_current = First(Query().Equals(field, value));
    if (!m_current) {
        ClearImage(image);
        return false;
    }
    image = *m_current;
    return true;
}

std::optional<Record> Tdb::ReadByKey(const Value& key) {
    if (m_keyPosition < 0) throw HorvikError(QStringLiteral("Table ") + m_tableName + QStringLiteral(" has no key field"));
    return First(Query().Equals(m_keyPosition, key));
}

void Tdb::ThrowNotFound(const Value& key) {
    throw HorvikError(QStringLiteral("Edit record with key \"") + key.ToString() +
                      QStringLiteral("\" not found.  It may have been deleted by another user on your network."));
}

// ReadByKey leaves m_current alone; this one replaces it, and only once the record was found, so a
// failure keeps the earlier one.
void Tdb::LocateForEdit(const Value& key) {
    std::optional<Record> found = ReadByKey(key);
    if (!found) ThrowNotFound(key);
    m_current = std::move(found);
}

Value Tdb::KeyOf(const Record& image) const {
    if (m_keyPosition < 0) return Value();
    return image.Get(m_keyPosition);
}

QString Tdb::InfoText(const Record& record) const {
    int id = m_def.FieldIndex(QStringLiteral("ID"));
    int name = m_def.FieldIndex(QStringLiteral("name"));
    if (name < 0) name = m_def.FieldIndex(QStringLiteral("description"));
    QString text;
    // With both fields the text is, for example, "12 - Bolt", and it is never empty because of the
    // separator. The info expression further down is therefore reached only when one of the
    // fields, or both, are missing from the definition.
    if (id >= 0 && name >= 0) {
        text = record.Text(id) + QStringLiteral(" - ") + record.Text(name);
    } else if (id >= 0) {
        text = record.Text(id);
    } else if (name >= 0) {
        text = record.Text(name);
    }
    if (!text.isEmpty()) return text;
    if (infoExpression.isEmpty() || m_db.InfoEvaluator() == nullptr) return QStringLiteral("No Infostr set");
    return m_db.InfoEvaluator()->Evaluate(*this, record, infoExpression);
}

QString Tdb::InfoText() const { return m_current ? InfoText(*m_current) : QString(); }

// ---- the write path ----

bool Tdb::LinkTaken(const QString& link) {
    return First(Query().Equals(m_linkPosition, link)).has_value();
}

std::uint32_t Tdb::CounterFloor(std::uint32_t location) {
    // The last link below the next location's first one belongs to this location, or to one below it.
    const Query query = Query()
                            .Where(m_linkPosition, CompareOp::Less, Link::Make(location + 1, 0))
                            .OrderBy(m_linkPosition, true);
    // Only the link is read: this runs in every transaction that hands one out.
    if (!m_floorStatement) {
        m_floorStatement = m_db.Db().Prepare(SelectSql(query, 1, Engine::Quote(m_def.Field(m_linkPosition).name)));
    }
    Statement& s = *m_floorStatement;
    s.Reset();
    BindQuery(s, query);
    const QString link = s.Step() ? s.Text(0) : QString();
    s.Reset();
    // The search finds the highest link below the next location's range, which may belong to a
    // lower location; then this one has none yet and starts at 1. If its highest link has counter
    // 41, the result is 42.
    if (link.isEmpty() || !link.startsWith(Link::Prefix(location), Qt::CaseInsensitive)) return 1;
    std::optional<std::uint32_t> counter = Link::CounterOf(link);
    return counter ? *counter + 1 : 1;
}

// Gives the image a link and moves the table's counter in the same transaction. The counter comes
// from the first source that has it: the one the database holds now, the remembered one, then the
// stored one. A supplied link is kept if no record has it; an empty or taken one is replaced.
void Tdb::AllocateLink(Record& image) {
    if (m_linkPosition < 0) return;
    Transaction tx(m_db);
    const std::uint32_t location = m_db.Context().location;
    Database::CounterState state;
    if (Database::CounterState* cached = m_db.Counter(m_tableName)) {
        state = *cached;
    } else if (const Database::CounterState* remembered = m_db.RememberedCounter(m_tableName)) {
        state = *remembered;
    } else {
        state.next = m_db.StoredCounter(CounterFieldName());
    }

    const QString link = image.Text(m_linkPosition);
    if (!Link::IsEmpty(link) && !LinkTaken(link)) {
        // A free link made elsewhere is kept; this location's counter moves past it, whatever its prefix.
        if (std::optional<std::uint32_t> counter = Link::CounterOf(link)) {
            // The counter only moves up: with next at 10, a link with counter 25 makes it 26, and
            // one with counter 5 leaves it at 10.
            state.next = std::max(state.next, *counter + 1);
        }
        m_db.SetCounter(m_tableName, state);
        tx.Commit();
        return;
    }
    state.next = std::max<std::uint32_t>(state.next, 1);
    // The highest existing link is looked up once and the flag travels with the counter state, so
    // later allocations skip the search for as long as that state is kept. This is why code that
    // writes links past the counters must call ForgetRememberedCounters.
    if (!state.floored) {
        state.next = std::max(state.next, CounterFloor(location));
        state.floored = true;
    }
    image.Set(m_linkPosition, Link::Make(location, state.next));
    state.next += 1;
    m_db.SetCounter(m_tableName, state);
    tx.Commit();
}

// Changes the image's ID when another record already has it. For an update the record's own link
// is excluded from the search, as its stored ID would otherwise count as taken.
void Tdb::MakeIDUnique(Record& image, bool isNew) {
    const int idPos = m_idPosition;
    if (idPos < 0) return;
    const FieldDef& f = m_def.Field(idPos);
    const QString ownLink = (!isNew && m_linkPosition >= 0) ? image.Text(m_linkPosition) : QString();

    auto takenByOther = [&](const Value& id) {
        Query q;
        q.Equals(idPos, id);
        if (!ownLink.isEmpty()) q.Where(m_linkPosition, CompareOp::NotEqual, ownLink);
        return First(q).has_value();
    };

    if (f.IsText()) {
        QString base = image.Text(idPos);
        QString suffix;
        int n = 0;
        // Numbers are appended until the ID is free, and the base is shortened to fit the field.
        // With a width of 5 and "ABCDE" taken, it tries "ABCD1", "ABCD2" and so on, then "ABC10".
        while (takenByOther(Value(base + suffix))) {
            suffix = QString::number(++n);
            while (!base.isEmpty() && base.size() + suffix.size() > f.size) base.chop(1);
        }
        image.Set(idPos, Value(base + suffix));
    } else if (f.IsWholeNumber() && isNew) {
        // A taken number becomes the highest one plus 1, so 7 becomes 121 when the highest is 120.
        // This is done for new records only; an update keeps its whole-number ID.
        if (takenByOther(image.Get(idPos))) {
            std::optional<Record> top = First(Query().OrderBy(idPos, true));
            image.Set(idPos, Value(top ? top->Int(idPos) + 1 : 1));
        }
    }
}

// Writes into eight consecutive fields from m_auditStart: the first four at every write, the last
// four only for a new record. Callers must check that m_auditStart is not negative. The time is
// read once, so a new record has the same time in both halves.
void Tdb::StampAudit(Record& image, bool isNew) const {
    const int a = m_auditStart;
    const WorkContext& ctx = m_db.Context();
    const DateTime now = m_db.CurrentTime();
    image.Set(a + 0, Value(static_cast<std::int64_t>(ctx.location)));
    image.Set(a + 1, Value(now));
    image.Set(a + 2, Value(ctx.userLink));
    image.Set(a + 3, Value(ctx.workstation));
    if (!isNew) return;
    image.Set(a + 4, Value(static_cast<std::int64_t>(ctx.location)));
    image.Set(a + 5, Value(now));
    image.Set(a + 6, Value(ctx.userLink));
    if (image.Text(a + 7).isEmpty()) image.Set(a + 7, Value(ctx.workstation));
}

// An entry needs the caller's wish, both database switches, audit fields and a key. A text key
// that is an empty link is refused, as the entry could not name its record, and the Log table must
// be open.
bool Tdb::ShouldLog(bool log, const Value& key) const {
    if (!log || !m_db.changeLog || !m_db.auditStamping || m_auditStart < 0 || m_keyPosition < 0) return false;
    if (m_def.Field(m_keyPosition).IsText() && Link::IsEmpty(key.ToString())) return false;
    Tdb* logTable = m_db.FindTable(QStringLiteral("Log"));
    return logTable != nullptr && logTable->IsOpen();
}

// The sink given by the caller goes before the table's own, and recordChanged is called only when
// there is neither. The record is captured by value, because the action may run after the caller's
// image has changed; this object and the sink are captured as pointers and must still exist then.
void Tdb::KeepCopyInStep(const Record& record, CopySink* copy) {
    if (!m_db.copySync || m_keyPosition < 0) return;
    CopySink* target = copy != nullptr ? copy : ownCopy;
    if (target == nullptr && !m_db.recordChanged) return;
    m_db.AfterCommit([this, target, record] {
        if (target != nullptr) {
            target->SyncCopyRecord(record);
        } else if (m_db.recordChanged) {
            m_db.recordChanged(*this, record);
        }
    });
}

// Fills in the caller's image as it goes, so the caller sees the final ID, link and stamps
// afterwards. All of that has to happen before BindRecord, and the key is read only after
// AllocateLink, which may just have set it.
void Tdb::InsertImage(Record& image, const MemoPairs& memos, bool log, CopySink* copy) {
    Transaction tx(m_db);
    MakeIDUnique(image, true);
    AllocateLink(image);
    if (m_db.auditStamping && m_auditStart >= 0) StampAudit(image, true);
    for (const auto& [name, text] : memos) {
        if (!text.isEmpty() && m_def.HasField(name)) image.Set(name, Value(text));
    }
    if (!m_insertStatement) m_insertStatement = m_db.Db().Shared(m_insertSql);
    Statement& s = *m_insertStatement;
    s.Reset();
    BindRecord(s, image, 1);
    s.Step();
    s.Reset();

    const Value key = KeyOf(image);
    // The entry is written before the commit, so that record and entry are stored together.
    // m_current and the copies follow after it and so never show a record whose commit failed.
    if (m_logsAdds && ShouldLog(log, key)) {
        const QString data = InfoText(image) + kCrLf + AddedRecordText(*this, image, memos);
        const bool manualTime = manualTimeEntry && m_tableName.compare(QStringLiteral("Times"), Qt::CaseInsensitive) == 0;
        m_db.WriteLogEntry(manualTime ? static_cast<int>(LogCode::ManuallyAddTimeRecord) : static_cast<int>(LogCode::AddRecord),
                           manualTime ? QStringLiteral("TIMES") : m_tableName.toUpper(), key.ToString(), data);
    }
    tx.Commit();
    m_current = image;
    KeepCopyInStep(image, copy);
}

// The record is found by the key in the image itself, so this cannot move a record to another key;
// PostDirect takes the old key for that. Returns false, with m_lastChange empty, when nothing
// differs from the stored record.
bool Tdb::UpdateImage(Record& image, const MemoPairs& memos, bool log, CopySink* copy) {
    const Value key = KeyOf(image);
    m_lastChange.clear();
    Transaction tx(m_db);
    LocateForEdit(key);
    const Record old = *m_current;
    // Compared before the audit stamps are set, since a new time stamp would make every save look
    // like a change.
    const QString change = ChangeText(*this, old, image, memos);
    if (change.isEmpty()) return false;
    if (writeGuard) writeGuard(*this, old, &image);

    MakeIDUnique(image, false);
    if (m_auditStart >= 0) {
        // The add half belongs to the insert and is never rewritten.
        for (int i = 4; i < 8; ++i) image.Set(m_auditStart + i, old.Get(m_auditStart + i));
        if (m_db.auditStamping) StampAudit(image, false);
    }
    // Empty memo texts are written here, so that a memo can be cleared; InsertImage skips them
    // because a new record starts out empty.
    for (const auto& [name, text] : memos) {
        if (m_def.HasField(name)) image.Set(name, Value(text));
    }
    // Only the fields that differ from the stored record are written: the engines rewrite the index
    // entries of every column an update names, changed or not, and each costs pages in the commit.
    std::vector<int> changed;
    for (int i = 0; i < m_def.FieldCount(); ++i) {
        if (!(old.Get(i) == image.Get(i))) changed.push_back(i);
    }
    Statement& s = UpdateStatementFor(changed);
    s.Reset();
    int position = 1;
    // Values are bound in the order of the changed list, which is the order UpdateStatementFor
    // gave the SET list, and the key takes the next position. With fields 2 and 5 changed, they
    // are parameters 1 and 2 and the key is 3.
    for (const int field : changed) s.Bind(position++, image.Get(field));
    s.Bind(position, key);
    s.Step();
    s.Reset();

    if (m_logsChanges && ShouldLog(log, key)) {
        m_db.WriteLogEntry(static_cast<int>(LogCode::ChangeRecord), m_tableName.toUpper(), key.ToString(),
                           InfoText(image) + kCrLf + change);
    }
    tx.Commit();
    m_lastChange = change;
    m_current = image;
    KeepCopyInStep(image, copy);
    return true;
}

// Statements are cached by the exact list of field positions. The reference should be used before
// the next call, which may empty the cache.
Statement& Tdb::UpdateStatementFor(const std::vector<int>& fields) {
    QByteArray shape;
    shape.reserve(static_cast<qsizetype>(fields.size() * sizeof(int)));
    for (const int f : fields) shape.append(reinterpret_cast<const char*>(&f), sizeof f);
    auto found = m_partialUpdates.constFind(shape);
    if (found != m_partialUpdates.constEnd()) return **found;
    // Screens change a few fields in a few ways; a caller that changes them in ways without end starts
    // the cache afresh instead of growing it.
    if (m_partialUpdates.size() >= kMaxPartialUpdates) m_partialUpdates.clear();
    QStringList sets;
    for (const int f : fields) sets << Engine::Quote(m_def.Field(f).name) + QStringLiteral(" = ?");
    // A record that differs in nothing but its key's letter case still names one column.
    if (sets.isEmpty()) sets << Engine::Quote(m_def.Field(m_keyPosition).name) + QStringLiteral(" = ") +
                                    Engine::Quote(m_def.Field(m_keyPosition).name);
    const QString sql = QStringLiteral("UPDATE ") + Engine::Quote(m_tableName) + QStringLiteral(" SET ") +
                        sets.join(QStringLiteral(", ")) + m_updateWhere;
    return **m_partialUpdates.insert(shape, m_db.Db().Shared(sql));
}

// Writes the image as it is, with no ID check, link allocation, stamp, log entry or copy. The
// remembered counters are dropped because the image may bring a link they do not know of. With an
// old key all fields are written to the record that has it, so the key itself may change; the old
// key is bound just after the last field.
void Tdb::PostDirect(const Record& image, const std::optional<Value>& oldKey) {
    Transaction tx(m_db);
    m_db.ForgetRememberedCounters();
    Statement& s = m_db.Db().Cached(oldKey ? m_updateSql : m_insertSql);
    BindRecord(s, image, 1);
    if (oldKey) s.Bind(m_def.FieldCount() + 1, *oldKey);
    s.Step();
    s.Reset();
    tx.Commit();
}

void Tdb::DeleteLogged(CopySink* copy, bool log) {
    if (!m_current) throw HorvikError(QStringLiteral("No current record to delete in ") + m_tableName);
    // Taken as a value of its own, because LocateForEdit replaces m_current below and the key is
    // still needed for the delete, the log entry and the copies.
    const Value key = KeyOf(*m_current);
    Transaction tx(m_db);
    const bool logIt = ShouldLog(log, key);
    QString info;
    // The entry and the guard see the record as stored, not as this workstation last saw it.
    if (logIt || writeGuard) LocateForEdit(key);
    if (writeGuard) writeGuard(*this, *m_current, nullptr);
    // The text has to be made while the record is at hand; the entry itself waits until the delete
    // is known to have hit a row.
    if (logIt) info = InfoText(*m_current);
    if (!m_deleteStatement) m_deleteStatement = m_db.Db().Shared(m_deleteSql);
    Statement& s = *m_deleteStatement;
    s.Reset();
    s.Bind(1, key);
    s.Step();
    // Read before the Reset and kept, as it decides whether the record was still there. Zero rows
    // ends in an exception before the log entry and the commit.
    const std::int64_t deleted = s.AffectedRows();
    s.Reset();
    // Unlogged, the delete itself tells whether the record was still there.
    if (deleted == 0) ThrowNotFound(key);
    if (logIt) m_db.WriteLogEntry(static_cast<int>(LogCode::DeleteRecord), m_tableName.toUpper(), key.ToString(), info);
    tx.Commit();
    m_current.reset();

    CopySink* target = copy != nullptr ? copy : ownCopy;
    m_db.AfterCommit([this, target, key] {
        // Unlike after an insert or update, recordDeleted is called even when a sink has already
        // removed its copy.
        if (target != nullptr) target->RemoveCopyRecord(key);
        if (m_db.recordDeleted) m_db.recordDeleted(*this, key);
    });
}

}  // namespace horvik
