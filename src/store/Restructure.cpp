/*
 * Compares a table's stored definition with the one in code and rebuilds the table when it has to
 * change. Restructurer::Restructure first gets consent and a backup through Confirm, then lets
 * Migrate rescue data that a copy by field name cannot carry, and last calls RestructureTable,
 * which copies the rows into a new table. The order matters: stored fields that the code
 * definition lacks are gone once the old table is dropped. Consent is remembered in m_confirmed
 * for the life of the Restructurer.
 */
#include "store/Restructure.h"

#include "core/HorvikError.h"
#include "core/Interaction.h"
#include "core/Progress.h"
#include "store/Database.h"
#include "store/Record.h"
#include "store/Tdb.h"
#include "store/schema/TimesTables.h"

#include <QDir>

namespace horvik {

namespace {

QString IndexText(const IndexDef& ix) {
    return ix.name + QStringLiteral(" (") + ix.fields.join(QLatin1Char(',')) + QStringLiteral(") options ") +
           QString::number(ix.options);
}

// The literal an added column is filled with: the empty value of its kind, never outside input.
QString EmptyLiteral(const FieldDef& f) {
    // The literal goes into the SELECT list in place of a column, so each row copied gets the same
    // value. Texts and numbers match Record::EmptyValueOf, while a Blob starts as NULL.
    switch (f.kind) {
        case FieldKind::Link:
        case FieldKind::Text:
        case FieldKind::Memo: return QStringLiteral("''");
        case FieldKind::Blob: return QStringLiteral("NULL");
        default: return QStringLiteral("0");
    }
}

}  // namespace

// Fields and indexes are compared by position, so one inserted field also reports those after it.
// With A, B stored and A, C, B defined, the result is the count (2 against 3), C as new, and field
// 2 as B against C.
QStringList DefinitionDifferences(const TableDef& stored, const TableDef& code) {
    QStringList out;
    if (stored.FieldCount() != code.FieldCount()) {
        out << QStringLiteral("%1 fields stored, %2 defined").arg(stored.FieldCount()).arg(code.FieldCount());
    }
    if (stored.Indexes().size() != code.Indexes().size()) {
        out << QStringLiteral("%1 indexes stored, %2 defined").arg(stored.Indexes().size()).arg(code.Indexes().size());
    }
    if (stored.BlockSize() != code.BlockSize()) {
        out << QStringLiteral("block size %1 stored, %2 defined").arg(stored.BlockSize()).arg(code.BlockSize());
    }
    for (int i = 0; i < code.FieldCount(); ++i) {
        const FieldDef& c = code.Field(i);
        if (!stored.HasField(c.name)) out << QStringLiteral("field ") + c.name + QStringLiteral(" is new");
        // Positions past the end of the stored list have no counterpart to compare; the count
        // difference above already covers them.
        if (i >= stored.FieldCount()) continue;
        const FieldDef& s = stored.Field(i);
        if (s.name != c.name || s.kind != c.kind || s.size != c.size || s.required != c.required ||
            s.description != c.description || s.decimals != c.decimals) {
            // Each arg call fills the lowest place markers still open, so the calls must follow
            // the order of the numbers in the text. Only name, kind and size are shown, though a
            // change in required, description or decimals also brings the field here.
            out << QStringLiteral("field %1: %2 %3(%4) stored, %5 %6(%7) defined")
                       .arg(i + 1)
                       .arg(s.name, FieldKindName(s.kind))
                       .arg(s.size)
                       .arg(c.name, FieldKindName(c.kind))
                       .arg(c.size);
        }
    }
    for (std::size_t i = 0; i < code.Indexes().size() && i < stored.Indexes().size(); ++i) {
        const IndexDef& c = code.Indexes()[i];
        const IndexDef& s = stored.Indexes()[i];
        // Which index is the key is the table's business, not the engine's: the rest is compared.
        const unsigned mask = kIndexUnique | kIndexDescending | kIndexCaseInsensitive;
        if (s.name != c.name || s.fields != c.fields || (s.options & mask) != (c.options & mask)) {
            out << QStringLiteral("index %1: %2 stored, %3 defined").arg(i + 1).arg(IndexText(s), IndexText(c));
        }
    }
    return out;
}

// Moves the old table aside, creates the new one under the proper name, copies the rows with a
// single INSERT ... SELECT and drops the old table. The definition is stored inside the same
// transaction, so that table and stored definition change together.
void RestructureTable(Database& db, const TableDef& stored, const TableDef& code) {
    Engine& engine = db.Db();
    const QString name = code.TableName();
    const QString old = name + QStringLiteral("~old");
    Transaction tx(db);
    // Index names are built from the table name, as in Acct.Link, and an index stays with its
    // table through a rename. Dropping them first frees these names for the new definition.
    for (const IndexDef& ix : stored.Indexes()) {
        engine.Execute(QStringLiteral("DROP INDEX IF EXISTS ") + Engine::Quote(name + QLatin1Char('.') + ix.name));
    }
    engine.Execute(QStringLiteral("ALTER TABLE ") + Engine::Quote(name) + QStringLiteral(" RENAME TO ") +
                   Engine::Quote(old));
    engine.CreateTable(code);
    // The two lists run in parallel: the source at a position fills the column at the same
    // position, so each pass of the loop must add exactly one entry to both.
    QStringList columns;
    QStringList sources;
    for (const FieldDef& f : code.Fields()) {
        columns << Engine::Quote(f.name);
        const int at = stored.FieldIndex(f.name);
        // Mapped by name: "=" joins a field to its namesake; the exact spelling is the stored one.
        if (at < 0) {
            sources << EmptyLiteral(f);
        } else if (stored.Field(at).kind != f.kind && engine.ColumnType(stored.Field(at)) != engine.ColumnType(f)) {
            // A field that changed its kind is converted by the engine, as far as its values allow.
            sources << QStringLiteral("CAST(") + Engine::Quote(stored.Field(at).name) + QStringLiteral(" AS ") +
                           engine.ColumnType(f) + QLatin1Char(')');
        } else {
            sources << Engine::Quote(stored.Field(at).name);
        }
    }
    engine.Execute(QStringLiteral("INSERT INTO ") + Engine::Quote(name) + QStringLiteral(" (") +
                   columns.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") + sources.join(QStringLiteral(", ")) +
                   QStringLiteral(" FROM ") + Engine::Quote(old));
    // Stored fields without a namesake in the code definition were not copied, and their data ends
    // here.
    engine.Execute(QStringLiteral("DROP TABLE ") + Engine::Quote(old));
    db.StoreDefinition(code);
    tx.Commit();
}

// The database, interaction and progress objects are held by reference and must outlive this
// object. The backup function may be empty, in which case Confirm refuses the restructure.
Restructurer::Restructurer(Database& db, Interaction& interaction, Progress& progress, QString dataFolder,
                           std::function<void()> fullBackup)
    : m_db(db), m_interaction(interaction), m_progress(progress), m_dataFolder(std::move(dataFolder)),
      m_fullBackup(std::move(fullBackup)) {}

void Restructurer::Confirm(const Tdb& table) {
    if (m_confirmed) return;
    QString folder = QDir::toNativeSeparators(m_dataFolder);
    if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
    const QString question = folder + table.TableName() +
                             QStringLiteral(" table was created with a different version of Horvik and") +
                             QStringLiteral(" needs to be restructured. Perform restructure now?");
    // Without a way to back up first, no table is rewritten.
    if (!m_fullBackup || !m_interaction.Question(question, true)) {
        throw HorvikError(QStringLiteral("Backup required before updating."), 0, true);
    }
    m_fullBackup();
    // Set only after the backup has returned. If the backup throws, the next table asks again.
    m_confirmed = true;
}

// Handles two tables whose old layout needs more than a copy by name; other tables pass through
// untouched. It reads the stored layout, so it has to run before RestructureTable.
void Restructurer::Migrate(Tdb& table, const TableDef& stored) {
    Engine& engine = m_db.Db();
    const QString name = table.TableName();
    if (name.compare(QStringLiteral("Log"), Qt::CaseInsensitive) == 0 && stored.FindIndex(QStringLiteral("Link")) == nullptr) {
        // The oldest logs have no record numbers to carry over.
        engine.Execute(QStringLiteral("DELETE FROM ") + Engine::Quote(name));
    }
    if (name.compare(QStringLiteral("Acct"), Qt::CaseInsensitive) == 0 && stored.HasField(QStringLiteral("Phase1"))) {
        Tdb* est = m_db.FindTable(QStringLiteral("Est"));
        // The phases are written through the open Est table, so Est must be opened, and itself
        // restructured if needed, before Acct.
        if (est == nullptr || !est->IsOpen()) throw HorvikError(QStringLiteral("The phase table is not open."));
        QStringList columns{Engine::Quote(QStringLiteral("Link"))};
        for (int n = 1; n <= 10; ++n) {
            for (const char* part : {"Phase", "Hours", "Enabled"}) {
                const QString field = QString::fromLatin1(part) + QString::number(n);
                // A slot field that the stored table lacks is read as NULL, which keeps the result
                // at 31 columns and the position arithmetic below valid.
                columns << (stored.HasField(field) ? Engine::Quote(stored.Field(stored.FieldIndex(field)).name)
                                                   : QStringLiteral("NULL"));
            }
        }
        std::unique_ptr<Statement> s = engine.Prepare(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                                      QStringLiteral(" FROM ") + Engine::Quote(name));
        struct Slot {
            QString job;
            QString phase;
            double hours;
            bool enabled;
            int position;
        };
        std::vector<Slot> slots;
        while (s->Step()) {
            for (int n = 1; n <= 10; ++n) {
                // Column 0 is Link and each slot takes three columns: slot 1 starts at column 1
                // and slot 3 at column 7, with its hours in 8 and its enabled flag in 9.
                const int base = 1 + (n - 1) * 3;
                const QString phase = s->IsNull(base) ? QString() : s->Text(base);
                // Empty slots give no row, but the others keep their number: with only Phase1 and
                // Phase3 filled, the positions are 1 and 3.
                if (phase.isEmpty()) continue;
                slots.push_back({s->Text(0), phase, s->IsNull(base + 1) ? 0.0 : s->Double(base + 1),
                                 !s->IsNull(base + 2) && s->Int64(base + 2) != 0, n});
            }
        }
        // All slots are in memory by now, so the reading statement is released before the inserts
        // begin.
        s.reset();
        Transaction tx(m_db);
        for (const Slot& slot : slots) {
            Record r = est->NewImage();
            r.Set(Est::Job, Value(slot.job));
            r.Set(Est::Phase, Value(slot.phase));
            r.Set(Est::Hours, Value(slot.hours));
            r.Set(Est::Enabled, Value(slot.enabled));
            r.Set(Est::Position, Value(slot.position));
            est->InsertImage(r);
        }
        tx.Commit();
    }
}

void Restructurer::Restructure(Tdb& table, const TableDef& stored) {
    // Stays outside the try block, so that a refusal reaches the caller with its own text and not
    // as a failed restructure.
    Confirm(table);
    try {
        Migrate(table, stored);
        m_progress.Show(QStringLiteral("Restructure Table"),
                        QStringLiteral("Restructuring ") + table.TableName() + QStringLiteral(" table."), 1);
        RestructureTable(m_db, stored, table.Def());
        m_progress.Step(1, QString());
        m_progress.End();
    } catch (const HorvikError& e) {
        // The progress display is closed before the error goes on with the table name and advice
        // added around its original text.
        m_progress.End();
        const QString name = table.TableName();
        throw HorvikError(QStringLiteral("Error: ") + e.Text() + QStringLiteral(" Unable to restructure table ") + name +
                              QStringLiteral("\r\n\r\nThe ") + name +
                              QStringLiteral(" table was created with a different version of Horvik and") +
                              QStringLiteral(" needs to be restructured.  ") +
                              QStringLiteral("Make sure Horvik is closed on all other workstations."),
                          0, true);
    }
}

}  // namespace horvik
