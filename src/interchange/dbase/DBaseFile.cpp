#include "interchange/dbase/DBaseFile.h"

#include "core/HorvikError.h"
#include "core/Link.h"
#include "core/Money.h"
#include "interchange/TextDates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace horvik {

namespace {

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr int kMemoHeaderSize = 24;
constexpr char kEndOfFile = 0x1A;

void PutUint16(char* p, std::uint32_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}

void PutUint32(char* p, std::uint32_t v) {
    PutUint16(p, v & 0xFFFF);
    PutUint16(p + 2, v >> 16);
}

std::uint32_t GetUint16(const uchar* p) { return static_cast<std::uint32_t>(p[0] | (p[1] << 8)); }
std::uint32_t GetUint32(const uchar* p) { return GetUint16(p) | (GetUint16(p + 2) << 16); }

// A file of the folder whose name equals name without regard to case; the name itself when none does.
QString FindIgnoringCase(const QString& folder, const QString& name) {
    const QString exact = folder + name;
    if (QFileInfo(exact).isFile()) return exact;
    const QStringList entries = QDir(folder).entryList(QDir::Files);
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0) return folder + e;
    }
    return exact;
}

bool IsPassword(const FieldDef& f) { return f.name.compare(QStringLiteral("Password"), Qt::CaseInsensitive) == 0; }

// A number in a column, right-aligned: with the field's decimals, or fewer where that fits; false when
// even the whole number does not fit.
bool PutNumber(double value, int decimals, int width, char* out) {
    char text[64];
    for (int d = decimals; d >= 0; --d) {
        const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, d);
        if (r.ec != std::errc()) continue;
        const auto length = static_cast<int>(r.ptr - text);
        if (length > width) continue;
        std::memset(out, ' ', static_cast<std::size_t>(width - length));
        std::memcpy(out + width - length, text, static_cast<std::size_t>(length));
        return true;
    }
    return false;
}

}  // namespace

DBaseFile::DBaseFile(QString folder, QString baseName, const DisplayFormats& formats)
    : m_folder(std::move(folder)), m_baseName(std::move(baseName)), m_formats(formats) {}

DBaseFile::~DBaseFile() {
    if (m_out) m_out->cancelWriting();
    if (m_memoOut) m_memoOut->cancelWriting();
}

QString DBaseFile::TablePath(const QString& folder, const QString& baseName) {
    return folder + baseName + QStringLiteral(".DBF");
}

QStringList DBaseFile::Paths() const {
    QStringList paths{TablePath(m_folder, m_baseName)};
    if (m_hasMemo) paths << m_folder + m_baseName + QStringLiteral(".DBT");
    return paths;
}

std::unique_ptr<DBaseFile> DBaseFile::Create(const QString& folder, const QString& baseName, const TableDef& table,
                                             const DisplayFormats& formats, DateTime now) {
    std::unique_ptr<DBaseFile> f(new DBaseFile(folder, baseName, formats));
    f->m_table = &table;
    f->m_date = now.Date();
    f->m_fields = DBaseColumns(table, formats, now);
    f->m_hasMemo =
        std::any_of(f->m_fields.begin(), f->m_fields.end(), [](const DBaseField& c) { return c.type == 'M'; });
    f->m_version = f->m_hasMemo ? 0x83 : 0x03;
    f->m_recordLength = 1;
    for (const DBaseField& c : f->m_fields) f->m_recordLength += c.width;
    f->m_headerLength = kDescriptorSize * static_cast<int>(f->m_fields.size()) + 33;
    f->m_record = QByteArray(f->m_recordLength, ' ');

    const QString path = TablePath(folder, baseName);
    f->m_out = std::make_unique<QSaveFile>(path);
    if (!f->m_out->open(QIODevice::WriteOnly)) {
        throw HorvikError(QStringLiteral("Unable to create ") + path, kCreateError);
    }
    f->WriteHeader();
    if (f->m_hasMemo) {
        const QString memoPath = folder + baseName + QStringLiteral(".DBT");
        f->m_memoOut = std::make_unique<QSaveFile>(memoPath);
        if (!f->m_memoOut->open(QIODevice::WriteOnly)) {
            throw HorvikError(QStringLiteral("Error creating ") + memoPath, kMemoCreateError);
        }
        QByteArray header(kMemoBlock, '\0');
        PutUint32(header.data(), 1);
        if (f->m_memoOut->write(header) != header.size()) {
            throw HorvikError(QStringLiteral("Error writing memo header"), kMemoHeaderError);
        }
    }
    return f;
}

