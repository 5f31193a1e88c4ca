#pragma once

#include "store/engine/Engine.h"

#include <memory>

namespace horvik::test {

// Another engine as the code under test sees it: every call goes to the engine underneath, but it
// reports the name given (a server's, for the local-access rules; the inner one's when empty) and is
// no SqliteEngine, so the code takes the paths it takes for any other engine. It has no server clock
// unless a test gives it one.
class ForwardingEngine : public Engine {
public:
    ForwardingEngine(std::unique_ptr<Engine> inner, QString name = QString())
        : m_inner(std::move(inner)), m_name(std::move(name)) {}

    [[nodiscard]] QString EngineName() const override { return m_name.isEmpty() ? m_inner->EngineName() : m_name; }
    [[nodiscard]] QString Location() const override { return m_inner->Location(); }
    Statement& Cached(const QString& sql) override { return m_inner->Cached(sql); }
    std::shared_ptr<Statement> Shared(const QString& sql) override { return m_inner->Shared(sql); }
    std::unique_ptr<Statement> Prepare(const QString& sql) override { return m_inner->Prepare(sql); }
    void Execute(const QString& sql) override { m_inner->Execute(sql); }
    void Begin() override { m_inner->Begin(); }
    void Commit() override { m_inner->Commit(); }
    void Rollback() override { m_inner->Rollback(); }
    [[nodiscard]] bool InTransaction() const override { return m_inner->InTransaction(); }
    void SetLockTimeout(int seconds) override { m_inner->SetLockTimeout(seconds); }
    [[nodiscard]] bool TableExists(const QString& table) override { return m_inner->TableExists(table); }
    [[nodiscard]] QStringList ListTables() override { return m_inner->ListTables(); }
    void CreateTable(const TableDef& def) override { m_inner->CreateTable(def); }
    void DropTable(const QString& table) override { m_inner->DropTable(table); }
    [[nodiscard]] std::optional<QDateTime> ServerUtcTime() override { return std::nullopt; }
    [[nodiscard]] QString ColumnType(const FieldDef& field) const override { return m_inner->ColumnType(field); }
    [[nodiscard]] QString ColumnDefinition(const FieldDef& field) const override {
        return m_inner->ColumnDefinition(field);
    }
    [[nodiscard]] QString NoCaseColumn(const QString& quotedColumn) const override {
        return m_inner->NoCaseColumn(quotedColumn);
    }
    [[nodiscard]] QString NoCaseParameter() const override { return m_inner->NoCaseParameter(); }

private:
    std::unique_ptr<Engine> m_inner;
    QString m_name;
};

}  // namespace horvik::test
