#include "interchange/DataImport.h"

#include "core/HorvikError.h"
#include "core/LogCodes.h"
#include "interchange/dbase/DBaseFile.h"
#include "store/Caches.h"
#include "store/ChangeText.h"
#include "store/CurrentLocation.h"
#include "store/DataModule.h"
#include "store/TableFile.h"

#include <QFileInfo>

#include <cmath>

namespace horvik {

namespace {

// The key field of a table's records in a file: ID for the location table, Link for all others.
QString KeyFieldOf(const Tdb& table) {
    return table.TableName().compare(QStringLiteral("Loc"), Qt::CaseInsensitive) == 0 ? QStringLiteral("ID")
                                                                                      : QStringLiteral("Link");
}

Tdb* TableNamed(DataModule& data, const QString& name) {
    for (const Tdb* t : data.Tables()) {
        if (t->TableName().toUpper() == name.toUpper()) return const_cast<Tdb*>(t);
    }
    return nullptr;
}

// dBase columns carry date-times and times to the second. A stored value that the file shows as its
// whole second is kept, so an unchanged record with a fraction of a second in its stamps (every
// record stamped by a real clock) is not offered as changed.
void KeepSubSecondParts(const TableDef& def, const Record& stored, Record& image) {
    for (int f = 0; f < def.FieldCount(); ++f) {
        const FieldKind kind = def.Field(f).kind;
        if (kind != FieldKind::DateTime && kind != FieldKind::Time) continue;
        const Value& read = image.Get(f);
        const Value& kept = stored.Get(f);
        if (read.Kind() != ValueKind::DateTime || kept.Kind() != ValueKind::DateTime) continue;
        const double readMs = read.ToDateTime().LinearDays() * static_cast<double>(DateTime::kMsPerDay);
        const double keptMs = kept.ToDateTime().LinearDays() * static_cast<double>(DateTime::kMsPerDay);
        const double wholeSecond = std::round(readMs / 1000.0) * 1000.0;
        if (std::abs(readMs - wholeSecond) < 0.5 && keptMs - wholeSecond > -0.5 && keptMs - wholeSecond < 999.5) {
            image.Set(f, kept);
        }
    }
}

}  // namespace

TImpForm::TImpForm(DataExchangeContext context) : m_context(std::move(context)) {}

QString TImpForm::TypeCaption(TableFileType type) {
    return type == TableFileType::Native ? QStringLiteral("&Horvik native") : QStringLiteral("&dBase III or IV");
}

FileChoice TImpForm::OpenChoice() const {
    if (m_type == TableFileType::Native) {
        return FileChoice{QStringLiteral("Select Horvik file to import from"), QStringLiteral("Horvik Files (*.hvt)"),
                          m_context.exportFolder, false};
    }
    return FileChoice{QStringLiteral("Select dBase file to import from"), QStringLiteral("dBase Files (*.dbf)"),
                      m_context.exportFolder, false};
}

bool TImpForm::BitBtn1Click() {
    const QString path = m_context.interaction.ChooseFile(OpenChoice());
    if (path.isEmpty()) return false;
    Import(path);
    return true;
}

void TImpForm::Import(const QString& path) {
    m_counts = {};
    m_addAll = false;
    m_replaceAll = false;
    m_closing.clear();
    const QString name = QFileInfo(path).completeBaseName();
    const QString upper = name.toUpper();
    if (upper == QStringLiteral("ID") || upper == QStringLiteral("WS") || upper == QStringLiteral("RESO")) {
        m_context.interaction.ShowError(QStringLiteral("Can't import from the ") + name + QStringLiteral(" file"));
        return;
    }
    if (m_type == TableFileType::Native) {
        ImportNative(path, name);
    } else {
        ImportDBase(path, name);
    }
}

bool TImpForm::Offer(Tdb& table, const Record& stored, bool found, Record& image) {
    if (!found) {
        if (!m_addAll) {
            const FourAnswer answer = m_context.interaction.QuestionFour(
                QStringLiteral("Add ") + table.InfoText(image) + QStringLiteral(" ?"), FourAnswer::Yes);
            if (answer == FourAnswer::Cancel) return false;
            if (answer == FourAnswer::No) return true;
            if (answer == FourAnswer::All) m_addAll = true;
        }
        table.InsertImage(image);
        ++m_counts.added;
        return true;
    }
    if (image == stored) return true;
    if (!m_replaceAll) {
        std::vector<ChangeDialog::Row> rows;
        for (int f = 0; f < table.Def().FieldCount(); ++f) {
            if (stored.Get(f) == image.Get(f)) continue;
            const bool secret = table.Def().Field(f).secret;
            rows.push_back({table.Def().Field(f).name,
                            secret ? FieldLogText(table, f, stored.Get(f)) : FieldDisplayText(table, f, stored.Get(f)),
                            secret ? FieldLogText(table, f, image.Get(f)) : FieldDisplayText(table, f, image.Get(f))});
        }
        ChangeDialog dialog(QStringLiteral("Replace ") + table.InfoText(stored) + QStringLiteral(" ?"),
                            std::move(rows));
        const FourAnswer answer = m_context.interaction.ShowChanges(dialog);
        if (answer == FourAnswer::Cancel) return false;
        if (answer == FourAnswer::No) return true;
        if (answer == FourAnswer::All) m_replaceAll = true;
    }
    table.LocateForEdit(table.KeyOf(stored));
    (void)table.UpdateImage(image);
    ++m_counts.replaced;
    return true;
}

void TImpForm::ImportNative(const QString& path, const QString& name) {
    const TableFile file(path);
    Tdb* table = TableNamed(m_context.data, name);
    if (table != nullptr) {
        ChangeLogOff off(m_context.data.Db());
        const TableDef& source = file.Definition();
        const int keyField = table->Def().FieldIndex(KeyFieldOf(*table));
        const int sourceKey = source.FieldIndex(KeyFieldOf(*table));
        // Source field -> database field, by name.
        std::vector<std::pair<int, int>> fields;
        for (int f = 0; f < source.FieldCount(); ++f) {
            const int target = table->Def().FieldIndex(source.Field(f).name);
            if (target >= 0) fields.emplace_back(f, target);
        }
        ProgressShown progress(m_context.progress);
        progress.Show(QStringLiteral("Import Data"), QStringLiteral("Copy Records from ") + table->TableName());
        file.Scan([&](const Record& record) {
            ++m_counts.read;
            Record stored = table->NewImage();
            const bool found =
                sourceKey >= 0 && keyField >= 0 && table->FindImage(keyField, record.Get(sourceKey), stored);
            Record image = found ? stored : table->NewImage();
            for (const auto& [from, to] : fields) image.Set(to, record.Get(from));
            return Offer(*table, stored, found, image);
        });
    }
    Finish(QString(), QStringLiteral("%1 source records read.  %2 records replaced.  %3 records added.")
                          .arg(m_counts.read)
                          .arg(m_counts.replaced)
                          .arg(m_counts.added));
}

void TImpForm::ImportDBase(const QString& path, const QString& name) {
    Tdb* table = TableNamed(m_context.data, name);
    if (table == nullptr) {
        m_context.interaction.ShowError(QStringLiteral("No matching file - ") + path);
        return;
    }
    const QFileInfo info(path);
    const QString folder = info.absolutePath() + QLatin1Char('/');
    std::unique_ptr<DBaseFile> file = DBaseFile::Open(folder, name, m_context.data.Db().Formats(), m_context.today);
    file->Bind(table->Def());
    const int keyField = table->Def().FieldIndex(KeyFieldOf(*table));
    DBaseField* keyColumn = nullptr;
    for (DBaseField& c : file->Fields()) {
        if (c.field == keyField && keyField >= 0) keyColumn = &c;
    }
    {
        ProgressShown progress(m_context.progress);
        progress.Show(QStringLiteral("Import Data"), QStringLiteral("Importing data from ") + path);
        bool stopped = false;
        while (!stopped && file->Next()) {
            ++m_counts.read;
            Record stored = table->NewImage();
            bool found = false;
            if (keyColumn != nullptr) {
                Record key = table->NewImage();
                file->Decode(*keyColumn, key);
                found = table->FindImage(keyField, key.Get(keyField), stored);
            }
            Record image = found ? stored : table->NewImage();
            for (DBaseField& c : file->Fields()) {
                if (c.field < 0) continue;
                const DBaseFile::ConvertResult result = file->Decode(c, image);
                if (result == DBaseFile::kConverted) continue;
                m_context.interaction.ShowError(c.name + QStringLiteral(" convert error"), result);
                if (result == DBaseFile::kNumberError) stopped = true;
                if (stopped) break;
            }
            if (stopped) break;
            if (found) KeepSubSecondParts(table->Def(), stored, image);
            if (!Offer(*table, stored, found, image)) break;
        }
    }
    Finish(path, QStringLiteral("%1 dBase records read.  %2 records replaced.  %3 records added.")
                     .arg(m_counts.read)
                     .arg(m_counts.replaced)
                     .arg(m_counts.added));
}

void TImpForm::Finish(const QString& path, const QString& message) {
    m_closing = message;
    m_context.interaction.ShowInformation(message);
    m_context.data.Db().WriteLogEntry(static_cast<int>(LogCode::ImportFromFile), QString(), QString(), path);
    m_context.location.Load();
    m_context.caches.ReloadCaches();
}

}  // namespace horvik