void DBaseFile::WriteHeader() {
    const QString path = TablePath(m_folder, m_baseName);
    QByteArray header(kHeaderSize, '\0');
    header[0] = static_cast<char>(m_version);
    const int year = m_date.year();
    header[1] = static_cast<char>(year >= 2000 ? year - 2000 : year - 1900);
    header[2] = static_cast<char>(m_date.month());
    header[3] = static_cast<char>(m_date.day());
    PutUint32(header.data() + 4, static_cast<std::uint32_t>(m_count));
    PutUint16(header.data() + 8, static_cast<std::uint32_t>(m_headerLength));
    PutUint16(header.data() + 10, static_cast<std::uint32_t>(m_recordLength));
    if (!m_out->seek(0) || m_out->write(header) != header.size()) {
        throw HorvikError(QStringLiteral("Unable to write header of ") + path, kHeaderError);
    }
    for (const DBaseField& c : m_fields) {
        QByteArray d(kDescriptorSize, '\0');
        const QByteArray name = c.name.toLatin1().left(kNameLength);
        std::memcpy(d.data(), name.constData(), static_cast<std::size_t>(name.size()));
        d[11] = c.type;
        d[16] = static_cast<char>(c.width);
        d[17] = static_cast<char>(c.decimals);
        if (m_out->write(d) != d.size())
            throw HorvikError(QStringLiteral("Unable to write field ") + c.name, kFieldError);
    }
    if (!m_out->putChar(0x0D)) throw HorvikError(QStringLiteral("Unable to write header of ") + path, kHeaderError);
}

QString DBaseFile::WriteMemo(const QString& text) {
    static const char kZeros[kMemoBlock] = {};
    const QByteArray bytes = SingleBytes(text);
    const qsizetype used = bytes.size() + 1;
    const qsizetype blocks = (used + kMemoBlock - 1) / kMemoBlock;
    const qsizetype padding = blocks * kMemoBlock - used;
    const std::uint32_t first = m_nextBlock;
    // Memos are written one after the other, so each starts where the file ends.
    if (m_memoOut->write(bytes) != bytes.size() || !m_memoOut->putChar(kEndOfFile) ||
        m_memoOut->write(kZeros, padding) != padding) {
        throw HorvikError(QStringLiteral("Memo write error"), kMemoWriteError);
    }
    m_nextBlock += static_cast<std::uint32_t>(blocks);
    return QString::number(first).rightJustified(10, QLatin1Char(' '));
}

void DBaseFile::EncodeColumn(const DBaseField& c, ColumnCache& cache, const Record& record, char* out) {
    const FieldDef& f = m_table->Field(c.field);
    const Value& v = record.Get(c.field);
    QString text;
    switch (f.kind) {
        case FieldKind::Link:
        case FieldKind::Text:
            if (!f.IsLinkField()) {
                text = v.ToString();
                break;
            }
            // A link column repeats its value from record to record (the employee, the job).
            if (!cache.bytes.isEmpty() && v == cache.value) {
                std::memcpy(out, cache.bytes.constData(), static_cast<std::size_t>(c.width));
                return;
            }
            PutText(Link::Display(v.ToString()), c.width, out);
            cache.value = v;
            cache.bytes = QByteArray(out, c.width);
            return;
        case FieldKind::Boolean:
            text = v.ToBool() ? QStringLiteral("T") : QStringLiteral("F");
            break;
        case FieldKind::Date:
            if (!v.ToDateTime().IsZero()) text = v.ToDateTime().Date().toString(QStringLiteral("yyyyMMdd"));
            break;
        case FieldKind::Time:
            text = v.ToDateTime().Time().toString(QStringLiteral("HH:mm:ss"));
            break;
        case FieldKind::DateTime: {
            const DateTime d = v.ToDateTime();
            if (d.IsZero()) break;
            // Records come by date, so the date text, and often the time text, is the last one again.
            const DateTime day = d.DatePart();
            if (cache.dateText.isEmpty() || day != cache.day) {
                cache.day = day;
                cache.dateText = SingleBytes(m_formats.ShortDate(d)) + ' ';
            }
            const DateTime time = d.TimePart();
            if (cache.timeText.isEmpty() || time != cache.time) {
                cache.time = time;
                cache.timeText = SingleBytes(m_formats.LongTime(d));
            }
            const QByteArray bytes = (cache.dateText + cache.timeText).left(c.width);
            std::memcpy(out, bytes.constData(), static_cast<std::size_t>(bytes.size()));
            std::memset(out + bytes.size(), ' ', static_cast<std::size_t>(c.width - bytes.size()));
            return;
        }
        case FieldKind::Memo: {
            const QString memo = v.ToString();
            text = memo.isEmpty() ? QString(10, QLatin1Char(' ')) : WriteMemo(memo);
            break;
        }
        case FieldKind::Enum: {
            const std::int64_t n = v.ToInteger();
            if (n >= 0 && n < f.enumItems.size()) text = f.enumItems[static_cast<qsizetype>(n)];
            break;
        }
        case FieldKind::Word:
        case FieldKind::Integer:
        case FieldKind::Float:
        case FieldKind::Money: {
            const double number = f.kind == FieldKind::Money ? v.ToMoney().ToDouble() : v.ToNumber();
            const int decimals = f.kind == FieldKind::Money ? 2 : (f.kind == FieldKind::Float ? f.decimals : 0);
            if (!PutNumber(number, decimals, c.width, out)) {
                throw HorvikError(c.name + QStringLiteral(" cannot hold ") + QString::number(number, 'f', decimals),
                                  kNumberTooWide);
            }
            return;
        }
        case FieldKind::Blob:
            return;
    }
    if (text.isEmpty()) text = QStringLiteral(" ");
    PutText(text, c.width, out);
}

