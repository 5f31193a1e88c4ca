#pragma once

#include "reports/formula/CopyResolver.h"
#include "reports/formula/FormulaEnvironment.h"
#include "store/Hooks.h"

#include <QString>

#include <memory>

namespace horvik {

class Caches;
class CurrentLocation;
class DataModule;

// What the report request dialog chooses, read by the global variables.
struct RequestChoices {
    QString curEmp;
    QString curMsg;
    int cLoc = 0;
    DateTime sdate;
    DateTime edate;
    bool incLunch = false;
    bool allLocs = false;
    bool allEmps = false;
    QString selEmpName;
    QString selJob;
    bool includeInactive = false;
    QString adpBatch;
    int lateGrace = 0;
};

// The formula language's side of the data module: relations, global variables, time-keeping functions,
// the field resolver, and the store's info-expression and relation hooks.
class FormulaModule final : public InfoExpressionEvaluator, public RelationResolver {
public:
    explicit FormulaModule(FormulaEnvironment& env) : m_env(env) {}
    ~FormulaModule() override;
    FormulaModule(const FormulaModule&) = delete;
    FormulaModule& operator=(const FormulaModule&) = delete;

    // When the data module opens (its tables open and its copies attached): the relations, the global
    // variables and the time-keeping functions; installs the resolver and the store's hooks.
    void Open(DataModule& data, Caches& copies, CurrentLocation& location);
    // Once the Current location is known: HOURS with its decimal places.
    void LocationKnown();
    // Leaves the store without hooks.
    void Close();

    [[nodiscard]] RequestChoices& Choices() { return m_choices; }
    // Report variables live from one report's reading to its end.
    void RegisterReportVariable(const QString& name, int type, std::function<FValue()> storage);
    void ClearReportVariables() { m_env.Registry().ReportVariables().Clear(); }

    QString Evaluate(const Tdb& table, const Record& record, const QString& expression) override;
    std::optional<QString> RelatedInfoText(const Tdb& table, int field, const Value& value) override;

private:
    void RegisterRelations(Caches& copies);
    void RegisterGlobals();

    FormulaEnvironment& m_env;
    DataModule* m_data = nullptr;
    CurrentLocation* m_location = nullptr;
    std::unique_ptr<CopyResolver> m_resolver;
    RequestChoices m_choices;
};

}  // namespace horvik
