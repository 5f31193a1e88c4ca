/*
 * Produces the bytes of an old-style table so that tests can give the reader known input. The
 * constructor lays out the fields and fixes the block length; a row from NewRow starts as zero
 * bytes, is filled by chained setters and is copied in by Add; WriteTo then saves StructureText
 * and DataBytes as two files. The setters look up offsets in the writer that made the row, so it
 * must stay alive and in place while a row is filled.
 */
#pragma once

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <QTime>

#include <cmath>
#include <cstdint>
#include <vector>

namespace horvik::test {

// Writes old-version table files byte by byte: the structure file (.str) and the data file (.dat)
// with the record layout, the value encodings and the block chains of texts that span blocks.
class LegacyWriter {
public:
    // A size of 0 is replaced by the default for the type. The offset is set by the constructor,
    // whatever the caller gives.
    struct Field {
        QString name;
        int type = 1;
        int width = 0;
        int decimals = 0;
        int size = 0;
        int offset = 0;
    };

    // blockLength 0 leaves the block length to the reader.
    LegacyWriter(QString name, QString version, std::vector<Field> fields, int blockLength = 0)
        : m_name(std::move(name)),
          m_version(std::move(version)),
          m_fields(std::move(fields)),
          m_blockLength(blockLength) {
        // Fields follow four leading bytes without gaps. The first type 12 field decides the
        // default block length: with a text at offset 15 it is 15 + 9 = 24, which leaves room for
        // the text's two-byte count, one character and the six bytes that close a block.
        int offset = 4;
        int memo = -1;
        for (Field& f : m_fields) {
            if (f.size == 0) f.size = SizeOf(f.type, f.width == 0 ? 10 : f.width);
            f.offset = offset;
            if (f.type == 12 && memo < 0) memo = offset;
            offset += f.size;
        }
        m_recordLength = offset;
        m_chained = memo >= 0;
        m_effectiveBlock = blockLength != 0 ? blockLength : (m_chained ? memo + 9 : m_recordLength);
    }

    // Bytes of old real numbers: the exponent byte, then the fraction low byte first, the sign on top.
    static QByteArray Real48Bytes(double x) {
        QByteArray b(6, '\0');
        if (x == 0.0) return b;
        int k = 0;
        // frexp gives m from 0.5 up to 1, so 2m - 1 is the fraction without its leading 1, which
        // the format doesn't store. For 12.5, m is 0.78125 and k is 4: the exponent byte becomes
        // 132, and the fraction 0.5625 puts 0x48 into the last byte.
        const double m = std::frexp(std::fabs(x), &k);
        auto f = static_cast<std::uint64_t>(std::llround((2.0 * m - 1.0) * std::ldexp(1.0, 39)));
        b[0] = static_cast<char>(k + 128);
        for (int i = 1; i <= 4; ++i, f >>= 8) b[i] = static_cast<char>(f & 0xFF);
        // Of the 39 fraction bits seven remain for this byte, which leaves its top bit for the
        // sign.
        b[5] = static_cast<char>((f & 0x7F) | (x < 0 ? 0x80 : 0));
        return b;
    }

    // Holds a record of full length. m_used is moved only by Memo and tells DataBytes how far the
    // text reaches.
    class Row {
    public:
        Row(const LegacyWriter& w) : m_w(&w), m_bytes(w.m_recordLength, '\0') {}
        Row& Deleted() {
            m_bytes[0] = 1;
            return *this;
        }
        // Stores a length byte and then the characters. The text must fit the field's width, as a
        // longer one would run into the next field.
        Row& Text(const QString& name, const QString& text) {
            const Field& f = m_w->FieldOf(name);
            const QByteArray t = text.toLatin1();
            m_bytes[f.offset] = static_cast<char>(t.size());
            return Put(f.offset + 1, t);
        }
        // A negative number keeps its low bytes in two's complement, so -12 in two bytes is F4 FF.
        Row& Int(const QString& name, std::int64_t v) {
            const Field& f = m_w->FieldOf(name);
            return Put(f.offset, Little(v, f.type == 17 ? 8 : f.size));
        }
        // Scaled by the field's decimals.
        Row& Scaled(const QString& name, double v) {
            const Field& f = m_w->FieldOf(name);
            // Rounds instead of cutting, since the product may fall just short of the whole
            // number: -1234.56 with two decimals has to become -123456.
            return Int(name, std::llround(v * std::pow(10.0, f.decimals)));
        }
        Row& Real(const QString& name, double v) { return Put(m_w->FieldOf(name).offset, Real48Bytes(v)); }
        // Counts from 1 January 1600 as day 0, so 4 March 1998 is day 145429.
        Row& Day(const QString& name, const QDate& d) { return Int(name, QDate(1600, 1, 1).daysTo(d)); }
        Row& Seconds(const QString& name, const QTime& t) { return Int(name, t.msecsSinceStartOfDay() / 1000); }
        Row& LinkTo(const QString& name, std::uint16_t location, std::uint32_t counter) {
            const Field& f = m_w->FieldOf(name);
            Put(f.offset, Little(location, 2));
            return Put(f.offset + 2, Little(counter, 4));
        }
        // The count includes the closing zero byte, so "hi" is stored as 3.
        Row& Memo(const QString& name, const QString& text) {
            const Field& f = m_w->FieldOf(name);
            QByteArray t = text.toLatin1();
            t.append('\0');
            Put(f.offset, Little(t.size(), 2));
            m_used = std::max(m_used, f.offset + 2 + static_cast<int>(t.size()));
            return Put(f.offset + 2, t);
        }
        [[nodiscard]] const QByteArray& Bytes() const { return m_bytes; }
        [[nodiscard]] int Used() const { return m_used; }