QByteArray DBaseFile::SingleBytes(const QString& text) {
    // Most texts are plain ASCII, which is the same in every single-byte code page.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x80; });
    return ascii ? text.toLatin1() : QByteArray(m_encoder.encode(text));
}

void DBaseFile::PutText(const QString& text, int width, char* out) {
    // Plain ASCII goes straight into the record: no text of its own for every column of every record.
    const qsizetype shown = std::min<qsizetype>(text.size(), width);
    qsizetype i = 0;
    for (; i < shown && text[i].unicode() < 0x80; ++i) out[i] = static_cast<char>(text[i].unicode());
    if (i == shown) {
        std::memset(out + shown, ' ', static_cast<std::size_t>(width - shown));
        return;
    }
    const QByteArray bytes = SingleBytes(text);
    const qsizetype n = std::min<qsizetype>(bytes.size(), width);
    std::memcpy(out, bytes.constData(), static_cast<std::size_t>(n));
    std::memset(out + n, ' ', static_cast<std::size_t>(width - n));
}

void DBaseFile::WriteRecord(const Record& record) {
    char* buffer = m_record.data();
    buffer[0] = ' ';
    const std::uint32_t blocksBefore = m_nextBlock;
    try {
        if (m_caches.size() != m_fields.size()) m_caches.resize(m_fields.size());
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            EncodeColumn(m_fields[i], m_caches[i], record, buffer + m_fields[i].offset);
        }
    } catch (const HorvikError&) {
        // The record's memos are given up: the next one takes their blocks.
        if (m_nextBlock != blocksBefore) (void)m_memoOut->seek(static_cast<qint64>(blocksBefore) * kMemoBlock);
        m_nextBlock = blocksBefore;
        throw;
    }
    if (m_out->write(m_record) != m_record.size())
        throw HorvikError(QStringLiteral("File write error"), kFileWriteError);
    ++m_count;
}

void DBaseFile::Close() {
    if (!m_out) return;
    if (!m_out->putChar(kEndOfFile)) throw HorvikError(QStringLiteral("File write error"), kFileWriteError);
    if (m_count > 0) WriteHeader();
    if (m_memoOut) {
        char next[4];
        PutUint32(next, m_nextBlock);
        if (!m_memoOut->seek(0) || m_memoOut->write(next, 4) != 4 || !m_memoOut->commit()) {
            throw HorvikError(QStringLiteral("Memo write error"), kMemoWriteError);
        }
        m_memoOut.reset();
    }
    if (!m_out->commit()) throw HorvikError(QStringLiteral("File write error"), kFileWriteError);
    m_out.reset();
}

// Reading.

void DBaseFile::Refuse() const {
    throw HorvikError(QStringLiteral("Unable to open ") + m_folder + m_baseName + QStringLiteral(".dbf"));
}

