/*
 * Connects the formula language to the store. Open fills the environment with callbacks,
 * relations, global variables and functions, then installs a CopyResolver for field references and
 * registers this object as the database's info evaluator and relation resolver; Close takes the
 * resolver and both hooks away again. The callbacks hold references rather than values, so a
 * formula reads the choices, context and settings as they are when it runs. HOURS waits for
 * LocationKnown, because its decimal places come from the location's configuration.
 */
#include "reports/FormulaModule.h"

#include "reports/functions/Functions.h"
#include "store/Caches.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/MemTable.h"
#include "store/schema/LocTable.h"

namespace horvik {

namespace {

struct RelationRow {
    const char* master;
    const char* name;
    const char* masterField;
    const char* target;
    const char* targetKey;
};

// A row lets a formula step from one table to another. With {"Per", "Home", "Home Location",
// "Loc", "id"}, a reference that starts Per.Home reads Home Location from the Per record, finds
// the Loc row with that id and goes on from there. Per.In runs the other way, from the record's
// own Link to the In row whose emp holds it.
constexpr RelationRow kRelations[] = {
    {"Loc", "Manager", "Manager", "Per", "link"},
    {"Loc", "Master", "MasterLocation", "Loc", "id"},
    {"Loc", "BreakJob", "BreakJob", "Acct", "link"},
    {"Loc", "BreakPhase", "BreakPhase", "Acct", "link"},
    {"Loc", "LunchJob", "LunchJob", "Acct", "link"},
    {"Loc", "LunchPhase", "LunchPhase", "Acct", "link"},
    {"Loc", "TestNotify", "TestNotify", "Per", "link"},
    {"Per", "Home", "Home Location", "Loc", "id"},
    {"Per", "Dept", "Dept", "Dept", "link"},
    {"Per", "Security", "Sec", "SP", "link"},
    {"Per", "Job", "Default Job", "Acct", "link"},
    {"Per", "Phase", "Default Phase", "Acct", "link"},
    {"Per", "In", "Link", "In", "emp"},
    {"Log", "User", "upduser", "Per", "link"},
    {"Log", "Loc", "updloc", "Loc", "id"},
    {"Mail", "FROM", "From", "Per", "link"},
    {"Mail", "TO", "To", "Per", "link"},
    {"Sent", "FROM", "From", "Per", "link"},
    {"Sent", "TO", "To", "Per", "link"},
    {"Est", "Job", "Job", "Acct", "link"},
    {"Est", "Phase", "Phase", "Acct", "link"},
    {"In", "Per", "Emp", "Per", "link"},
    {"In", "Location", "Location", "Loc", "id"},
    {"In", "Job", "Job", "Acct", "link"},
    {"In", "Phase", "Phase", "Acct", "link"},
    {"In", "Dept", "Dept", "Dept", "link"},
    {"Dept", "Per", "Manager", "Per", "link"},
    {"Times", "Per", "Emp", "Per", "link"},
    {"Times", "Location", "Location", "Loc", "id"},
    {"Times", "Job", "Job", "Acct", "link"},
    {"Times", "Phase", "Phase", "Acct", "link"},
    {"Times", "Dept", "Dept", "Dept", "link"},
};

FValue Text(const QString& s) { return FValue::String(s); }

}  // namespace

// Close goes through the DataModule and the environment, so both must outlive this object unless
// Close has already run.
FormulaModule::~FormulaModule() { Close(); }

void FormulaModule::Open(DataModule& data, Caches& copies, CurrentLocation& location) {
    m_data = &data;
    m_location = &location;
    m_env.data = &data;
    m_env.copies = &copies;
    m_env.SetFormats(data.Db().Formats());
    RegisterRelations(copies);
    RegisterGlobals();
    RegisterTimeKeepingFunctions(m_env.Registry());
    Database& db = data.Db();
    m_env.hoursDisplay = [&data] { return data.HoursDisplaySettings(); };
    m_env.locationNumber = [&db] { return db.Context().location; };
    m_env.now = [&db] { return db.CurrentTime(); };
    m_env.startOfWeek = [&location] {
        Record& config = location.Configuration();
        // An unbound record has no SOW to read, so the week start falls back to 0.
        if (!config.IsBound()) return 0;
        // A week start beyond Saturday is taken as Sunday, in the loaded record too.
        if (config.Int(Loc::SOW) > 6) config.Set(Loc::SOW, 0);
        return static_cast<int>(config.Int(Loc::SOW));
    };
    m_resolver = std::make_unique<CopyResolver>(m_env, copies, db);
    m_env.SetResolver(m_resolver.get());
    // The hooks come last because the store may call them from here on, and RelatedInfoText needs
    // m_resolver.
    db.SetInfoEvaluator(this);
    db.SetRelations(this);
}

void FormulaModule::LocationKnown() {
    if (m_location == nullptr || !m_location->Configuration().IsBound()) return;
    RegisterHours(m_env.Registry(), static_cast<int>(m_location->Configuration().Int(Loc::HoursPlaces)));
}

void FormulaModule::Close() {
    // m_data doubles as the open flag, so a second call, such as the destructor's after an
    // explicit Close, does nothing.
    if (m_data == nullptr) return;
    Database& db = m_data->Db();
    // A hook is cleared only while it still points here, so another object that has installed
    // itself since keeps its place.
    if (db.InfoEvaluator() == this) db.SetInfoEvaluator(nullptr);
    if (db.Relations() == this) db.SetRelations(nullptr);
    m_env.SetResolver(nullptr);
    m_env.data = nullptr;
    m_env.copies = nullptr;
    m_data = nullptr;
}

void FormulaModule::RegisterRelations(Caches& copies) {
    for (const RelationRow& row : kRelations) {
        const QString name = QString::fromLatin1(row.name);
        const QString master = QString::fromLatin1(row.master);
        // Per.In shows the clocked-in row by its employee.
        const QString display = master == QStringLiteral("Per") && name == QStringLiteral("In") ? QStringLiteral("emp")
                                                                                               : QStringLiteral("id");
        m_env.Registry().RegisterRelation(master, copies.FindMemTable(QString::fromLatin1(row.target)), name,
                                          QString::fromLatin1(row.masterField), QString::fromLatin1(row.targetKey),
                                          display);
    }
}

// Each variable is registered with a function that fetches its value on demand, so a change made
// through Choices() shows in the next evaluation without registering again. The functions refer to
// m_choices inside this object, which must therefore stay alive while formulas can run.
void FormulaModule::RegisterGlobals() {
    FormulaRegistry& r = m_env.Registry();
    NameList<TVar>& g = r.Globals();
    RequestChoices& c = m_choices;
    Database& db = m_data->Db();
    r.RegisterVariable(g, QStringLiteral("CUREMP"), kTypeString, [&c] { return Text(c.curEmp); });
    r.RegisterVariable(g, QStringLiteral("CURUSER"), kTypeString, [&db] { return Text(db.Context().userLink); });
    r.RegisterVariable(g, QStringLiteral("curmsg"), kTypeString, [&c] { return Text(c.curMsg); });
    r.RegisterVariable(g, QStringLiteral("CLoc"), kTypeInteger, [&c] { return FValue::Integer(c.cLoc); });
    r.RegisterVariable(g, QStringLiteral("sdate"), kTypeDateTime, [&c] { return FValue::Date(c.sdate.Days()); });
    r.RegisterVariable(g, QStringLiteral("edate"), kTypeDateTime, [&c] { return FValue::Date(c.edate.Days()); });
    r.RegisterVariable(g, QStringLiteral("CurLoc"), kTypeInteger,
                       [&db] { return FValue::Integer(db.Context().location, 16); });
    r.RegisterVariable(g, QStringLiteral("IncLunch"), kTypeBoolean, [&c] { return FValue::Boolean(c.incLunch); });
    r.RegisterVariable(g, QStringLiteral("AllLocsVar"), kTypeBoolean, [&c] { return FValue::Boolean(c.allLocs); });
    r.RegisterVariable(g, QStringLiteral("AllEmps"), kTypeBoolean, [&c] { return FValue::Boolean(c.allEmps); });
    r.RegisterVariable(g, QStringLiteral("SelEmpName"), kTypeString, [&c] { return Text(c.selEmpName); });
    r.RegisterVariable(g, QStringLiteral("SelJob"), kTypeString, [&c] { return Text(c.selJob); });
    r.RegisterVariable(g, QStringLiteral("IncludeInactive"), kTypeBoolean,
                       [&c] { return FValue::Boolean(c.includeInactive); });
    r.RegisterVariable(g, QStringLiteral("ADPBatch"), kTypeString, [&c] { return Text(c.adpBatch); });
    r.RegisterVariable(g, QStringLiteral("LateGrace"), kTypeInteger, [&c] { return FValue::Integer(c.lateGrace); });
}

// The function is handed to the registry to keep, so what it captures has to live until
// ClearReportVariables.
void FormulaModule::RegisterReportVariable(const QString& name, int type, std::function<FValue()> storage) {
    m_env.Registry().RegisterVariable(m_env.Registry().ReportVariables(), name, type, std::move(storage));
}

QString FormulaModule::Evaluate(const Tdb& table, const Record& record, const QString& expression) {
    const FormulaResult r = m_env.EvaluateNested(expression, FormulaSource::Of(table, record));
    // A failed formula yields its error message in place of the result, so the caller gets text
    // either way and nothing in it marks the failure.
    return r.Ok() ? PlainText(r.value) : r.message;
}

// Has three outcomes: nullopt when the field has no relation with a target copy, the value's own
// text when the relation finds no row, and the found row's info text otherwise. For the Dept field
// of Per, the value is looked up as link in the Dept copy, and a link without a row comes back as
// it is. Open must have run, since it creates m_resolver.
std::optional<QString> FormulaModule::RelatedInfoText(const Tdb& table, int field, const Value& value) {
    const tRelNode* node = m_env.Registry().RelationByField(table.TableName(), table.Def().Field(field).name);
    if (node == nullptr || node->target == nullptr) return std::nullopt;
    const Record* target = CopyResolver::FindInCopy(*node->target, node->targetKey, value);
    if (target == nullptr) return value.ToString();
    return m_resolver->InfoTextOf(CopiedTableName(*node->target), *target);
}

}  // namespace horvik
