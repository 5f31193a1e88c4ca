/*
 * Decodes one old table from two files: the constructor parses the structure file into a field
 * layout, and the data file is then read block by block against it. OpenData must come before
 * ReadRecord, which gathers the bytes of one record, and ValueOf then cuts a single field out of
 * those bytes. The layout is fixed at construction, while each read moves the shared file
 * position. Damage ends in a LegacyReadError, whereas a record that is not live or a value with no
 * meaning comes back empty.
 */
#include "interchange/legacy/LegacyTable.h"

#include "core/Link.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <set>

namespace horvik {

namespace {

constexpr std::int64_t kLastDay = 876581;
constexpr int kChainTrailer = 6;  // 2 bytes of data count, 4 of the next block

// Builds the value from the highest byte down, so the host's byte order does not matter: bytes 34
// 12 (hex) give 0x1234. The caller must have checked that the bytes are there.
template <typename T>
T ReadLittle(const QByteArray& bytes, int at) {
    std::make_unsigned_t<T> v = 0;
    for (int i = static_cast<int>(sizeof(T)) - 1; i >= 0; --i) {
        // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the
        // bits already gathered.
        v = static_cast<std::make_unsigned_t<T>>((v << 8) | static_cast<unsigned char>(bytes.at(at + i)));
    }
    T out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

[[noreturn]] void StructureError(const QString& folder, const QString& name) {
    throw LegacyReadError(QStringLiteral("Error reading file structure from ") + folder + name +
                          QStringLiteral(".str"));
}

QString ReadError(std::int64_t bytes, std::int64_t pos) {
    return QStringLiteral("IO error # %1 - unable to read %2 bytes from pos %3")
        .arg(kLegacyIoError)
        .arg(bytes)
        .arg(pos);
}

QString SeekError(std::int64_t pos) {
    return QStringLiteral("IO error # %1 - unable to seek pos %2").arg(kLegacyIoError).arg(pos);
}

}  // namespace

double Real48(const unsigned char* bytes) {
    const int exponent = bytes[0];
    if (exponent == 0) return 0.0;
    std::uint64_t fraction = bytes[5] & 0x7Fu;
    for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | bytes[i];
    // The fraction counts in units of 2^-39 after an implied leading 1. With exponent 130 and byte
    // 5 at 0x40, the rest zero, it is 1.5 * 2^1 = 3.0; 0xC0 in byte 5 makes that -3.0.
    const double value = std::ldexp(1.0 + std::ldexp(static_cast<double>(fraction), -39), exponent - 129);
    return (bytes[5] & 0x80u) != 0 ? -value : value;
}

std::optional<DateTime> DayNumberDate(std::int64_t day) {
    if (day < 1 || day > kLastDay) return std::nullopt;
    return DateTime::FromDate(QDate(1600, 1, 1).addDays(day));
}

// Type 1 needs one byte more than its width for the length in front, and type 12 counts its width
// in units of 1024 bytes. An unknown type gets 0, takes no room and decodes to None.
int DefaultFieldSize(int type, int width) {
    if (width == 0) width = 10;
    switch (type) {
        case 1:
            return width + 1;
        case 2:
        case 3:
        case 4:
            return 2;
        case 5:
        case 11:
        case 13:
            return 4;
        case 6:
        case 15:
        case 17:
            return 8;
        case 7:
        case 8:
        case 9:
        case 10:
            return 1;
        case 12:
            return width * 1024;
        case 18:
            return 6;
        case 19:
            return 10;
        default:
            return 0;
    }
}

tDB::tDB(QString folder, QString name) : m_folder(std::move(folder)), m_name(std::move(name)) {
    QFile file(m_folder + m_name + QStringLiteral(".str"));
    if (!file.open(QIODevice::ReadOnly)) StructureError(m_folder, m_name);
    // The two-character line end is tried first; otherwise it would count as two breaks and shift
    // the lines, which are picked by index below.
    const QStringList lines =
        QString::fromLatin1(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList head = lines.value(0).split(blanks, Qt::SkipEmptyParts);
    // All five leading numbers must parse, although only the second (version) and third (block
    // length) are kept.
    bool ok = head.size() >= 5;
    for (int i = 0; ok && i < 5; ++i) {
        if (i == 1) {
            m_version = head.at(i).toDouble(&ok);
        } else {
            const int v = head.at(i).toInt(&ok);
            if (i == 2) m_blockLength = v;
        }
    }
    if (!ok || m_blockLength < 0) StructureError(m_folder, m_name);

    int offset = 4;  // DelPtr
    int chainStart = -1;
    for (qsizetype l = 2; l < lines.size(); ++l) {
        const QString line = lines.at(l).trimmed();
        if (!line.startsWith(QLatin1Char('F'), Qt::CaseInsensitive)) continue;
        const qsizetype wordEnd = line.indexOf(blanks);
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        // Also catches a missing comma, since its index of -1 is below wordEnd.
        if (wordEnd < 0 || comma < wordEnd) StructureError(m_folder, m_name);
        tFld f;
        f.name = line.mid(wordEnd, comma - wordEnd).trimmed();
        const QStringList numbers = line.mid(comma + 1).split(blanks, Qt::SkipEmptyParts);
        // For "Field Name,1 20 0 0 0" the name is "Name", the type 1, the width 20 and the size 21
        // by default. A missing number reads as an empty string, fails to parse and is an error;
        // the fifth is checked but not kept.
        int values[5] = {};
        for (int i = 0; i < 5; ++i) {
            // The last number may run into the text before the backslash.
            const QString token = numbers.value(i).section(QLatin1Char('\\'), 0, 0);
            values[i] = token.toInt(&ok);
            if (!ok || values[i] < 0) StructureError(m_folder, m_name);
        }
        f.type = values[0];
        f.width = values[1];
        f.decimals = values[2];
        f.size = values[3] != 0 ? values[3] : DefaultFieldSize(f.type, f.width);
        f.offset = offset;
        if (f.name.isEmpty() || f.size > (1 << 24)) StructureError(m_folder, m_name);
        if (f.type == 12 && chainStart < 0) chainStart = offset;
        offset += f.size;
        m_fields.push_back(f);
    }
    m_recordLength = offset;
    m_chained = chainStart >= 0;
    // A block length of 0 is derived from the layout. With the first type 12 field at offset 40 it
    // becomes 49, which leaves 43 bytes ahead of the trailer.
    if (m_blockLength == 0) m_blockLength = m_chained ? chainStart + 9 : m_recordLength;
    // A continuation block loses byte 0 and the trailer, so with 7 bytes or fewer it could carry
    // no data.
    if (m_chained && m_blockLength <= kChainTrailer + 1) StructureError(m_folder, m_name);
}

// The first match wins if names repeat. The pointer leads into m_fields and is valid only while
// this table lives.
const tFld* tDB::Field(const QString& name) const {
    for (const tFld& f : m_fields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
    }
    return nullptr;
}

void tDB::Fail(const QString& detail) const {
    throw LegacyReadError(QStringLiteral("Fatal error occured in file ") + DataPath() + QStringLiteral("\n") + detail,
                          kLegacyIoError);
}

void tDB::OpenData() {
    m_data.setFileName(DataPath());
    if (!m_data.open(QIODevice::ReadOnly)) Fail(ReadError(m_blockLength, 0));
}

// Blocks are numbered from 0 and records start at block 1: 1050 bytes in blocks of 100 give 9, the
// partial tail ignored. In a chained table, continuation blocks are counted too.
std::int64_t tDB::RecordCount() const {
    return m_blockLength <= 0 ? 0 : std::max<std::int64_t>(m_data.size() / m_blockLength - 1, 0);
}

QByteArray tDB::ReadAt(std::int64_t pos, int bytes) {
    // The position is compared with the size first because QFile can seek past the end without an
    // error.
    if (pos < 0 || pos > m_data.size() || !m_data.seek(pos)) Fail(SeekError(pos));
    QByteArray out = m_data.read(bytes);
    if (out.size() != bytes) Fail(ReadError(bytes, pos));
    return out;
}

std::optional<QByteArray> tDB::ReadRecord(std::int64_t n) {
    const std::int64_t count = RecordCount();
    QByteArray block = ReadAt(n * m_blockLength, m_blockLength);
    if (block.at(0) != 0) return std::nullopt;
    if (!m_chained) return block;

    QByteArray record;
    // Holds the blocks already used. In a chain 3, 7, 3 the second 3 is found here and stops the
    // read, which would otherwise never end.
    std::set<std::int64_t> seen;
    std::int64_t current = n;
    bool first = true;
    for (;;) {
        const std::int64_t pos = current * m_blockLength;
        // The first block keeps byte 0 because field offsets count from the record's start; later
        // blocks drop theirs so the data joins without a gap.
        const int start = first ? 0 : 1;
        const int used = ReadLittle<std::uint16_t>(block, m_blockLength - kChainTrailer);
        if (used > m_blockLength - kChainTrailer - start) Fail(ReadError(used, pos + start));
        record.append(block.constData() + start, used);
        const std::int64_t next = ReadLittle<std::uint32_t>(block, m_blockLength - 4);
        if (next == 0) return record;
        // A chain that loops or leaves the file is damage: nothing past it is trusted.
        if (next > count || !seen.insert(current).second || seen.count(next) != 0)
            Fail(SeekError(next * m_blockLength));
        current = next;
        first = false;
        block = ReadAt(current * m_blockLength, m_blockLength);
    }
}

LegacyValue tDB::ValueOf(const tFld& field, const QByteArray& record) const {
    LegacyValue v;
    const int at = field.offset;
    // A chained record ends where its stored data ends, so a type 12 field rarely fills its
    // declared size. Only its 2 length bytes are required here; the text is checked once its
    // length is known.
    const int needed = field.type == 12 ? 2 : field.size;
    if (field.size == 0) return v;
    if (at + needed > record.size()) Fail(ReadError(needed, at));
    const auto* p = reinterpret_cast<const unsigned char*>(record.constData() + at);
    auto number = [&v](double x) {
        v.kind = LegacyKind::Number;
        v.number = x;
    };
    switch (field.type) {
        case 1: {
            // A length byte beyond the field is cut to its room, so 200 in a field of size 21
            // reads 20 characters.
            const int length = std::min<int>(p[0], field.size - 1);
            v.kind = LegacyKind::Text;
            v.text = QString::fromLatin1(record.constData() + at + 1, length);
            break;
        }
        case 2:
            number(ReadLittle<std::uint16_t>(record, at));
            break;
        case 3:
            number(ReadLittle<std::int16_t>(record, at));
            break;
        case 5: {
            const std::int32_t seconds = ReadLittle<std::int32_t>(record, at);
            // 0 and anything past 23:59:59 leave the value as None.
            if (seconds >= 1 && seconds <= 86399) {
                v.kind = LegacyKind::Seconds;
                v.number = seconds;
            }
            break;
        }
        case 6:
            number(Real48(p));
            break;
        case 7:
            number(p[0]);
            break;
        case 9:
            v.kind = LegacyKind::Whole;
            v.number = p[0];
            break;
        case 10:
            v.kind = LegacyKind::Flag;
            v.flag = p[0] != 0;
            break;
        case 11:
            // The stored integer is scaled by the declared decimals: 12345 with 2 decimals is
            // 123.45.
            number(ReadLittle<std::int32_t>(record, at) / std::pow(10.0, field.decimals));
            break;
        case 12: {
            const int length = ReadLittle<std::uint16_t>(record, at);
            // An empty type 12 field stays None, unlike an empty type 1 field, which is Text.
            if (length == 0) break;
            if (at + 2 + length > record.size()) Fail(ReadError(length, at + 2));
            QByteArray text = record.mid(at + 2, length);
            const qsizetype end = text.indexOf('\0');
            if (end >= 0) text.truncate(end);
            v.kind = LegacyKind::Text;
            v.text = QString::fromLatin1(text);
            break;
        }
        case 13:
            if (const std::optional<DateTime> day = DayNumberDate(ReadLittle<std::int32_t>(record, at))) {
                v.kind = LegacyKind::Day;
                v.number = day->Days();
            }
            break;
        case 17:
            number(static_cast<double>(ReadLittle<std::int64_t>(record, at)) / std::pow(10.0, field.decimals));
            break;
        case 18: {
            const std::uint16_t location = ReadLittle<std::uint16_t>(record, at);
            const std::uint32_t counter = ReadLittle<std::uint32_t>(record, at + 2);
            v.kind = LegacyKind::Link;
            // A zero link keeps the kind Link with empty text, so it still differs from None.
            if (location != 0 || counter != 0) v.text = Link::Make(location, counter);
            break;
        }
        // Types such as 4, 8, 15 and 19 have a size but no decoding: they yield None, yet still
        // hold their place in the offsets.
        default:
            break;
    }
    return v;
}

}  // namespace horvik