    private:
        // Replaces as many bytes as it inserts, so the record keeps its length if the value ends
        // within it.
        Row& Put(int at, const QByteArray& b) {
            m_bytes.replace(at, b.size(), b);
            return *this;
        }
        const LegacyWriter* m_w;
        QByteArray m_bytes;
        int m_used = 0;
    };

    [[nodiscard]] Row NewRow() const { return Row(*this); }
    void Add(const Row& row) { m_rows.push_back(row); }

    // Gives the block length as the caller passed it, 0 included, and not the one DataBytes uses.
    // Sizes are written but the computed offsets are not, so the reader has to add them up.
    [[nodiscard]] QByteArray StructureText() const {
        QByteArray s = "1 " + m_version.toLatin1() + ' ' + QByteArray::number(m_blockLength) + " 0 0\r\n";
        s += "Converted table\r\n";
        int n = 1;
        for (const Field& f : m_fields) {
            s += "F" + QByteArray::number(n++) + ' ' + f.name.toLatin1() + ", " + QByteArray::number(f.type) + ' ' +
                 QByteArray::number(f.width) + ' ' + QByteArray::number(f.decimals) + ' ' + QByteArray::number(f.size) +
                 " 0 7\\ D default\\ E edit\\\r\n";
        }
        return s;
    }

    // The data file: block 0 unused, then one block per record; a chained record continues in blocks
    // appended after all first blocks.
    [[nodiscard]] QByteArray DataBytes() const {
        const int b = m_effectiveBlock;
        QByteArray data(b, '\0');
        std::vector<QByteArray> extra;
        const auto rows = static_cast<std::uint32_t>(m_rows.size());
        for (const Row& row : m_rows) {
            if (!m_chained) {
                // Cuts or pads the record to one block: a 23-byte record in blocks of 12 keeps its
                // first 12 bytes.
                data += row.Bytes().left(b).leftJustified(b, '\0');
                continue;
            }
            // Leaves out the unused part of a long text field. With a record of 1039 bytes and the
            // text at 15, a row without text keeps 17 bytes, up to the end of the count.
            const QByteArray content = row.Bytes().left(std::max(row.Used(), m_recordLength - MemoTail()));
            std::vector<QByteArray> parts;
            int pos = 0;
            // Six bytes close a block, and a continuation also needs its first byte as a mark.
            // Blocks must be longer than 7 bytes, or pos would not advance.
            int room = b - 6;
            while (pos < content.size() || parts.empty()) {
                parts.push_back(content.mid(pos, room));
                pos += room;
                room = b - 7;
            }
            for (std::size_t i = 0; i < parts.size(); ++i) {
                QByteArray block(b, '\0');
                const int start = i == 0 ? 0 : 1;
                if (i != 0) block[0] = 1;  // a continuation is never a record of its own
                block.replace(start, parts[i].size(), parts[i]);
                // The current block isn't in extra yet, so a continuation has to add one to reach
                // its successor. With 3 rows the first chain runs 1, 4, 5 and so on, and 0 ends
                // it.
                const std::uint32_t next =
                    i + 1 < parts.size() ? rows + 1 + static_cast<std::uint32_t>(extra.size()) + (i == 0 ? 0 : 1) : 0;
                block.replace(b - 6, 2, Little(parts[i].size(), 2));
                block.replace(b - 4, 4, Little(next, 4));
                if (i == 0) {
                    data += block;
                } else {
                    extra.push_back(block);
                }
            }
        }
        for (const QByteArray& e : extra) data += e;
        return data;
    }

    // Joins folder and name as they are, so folder must end with a separator.
    void WriteTo(const QString& folder) const {
        WriteFile(folder + m_name + QStringLiteral(".str"), StructureText());
        WriteFile(folder + m_name + QStringLiteral(".dat"), DataBytes());
    }

    static void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }

    [[nodiscard]] int BlockLength() const { return m_effectiveBlock; }
    // Names must match exactly, case included; otherwise the first field is returned.
    [[nodiscard]] const Field& FieldOf(const QString& name) const {
        for (const Field& f : m_fields) {
            if (f.name == name) return f;
        }
        return m_fields.front();
    }

    // Lowest byte first; higher bytes that don't fit are dropped.
    static QByteArray Little(std::int64_t v, int bytes) {
        QByteArray b(bytes, '\0');
        auto u = static_cast<std::uint64_t>(v);
        for (int i = 0; i < bytes; ++i, u >>= 8) b[i] = static_cast<char>(u & 0xFF);
        return b;
    }

private:
    // Has to agree with the sizes the reader assumes. The constructor has already turned a width
    // of 0 into 10.
    static int SizeOf(int type, int width) {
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
            case 12:
                return width * 1024;
            case 18:
                return 6;
            case 19:
                return 10;
            default:
                return 1;
        }
    }
    // Bytes after the last memo field's header that a short text leaves out of the chain.
    [[nodiscard]] int MemoTail() const {
        for (auto it = m_fields.rbegin(); it != m_fields.rend(); ++it) {
            if (it->type == 12) return m_recordLength - it->offset - 2;
        }
        return 0;
    }

    QString m_name;
    QString m_version;
    std::vector<Field> m_fields;
    int m_blockLength;
    int m_recordLength = 0;
    bool m_chained = false;
    int m_effectiveBlock = 0;
    std::vector<Row> m_rows;
};

}  // namespace horvik::test