std::unique_ptr<DBaseFile> DBaseFile::Open(const QString& folder, const QString& baseName,
                                           const DisplayFormats& formats, QDate today) {
    std::unique_ptr<DBaseFile> f(new DBaseFile(folder, baseName, formats));
    f->m_today = today;
    f->m_in = std::make_unique<QFile>(FindIgnoringCase(folder, baseName + QStringLiteral(".DBF")));
    if (!f->m_in->open(QIODevice::ReadOnly)) f->Refuse();
    f->m_size = f->m_in->size();
    if (f->m_size < kHeaderSize + 1) f->Refuse();
    f->m_data = f->m_in->map(0, f->m_size);
    if (f->m_data == nullptr) f->Refuse();
    f->ReadHeader();
    return f;
}

void DBaseFile::ReadHeader() {
    m_version = m_data[0];
    const int kind = m_version & 0x8B;
    if (kind != 0x03 && kind != 0x83 && kind != 0x8B) Refuse();
    m_count = GetUint32(m_data + 4);
    m_headerLength = static_cast<int>(GetUint16(m_data + 8));
    m_recordLength = static_cast<int>(GetUint16(m_data + 10));
    if (m_headerLength < 33 || m_headerLength > m_size || m_recordLength < 1) Refuse();
    if (m_headerLength + m_count * m_recordLength > m_size) Refuse();
    const int columns = (m_headerLength - 33) / kDescriptorSize;
    DBaseField deletion;
    deletion.name = QStringLiteral("_DelMark");
    deletion.width = 1;
    m_fields.push_back(deletion);
    int offset = 1;
    for (int i = 0; i < columns; ++i) {
        const uchar* d = m_data + kHeaderSize + i * kDescriptorSize;
        // Some writers end the descriptors early with 0x0D and leave the header longer.
        if (d[0] == 0x0D) break;
        DBaseField c;
        int length = 0;
        while (length < kNameLength + 1 && d[length] != 0) ++length;
        c.name = QString::fromLatin1(reinterpret_cast<const char*>(d), std::min(length, kNameLength)).toUpper();
        c.type = static_cast<char>(d[11]);
        c.width = d[16];
        c.decimals = d[17];
        c.offset = offset;
        offset += c.width;
        m_fields.push_back(c);
    }
    if (offset != m_recordLength) Refuse();
    m_record = QByteArray(m_recordLength, ' ');

    if (kind == 0x83 || kind == 0x8B) {
        m_memoIn = std::make_unique<QFile>(FindIgnoringCase(m_folder, m_baseName + QStringLiteral(".DBT")));
        if (!m_memoIn->open(QIODevice::ReadOnly)) Refuse();
        m_memoSize = m_memoIn->size();
        if (m_memoSize < kMemoHeaderSize) Refuse();
        m_memo = m_memoIn->map(0, m_memoSize);
        if (m_memo == nullptr) Refuse();
        if (kind == 0x8B) {
            m_memoBlock = static_cast<int>(GetUint16(m_memo + 20));
            if (m_memoBlock < 16) Refuse();
        }
    }
}

void DBaseFile::Bind(const TableDef& table) {
    m_table = &table;
    for (DBaseField& c : m_fields) c.field = -1;
    // The names are computed as the writer computes them, in field order, clashes included.
    const std::vector<DBaseField> names = DBaseColumns(table, m_formats, DateTime());
    for (DBaseField& c : m_fields) {
        if (c.type == 0 || c.width == 0) continue;
        for (const DBaseField& n : names) {
            if (n.name == c.name && !IsPassword(table.Field(n.field))) c.field = n.field;
        }
    }
}

const DBaseField* DBaseFile::FindColumn(const QString& name) const {
    for (const DBaseField& c : m_fields) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    }
    return nullptr;
}

bool DBaseFile::Next() {
    while (m_recNo < m_count) {
        ++m_recNo;
        const uchar* p = m_data + m_headerLength + (m_recNo - 1) * m_recordLength;
        if (p[0] != ' ') continue;
        std::memcpy(m_record.data(), p, static_cast<std::size_t>(m_recordLength));
        return true;
    }
    return false;
}

QString DBaseFile::ColumnText(const DBaseField& column) const {
    const QByteArray bytes = QByteArray::fromRawData(m_record.constData() + column.offset, column.width);
    QString text = m_decoder.decode(bytes);
    while (!text.isEmpty() && text.back() == QLatin1Char(' ')) text.chop(1);
    while (!text.isEmpty() && text.front() == QLatin1Char(' ')) text.remove(0, 1);
    return text;
}

