#include "reports/formula/CopyResolver.h"
#include "store/ChangeText.h"

#include "reports/formula/Evaluator.h"
#include "store/Caches.h"
#include "store/Database.h"
#include "store/MemTable.h"
#include "store/Tdb.h"

#include <QStringList>

namespace horvik {

namespace {

// The empty value of a field kind, for a walk that found no record or a check without one. An enumerated
// field reads as a name, so its empty value is the empty name: a formula that compares it with a name is of
// the same kind when a script is read as when it runs on a record.
FValue EmptyOf(FieldKind kind) {
    switch (kind) {
        case FieldKind::Word: return FValue::Integer(0, 16);
        case FieldKind::Integer: return FValue::Integer(0, 32);
        case FieldKind::Boolean: return FValue::Boolean(false);
        case FieldKind::Float:
        case FieldKind::Money: return FValue::Number(0.0);
        case FieldKind::DateTime:
        case FieldKind::Date:
        case FieldKind::Time: return FValue::Date(0.0);
        case FieldKind::Enum:
        default: return FValue::String(QString());
    }
}

FValue StoredValue(const FieldDef& field, const Value& v) {
    // A record's unset enumerated field holds position 0 everywhere else (ENUMVAL, the overtime rules), so it
    // reads as the first name, not as an empty one.
    if (field.kind == FieldKind::Enum) {
        const qsizetype position = v.IsEmpty() || v.IsNull() ? 0 : static_cast<qsizetype>(v.ToInteger());
        return FValue::String(field.enumItems.value(position));
    }
    if (v.IsEmpty() || v.IsNull()) return EmptyOf(field.kind);
    // A formula shows a secret no more than the log does: that it is set, never what it holds.
    if (field.secret) return FValue::String(QString::fromLatin1(kSecretMask));
    switch (field.kind) {
        case FieldKind::Link:
        case FieldKind::Text: {
            QString text = v.ToString();
            return FValue::String(text.isEmpty() ? QStringLiteral("<blank>") : text);
        }
        case FieldKind::Memo: {
            QString text = v.ToString();
            text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            return FValue::String(text);
        }
        case FieldKind::Enum:  // read above
        case FieldKind::Word: return FValue::Integer(v.ToInteger(), 16);
        case FieldKind::Integer: return FValue::Integer(v.ToInteger(), 32);
        case FieldKind::Boolean: return FValue::Boolean(v.ToBool());
        case FieldKind::Float:
        case FieldKind::Money: return FValue::Number(v.ToNumber());
        case FieldKind::DateTime:
        case FieldKind::Date:
        case FieldKind::Time: return FValue::Date(v.ToDateTime().Days());
        case FieldKind::Blob: return FValue::String(QString::fromLatin1(v.ToBytes()));
    }
    return FValue();
}

// Where a walk stands; not found once a relation found no record.
struct Walk {
    FormulaSource at;
    bool found = true;
};

}  // namespace

const Record* CopyResolver::FindInCopy(const MemTable& copy, const QString& field, const Value& value) {
    if (copy.KeyField().compare(field, Qt::CaseInsensitive) == 0) return copy.FindByKey(value);
    const int position = copy.Def().FieldIndex(field);
    if (position < 0) return nullptr;
    const QString& name = copy.Def().Field(position).name;
    for (const IndexDef& index : copy.Def().Indexes()) {
        if (!index.fields.isEmpty() && index.fields.first().compare(name, Qt::CaseInsensitive) == 0 &&
            copy.HasIndex(index.name)) {
            const auto rows = copy.Range(index.name, {value}, {value});
            return rows.empty() ? nullptr : rows.front();
        }
    }
    const Record* hit = nullptr;
    const ValueKind kind = value.Kind();
    copy.ForEach(QString(), [&](const Record& r) {
        if (Value::CompareAs(kind, r.Get(position), value) != 0) return true;
        hit = &r;
        return false;
    });
    return hit;
}

QString CopyResolver::InfoTextOf(const QString& tableName, const Record& record) const {
    const Tdb* table = m_db.FindTable(tableName);
    if (table != nullptr && record.IsBound() && record.Def().FieldCount() == table->Def().FieldCount()) {
        return table->InfoText(record);
    }
    return QStringLiteral("No Infostr set");
}

const QStringList& CopyResolver::Segments(const QString& reference) {
    auto it = m_segments.constFind(reference);
    if (it == m_segments.cend()) it = m_segments.insert(reference, reference.split(QLatin1Char('.')));
    return *it;
}

int CopyResolver::FieldOf(const TableDef& def, const QString& name) {
    // A remembered position counts only while the definition there still holds that field: a work table
    // made later may stand at the address of one gone.
    const auto key = std::make_pair(reinterpret_cast<quintptr>(&def), name);
    const auto it = m_fields.constFind(key);
    if (it != m_fields.cend() && *it < def.FieldCount() && def.Field(*it).name.compare(name, Qt::CaseInsensitive) == 0) {
        return *it;
    }
    const int field = def.FieldIndex(name);
    if (field >= 0) m_fields.insert(key, field);
    return field;
}

const tRelNode* CopyResolver::RelationOf(const QString& table, const QString& name) {
    const FormulaRegistry& registry = m_env.Registry();
    if (registry.RelationRegistrations() != m_relationsSeen) {
        m_relations.clear();
        m_relationsSeen = registry.RelationRegistrations();
    }
    const auto key = std::make_pair(table, name);
    auto it = m_relations.constFind(key);
    if (it == m_relations.cend()) it = m_relations.insert(key, registry.RelationByName(table, name));
    return *it;
}

bool CopyResolver::Resolve(Evaluator& state, const QString& reference, const FormulaSource& table, FValue& result) {
    Walk walk{table, table.record != nullptr};
    FormulaSource& w = walk.at;
    // A shared copy: a nested evaluation may add to the remembered paths.
    const QStringList segments = Segments(reference);
    qsizetype first = 0;
    if (segments.size() > 1 && segments.first().compare(QStringLiteral("CURLOC"), Qt::CaseInsensitive) == 0) {
        MemTable& locations = m_copies.LocMem();
        const Record* here = FindInCopy(locations, QStringLiteral("ID"), Value(static_cast<int>(m_env.LocationNumber())));
        if (here == nullptr) return false;
        walk = {FormulaSource::Of(locations, *here), true};
        first = 1;
    } else if (segments.size() > 1 && segments.first().compare(w.name, Qt::CaseInsensitive) == 0) {
        first = 1;
    }
    if (w.def == nullptr) return false;
    for (qsizetype k = first; k + 1 < segments.size(); ++k) {
        const tRelNode* node = RelationOf(w.name, segments.at(k));
        if (node == nullptr || node->target == nullptr) return false;
        const Record* next = nullptr;
        if (walk.found) {
            const int master = FieldOf(*w.def, node->masterField);
            if (master >= 0) next = FindInCopy(*node->target, node->targetKey, w.record->Get(master));
        }
        const MemTable& target = *node->target;
        walk = {FormulaSource{CopiedTableName(target), &target.Def(), next, target.Source(), &target}, next != nullptr};
    }
    const QString& name = segments.last();
    const int field = FieldOf(*w.def, name);
    if (field < 0) {
        // Calculated and lookup fields resolve like stored ones.
        static const std::vector<Tdb::CalcField> kNone;
        const std::vector<Tdb::CalcField>* calc = &kNone;
        if (w.mem != nullptr && !w.mem->CalcFields().empty()) {
            calc = &w.mem->CalcFields();
        } else if (w.tdb != nullptr) {
            calc = &w.tdb->CalcFields();
        }
        // Every record of a report asks again: the place is remembered while the lists keep their sizes
        // and still hold the name there.
        static const std::vector<Tdb::LookupField> kNoLookups;
        const std::vector<Tdb::LookupField>& lookups = w.tdb != nullptr ? w.tdb->LookupFields() : kNoLookups;
        const void* owner = calc == &kNone ? static_cast<const void*>(w.tdb) : static_cast<const void*>(calc);
        const auto key = std::make_pair(reinterpret_cast<quintptr>(owner), name);
        auto place = m_derivedPlaces.find(key);
        const auto holds = [&](const DerivedPlace& p) {
            if (p.calcFields != calc->size() || p.lookupFields != lookups.size()) return false;
            if (p.calc >= 0) return (*calc)[static_cast<std::size_t>(p.calc)].name.compare(name, Qt::CaseInsensitive) == 0;
            if (p.lookup >= 0) return lookups[static_cast<std::size_t>(p.lookup)].name.compare(name, Qt::CaseInsensitive) == 0;
            return true;
        };
        if (place == m_derivedPlaces.end() || !holds(*place)) {
            DerivedPlace found{calc->size(), lookups.size()};
            for (std::size_t i = 0; i < calc->size(); ++i) {
                if ((*calc)[i].name.compare(name, Qt::CaseInsensitive) == 0) found.calc = static_cast<int>(i);
            }
            for (std::size_t i = 0; found.calc < 0 && i < lookups.size(); ++i) {
                if (lookups[i].name.compare(name, Qt::CaseInsensitive) == 0) found.lookup = static_cast<int>(i);
            }
            place = m_derivedPlaces.insert(key, found);
        }
        std::optional<FieldKind> kind;
        if (place->calc >= 0) {
            kind = (*calc)[static_cast<std::size_t>(place->calc)].kind;
        } else if (place->lookup >= 0) {
            kind = FieldKind::Text;
        }
        if (kind) {
            std::optional<Value> derived;
            if (walk.found) {
                derived = w.mem != nullptr ? w.mem->DerivedValue(name, *w.record) : w.tdb->DerivedValue(name, *w.record);
            }
            FieldDef f;
            f.kind = *kind;
            result = derived ? StoredValue(f, *derived) : EmptyOf(*kind);
            return true;
        }
        if (name.compare(QStringLiteral("Info"), Qt::CaseInsensitive) != 0) return false;
        if (!walk.found) {
            result = FValue::String(QStringLiteral("<blank>"));
            return true;
        }
        Evaluator::Level level(state);
        result = FValue::String(InfoTextOf(w.name, *w.record));
        if (m_env.TakeDepthExceeded()) state.Raise(6140);
        return true;
    }
    state.Last() = {w.def, field, w.record};
    result = walk.found ? StoredValue(w.def->Field(field), w.record->Get(field)) : EmptyOf(w.def->Field(field).kind);
    return true;
}

}  // namespace horvik
