#pragma once

#include "interchange/DataExchange.h"

#include <QString>

#include <cstdint>

namespace horvik {

class Record;
class Tdb;

// The "Import Data" dialog: one table file, native or dBase, read back into the table of its name.
// Each new record is offered ("Add ... ?") and each changed one shown in the change dialog, until the
// person answers All. Native files are imported with the change log and audit stamping off, so the
// records keep the stamps of the file; dBase files through the normal write path.
class TImpForm : public DialogModel {
public:
    explicit TImpForm(DataExchangeContext context);

    [[nodiscard]] QString DialogName() const override { return QStringLiteral("Import Data"); }

    [[nodiscard]] TableFileType RadioGroup1() const { return m_type; }
    void SetRadioGroup1(TableFileType type) { m_type = type; }
    [[nodiscard]] static QString RadioGroup1Caption() { return QStringLiteral("Import File Type"); }
    [[nodiscard]] static QString TypeCaption(TableFileType type);

    // The open dialog of OK for the chosen type.
    [[nodiscard]] FileChoice OpenChoice() const;
    // OK: asks for the file and imports it; false (the dialog stays) when the person cancelled the file
    // dialog. Throws HorvikError on a file that cannot be read.
    bool BitBtn1Click();

    // Imports the file as the chosen type. Ends with the closing message; refused names and a dBase
    // file without a matching table end with their messages instead.
    void Import(const QString& path);

    struct Counts {
        std::int64_t read = 0;
        std::int64_t replaced = 0;
        std::int64_t added = 0;
    };
    [[nodiscard]] const Counts& Result() const { return m_counts; }
    // The closing message, empty until an import ended with one.
    [[nodiscard]] const QString& ClosingMessage() const { return m_closing; }

private:
    // Offers one source record built onto the stored one (or a new one); false when the person cancelled.
    bool Offer(Tdb& table, const Record& stored, bool found, Record& image);
    void ImportNative(const QString& path, const QString& name);
    void ImportDBase(const QString& path, const QString& name);
    void Finish(const QString& path, const QString& message);

    DataExchangeContext m_context;
    TableFileType m_type = TableFileType::Native;
    Counts m_counts;
    bool m_addAll = false;
    bool m_replaceAll = false;
    QString m_closing;
};

}  // namespace horvik