QString DBaseFile::ReadMemo(std::int64_t block) const {
    if (m_memo == nullptr || block <= 0) return {};
    const qint64 start = block * m_memoBlock;
    if (start >= m_memoSize) Refuse();
    if ((m_version & 0x8B) == 0x8B) {
        if (start + 8 > m_memoSize) Refuse();
        const uchar* p = m_memo + start;
        if (p[0] != 0xFF || p[1] != 0xFF || p[2] != 0x08 || p[3] != 0x00) Refuse();
        const qint64 length = GetUint32(p + 4);
        if (length < 8 || start + length > m_memoSize) Refuse();
        return m_decoder.decode(QByteArray::fromRawData(reinterpret_cast<const char*>(p + 8), length - 8));
    }
    const auto* p = reinterpret_cast<const char*>(m_memo + start);
    const auto* end =
        static_cast<const char*>(std::memchr(p, kEndOfFile, static_cast<std::size_t>(m_memoSize - start)));
    const qint64 length = end != nullptr ? end - p : m_memoSize - start;
    return m_decoder.decode(QByteArray::fromRawData(p, length));
}

DBaseFile::ConvertResult DBaseFile::Decode(DBaseField& column, Record& image) const {
    column.result = kConverted;
    if (column.field < 0 || m_table == nullptr) return kConverted;
    const FieldDef& f = m_table->Field(column.field);
    if (IsPassword(f)) return kConverted;
    const QString text = ColumnText(column);
    const auto fail = [&column](ConvertResult r) {
        column.result = r;
        return r;
    };
    switch (column.type) {
        case 'C':
            switch (f.kind) {
                case FieldKind::Time: {
                    const std::optional<QTime> t = ReadClockTime(m_formats.Locale(), text);
                    image.Set(column.field, t ? DateTime::FromTime(*t) : DateTime());
                    break;
                }
                case FieldKind::DateTime: {
                    const std::optional<QDateTime> d =
                        ReadShortDateTime(m_formats.Locale(), m_formats.ShortDateFormat().Format(), text, m_today);
                    image.Set(column.field,
                              d ? DateTime::FromParts(d->date().year(), d->date().month(), d->date().day(),
                                                      d->time().hour(), d->time().minute(), d->time().second())
                                : DateTime());
                    break;
                }
                case FieldKind::Enum: {
                    for (qsizetype i = 0; i < f.enumItems.size(); ++i) {
                        if (f.enumItems[i].compare(text, Qt::CaseInsensitive) == 0) {
                            image.Set(column.field, static_cast<std::int64_t>(i));
                            break;
                        }
                    }
                    break;
                }
                default:
                    image.Set(column.field, f.IsLinkField() ? Link::FromEntry(text) : text);
                    break;
            }
            return kConverted;
        case 'D':
            if (f.kind == FieldKind::Date) {
                const QDate d = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
                image.Set(column.field, d.isValid() ? DateTime::FromDate(d) : DateTime());
            }
            return kConverted;
        case 'N':
        case 'F': {
            if (f.IsWholeNumber()) {
                bool ok = true;
                const qlonglong n = text.isEmpty() ? 0 : text.toLongLong(&ok);
                const qlonglong high = f.kind == FieldKind::Integer ? INT32_MAX : 65535;
                const qlonglong low = f.kind == FieldKind::Integer ? INT32_MIN : 0;
                if (!ok || n < low || n > high) return fail(kNumberError);
                image.Set(column.field, static_cast<std::int64_t>(n));
            } else if (f.kind == FieldKind::Money) {
                bool ok = true;
                const Money m = Money::Parse(text, &ok);
                image.Set(column.field, ok ? m : Money());
            } else if (f.kind == FieldKind::Float) {
                bool ok = true;
                const double d = text.isEmpty() ? 0.0 : text.toDouble(&ok);
                image.Set(column.field, ok && std::isfinite(d) ? d : 0.0);
            } else if (f.IsText()) {
                image.Set(column.field, text);
            }
            return kConverted;
        }
        case 'L': {
            const QString l = text.toUpper();
            if (l == QStringLiteral("T") || l == QStringLiteral("Y") || l == QStringLiteral("J")) {
                image.Set(column.field, true);
            } else if (l == QStringLiteral("F") || l == QStringLiteral("N")) {
                image.Set(column.field, false);
            } else {
                return fail(kFlagError);
            }
            return kConverted;
        }
        case 'M': {
            bool ok = true;
            const qlonglong block = text.isEmpty() ? 0 : text.toLongLong(&ok);
            image.Set(column.field, ok && block > 0 ? ReadMemo(block) : QString());
            return kConverted;
        }
        default:
            return fail(kTypeError);
    }
}

}  // namespace horvik
