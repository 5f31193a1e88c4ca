#pragma once

#include "core/DateTime.h"
#include "core/HorvikError.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace horvik {

// A field of an old table: its declaration in the structure file and its place in a record.
struct tFld {
    QString name;
    int type = 0;
    int width = 0;
    int decimals = 0;
    int size = 0;    // bytes in the record
    int offset = 0;  // from the start of the record
};

// Old value kinds as the conversion tells them apart.
enum class LegacyKind { None, Number, Whole, Seconds, Day, Text, Flag, Link };

// One decoded old value. Seconds hold the seconds since midnight, Day the day as a date-time, Link
// the 12-character link (empty for a zero link).
struct LegacyValue {
    LegacyKind kind = LegacyKind::None;
    double number = 0.0;
    QString text;
    bool flag = false;
};

// A read error of an old data file: the message the conversion stops with.
class LegacyReadError : public HorvikError {
public:
    using HorvikError::HorvikError;
};

inline constexpr int kLegacyIoError = 100;

// The 6-byte real: byte 0 the exponent (0 means 0), bit 7 of byte 5 the sign, the 39-bit fraction
// in bits 6 to 0 of byte 5 and bytes 4 down to 1.
[[nodiscard]] double Real48(const unsigned char* bytes);
// Day n is n days after 1 January 1600; days outside 1 to 876581 (31 December 3999) are none.
[[nodiscard]] std::optional<DateTime> DayNumberDate(std::int64_t day);
// The bytes of a field's size when its declared size is 0; a width of 0 counts as 10.
[[nodiscard]] int DefaultFieldSize(int type, int width);

// An old table: the structure file (.str) and the data file (.dat) of one name. Reads only inside
// the data file; whatever would lead outside it, or a block chain that loops, is a read error.
class tDB {
public:
    // Reads folder + name + ".str"; throws LegacyReadError "Error reading file structure from " ...
    // when it cannot. folder ends with a separator.
    tDB(QString folder, QString name);

    [[nodiscard]] const QString& Name() const { return m_name; }
    [[nodiscard]] double Version() const { return m_version; }
    [[nodiscard]] int BlockLength() const { return m_blockLength; }
    [[nodiscard]] int RecordLength() const { return m_recordLength; }
    // The declared fields after DelPtr, in their order.
    [[nodiscard]] const std::vector<tFld>& Fields() const { return m_fields; }
    [[nodiscard]] const tFld* Field(const QString& name) const;

    // Opens the data file; throws LegacyReadError when it cannot.
    void OpenData();
    // Old records in the file, live or not: the file size divided by the block length, minus one.
    [[nodiscard]] std::int64_t RecordCount() const;
    // The bytes of record n (1 based), its block chain followed; none when the record is not live.
    [[nodiscard]] std::optional<QByteArray> ReadRecord(std::int64_t n);
    // A field's value in a record read by ReadRecord; a field past the record is a read error.
    [[nodiscard]] LegacyValue ValueOf(const tFld& field, const QByteArray& record) const;

private:
    [[nodiscard]] QString DataPath() const { return m_folder + m_name + QStringLiteral(".dat"); }
    [[nodiscard]] QByteArray ReadAt(std::int64_t pos, int bytes);
    [[noreturn]] void Fail(const QString& detail) const;

    QString m_folder;
    QString m_name;
    double m_version = 0.0;
    int m_blockLength = 0;
    int m_recordLength = 0;
    bool m_chained = false;
    std::vector<tFld> m_fields;
    QFile m_data;
};

}  // namespace horvik
