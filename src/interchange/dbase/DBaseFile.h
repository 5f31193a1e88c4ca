#pragma once

#include "core/DateTime.h"
#include "core/TextFormats.h"
#include "interchange/dbase/DBaseField.h"
#include "store/Record.h"
#include "store/TableDef.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdint>
#include <memory>
#include <vector>

class QFile;
class QSaveFile;

namespace horvik {

// One dBase table file with its memo file. Written as dBase III (version 0x03, or 0x83 with a memo file
// of 512-byte blocks), read as dBase III or IV. Text is single-byte in windows-1252.
//
// Writing throws HorvikError whose code is the number the caller reports: creation failures as
// "Error #%d creating dbase file", record failures as "dbase export error #%d". Both files are written
// under temporary names and take their names at Close; a file that is never closed leaves nothing.
// Reading refuses a file whose header does not agree with the file with "Unable to open " + folder +
// name + ".dbf".
class DBaseFile {
public:
    static constexpr int kMemoBlock = 512;
    static constexpr int kNameLength = 10;

    // Creation failures (the text names what failed) and record failures.
    enum ErrorCode {
        kCreateError = 1,
        kHeaderError = 2,
        kFieldError = 3,
        kMemoCreateError = 4,
        kMemoHeaderError = 5,
        kFileWriteError = 6,
        kMemoWriteError = 7,
        kNumberTooWide = 8,
    };
    // Conversion results of a column (DBaseField::result).
    enum ConvertResult { kConverted = 0, kFlagError = 1, kNumberError = 2, kTypeError = 3 };

    ~DBaseFile();
    DBaseFile(const DBaseFile&) = delete;
    DBaseFile& operator=(const DBaseFile&) = delete;

    // folder ends with a separator. now: the header's date and the date-and-time width.
    static std::unique_ptr<DBaseFile> Create(const QString& folder, const QString& baseName, const TableDef& table,
                                             const DisplayFormats& formats, DateTime now);
    // Encodes the record (an image of the bound table), writes its memos and the record.
    void WriteRecord(const Record& record);
    // Ends the file, writes the record count and the next free memo block and gives both files their names.
    void Close();
    // The paths written: the table file and, with memo columns, the memo file.
    [[nodiscard]] QStringList Paths() const;
    // The path of the table file as written: folder, base name, ".DBF".
    [[nodiscard]] static QString TablePath(const QString& folder, const QString& baseName);

    // Finds the table file (and the memo file) without regard to case. today: two-digit years.
    static std::unique_ptr<DBaseFile> Open(const QString& folder, const QString& baseName,
                                           const DisplayFormats& formats, QDate today);
    // Binds each column named like a stored field of the table (Password fields never) to it.
    void Bind(const TableDef& table);
    // Reads the next record that is not deleted; false after the last.
    [[nodiscard]] bool Next();
    // The current record's text of a column, trimmed of spaces.
    [[nodiscard]] QString ColumnText(const DBaseField& column) const;
    // Decodes a bound column of the current record into its field of the image; the result is also
    // kept in the column.
    ConvertResult Decode(DBaseField& column, Record& image) const;
    // The memo text starting at a block; fails when the block lies outside the memo file.
    [[nodiscard]] QString ReadMemo(std::int64_t block) const;

    [[nodiscard]] std::vector<DBaseField>& Fields() { return m_fields; }
    [[nodiscard]] const std::vector<DBaseField>& Fields() const { return m_fields; }
    [[nodiscard]] const DBaseField* FindColumn(const QString& name) const;
    [[nodiscard]] std::uint8_t Version() const { return m_version; }
    [[nodiscard]] std::int64_t RecordCount() const { return m_count; }
    // 1-based number of the current record.
    [[nodiscard]] std::int64_t RecNo() const { return m_recNo; }

private:
    DBaseFile(QString folder, QString baseName, const DisplayFormats& formats);
    void WriteHeader();
    // The last texts of a column, for values that repeat from one record to the next.
    struct ColumnCache {
        Value value;
        QByteArray bytes;
        DateTime day;
        QByteArray dateText;
        DateTime time;
        QByteArray timeText;
    };
    void EncodeColumn(const DBaseField& column, ColumnCache& cache, const Record& record, char* out);
    // The text in single bytes, left-aligned, cut or filled with blanks to the width.
    void PutText(const QString& text, int width, char* out);
    [[nodiscard]] QByteArray SingleBytes(const QString& text);
    QString WriteMemo(const QString& text);
    void ReadHeader();
    [[noreturn]] void Refuse() const;

    QString m_folder;
    QString m_baseName;
    DisplayFormats m_formats;
    QDate m_today;
    const TableDef* m_table = nullptr;
    std::vector<DBaseField> m_fields;
    std::vector<ColumnCache> m_caches;
    std::uint8_t m_version = 0x03;
    std::int64_t m_count = 0;
    std::int64_t m_recNo = 0;
    int m_headerLength = 0;
    int m_recordLength = 0;
    QDate m_date;
    QByteArray m_record;
    QStringEncoder m_encoder{"windows-1252"};
    mutable QStringDecoder m_decoder{"windows-1252"};
    // Writing.
    std::unique_ptr<QSaveFile> m_out;
    std::unique_ptr<QSaveFile> m_memoOut;
    std::uint32_t m_nextBlock = 1;
    bool m_hasMemo = false;
    // Reading: both files mapped whole.
    std::unique_ptr<QFile> m_in;
    std::unique_ptr<QFile> m_memoIn;
    const uchar* m_data = nullptr;
    qint64 m_size = 0;
    const uchar* m_memo = nullptr;
    qint64 m_memoSize = 0;
    int m_memoBlock = kMemoBlock;
};

}  // namespace horvik
