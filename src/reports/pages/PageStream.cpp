/*
 * Turns a report run into one byte stream and back. PageWriter appends records: Start comes first,
 * PageEnd closes a page and opens the next, and Finish comes last, adding the index and filling in
 * the page count. PageFile::Read parses the stream into items per page, rebuilding the page starts
 * on the way to compare them with the stored index. PagesText flattens parsed pages to plain text,
 * and ProposedFileName builds a name to save under. Writer and reader share the record layout, so
 * they must change together.
 */
#include "reports/pages/PageStream.h"

#include "core/HorvikError.h"
#include "core/TextFormats.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace horvik {

namespace {

// windows-1252 at 0x80..0x9F; the rest of the code page is Latin-1. 0 marks an unused code.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

namespace {

// One character in the export code page, "?" when it holds none for it.
char CodePageByte(char16_t u) {
    // These ranges have the same number in Unicode and in the code page. Others are looked up by
    // position: U+2019 is entry 18 of kHigh and becomes 0x92. Each UTF-16 unit is converted alone,
    // so a character outside the basic plane gives two question marks.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
    const char16_t* hit = std::find(std::begin(kHigh), std::end(kHigh), u);
    return hit != std::end(kHigh) && u != 0 ? static_cast<char>(0x80 + (hit - std::begin(kHigh))) : '?';
}

}  // namespace

QByteArray ToCodePage(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) out.append(CodePageByte(c.unicode()));
    return out;
}

QString FromCodePage(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
        // miss the table.
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b < 0xA0) {
            const char16_t u = kHigh[b - 0x80];
            out.append(QChar(u == 0 ? char16_t(b) : u));
        } else {
            out.append(QChar(char16_t(b)));
        }
    }
    return out;
}

void PageWriter::Int(std::int32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    m_bytes.append(b, 4);
}

void PageWriter::Real(double v) {
    std::uint64_t bits = 0;
    // The double's bits are copied into an integer so that the byte order can be fixed as for any
    // other number.
    std::memcpy(&bits, &v, sizeof bits);
    char b[8];
    qToLittleEndian(bits, b);
    m_bytes.append(b, 8);
}

void PageWriter::ShortString(const QString& text) {
    // A length byte holds at most 255: longer texts are cut, never wrapped around. One byte per character.
    const qsizetype length = std::min<qsizetype>(text.size(), 255);
    m_bytes.append(static_cast<char>(length));
    for (qsizetype i = 0; i < length; ++i) m_bytes.append(CodePageByte(text.at(i).unicode()));
}

// Clears all state, so one writer can serve several runs. The first page starts at offset 0 and
// thus includes this header.
void PageWriter::Start(const QString& reportName, double pageWidth, double pageHeight) {
    m_bytes.clear();
    m_starts = {0};
    m_finished = false;
    m_font.reset();
    Kind(PageRecord::ReportStart);
    // Holds the place of the page count, which Finish overwrites at offsets 1 to 4; nothing of
    // another size may come before it.
    Int(1);
    Real(pageWidth);
    Real(pageHeight);
    ShortString(reportName.left(100));
}

void PageWriter::Move(double x, double y) {
    Kind(PageRecord::Move);
    Real(x);
    Real(y);
}

void PageWriter::Text(double x, double y, double width, std::int32_t alignment, const QString& text) {
    Kind(PageRecord::Text);
    Real(x);
    Real(y);
    Real(width);
    Int(alignment);
    ShortString(text);
}

void PageWriter::Line(double x1, double y1, double x2, double y2, std::uint8_t penStyle, double penWidth) {
    Kind(PageRecord::Line);
    Real(x1);
    Real(y1);
    Real(x2);
    Real(y2);
    m_bytes.append(static_cast<char>(penStyle));
    Real(penWidth);
}

void PageWriter::Font(const ReportFont& font) {
    // The renderer keeps a font until the next font record, so repeating the same one would add
    // bytes without effect.
    if (m_font && *m_font == font) return;
    m_font = font;
    Kind(PageRecord::Font);
    ShortString(font.name);
    Int(font.size);
    m_bytes.append(static_cast<char>(font.style));
    Int(font.color);
}

// Writes the kind byte alone, which suits the block records. Page and report ends need PageEnd and
// Finish, which also keep the index in step.
void PageWriter::Marker(PageRecord kind) { Kind(kind); }

void PageWriter::PageEnd() {
    Kind(PageRecord::PageEnd);
    // The next page starts right after the page-end byte, the same offset Read takes from its
    // cursor.
    m_starts.push_back(static_cast<std::int32_t>(m_bytes.size()));
    // Each page sets its own first font, so it renders alone and a reopened file keeps its fonts.
    m_font.reset();
}

// Call it once, after Start: it patches the header in place and appends at the end. With two pages
// the index is 8 bytes, 0 and the second page's offset, and the count becomes 2.
void PageWriter::Finish() {
    Kind(PageRecord::ReportEnd);
    for (std::int32_t start : m_starts) Int(start);
    qToLittleEndian(static_cast<std::int32_t>(m_starts.size()), m_bytes.data() + 1);
    m_finished = true;
}

namespace {

// Reads records from a byte range, refusing anything that runs past its end.
class Cursor {
public:
    // Bytes and name are held by reference and must outlive the cursor. The end may lie before the
    // end of the bytes, which keeps record reading out of the index.
    Cursor(const QByteArray& bytes, qsizetype end, const QString& name) : m_b(bytes), m_end(end), m_name(name) {}
    [[nodiscard]] qsizetype Pos() const { return m_pos; }
    void Seek(qsizetype pos) { m_pos = pos; }
    [[nodiscard]] bool AtEnd() const { return m_pos >= m_end; }
    [[noreturn]] void Refuse() const { throw HorvikError(QStringLiteral("Not a report file: ") + m_name); }
    void Need(qsizetype n) const {
        if (n < 0 || m_pos + n > m_end) Refuse();
    }
    std::uint8_t Byte() {
        Need(1);
        return static_cast<std::uint8_t>(m_b.at(m_pos++));
    }
    std::int32_t Int() {
        Need(4);
        const auto v = qFromLittleEndian<std::int32_t>(m_b.constData() + m_pos);
        m_pos += 4;
        return v;
    }
    double Real() {
        Need(8);
        const auto bits = qFromLittleEndian<std::uint64_t>(m_b.constData() + m_pos);
        m_pos += 8;
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    QString ShortString() {
        const int n = Byte();
        Need(n);
        const QString s = FromCodePage(m_b.mid(m_pos, n));
        m_pos += n;
        return s;
    }

private:
    const QByteArray& m_b;
    qsizetype m_end;
    const QString& m_name;
    qsizetype m_pos = 0;
};

}  // namespace

// The file is checked before any use: a damaged or foreign file is refused instead of being shown as
// an unusable preview.
PageFile PageFile::Read(const QByteArray& bytes, const QString& name) {
    PageFile f;
    f.m_bytes = bytes;
    Cursor whole(bytes, bytes.size(), name);
    if (bytes.size() < 1 + 4 || static_cast<std::uint8_t>(bytes.at(0)) != static_cast<std::uint8_t>(PageRecord::ReportStart)) {
        whole.Refuse();
    }
    whole.Seek(1);
    const std::int32_t count = whole.Int();
    // Multiplying in 64 bits keeps a huge count from overflowing, and the check keeps the index
    // position from going negative. A count of 3 in 500 bytes puts the index at 488.
    if (count < 1 || static_cast<qint64>(count) * 4 > bytes.size()) whole.Refuse();
    const qsizetype indexAt = bytes.size() - static_cast<qsizetype>(count) * 4;
    Cursor c(bytes, indexAt, name);
    c.Seek(1 + 4);
    f.m_width = c.Real();
    f.m_height = c.Real();
    f.m_name = c.ShortString();
    std::vector<std::int32_t> starts = {0};
    f.m_pages.emplace_back();
    bool ended = false;
    while (!c.AtEnd()) {
        // The report end must be the last byte before the index, so anything following it is
        // refused.
        if (ended) c.Refuse();
        PageItem item;
        item.kind = static_cast<PageRecord>(c.Byte());
        switch (item.kind) {
            case PageRecord::Move:
                item.x = c.Real();
                item.y = c.Real();
                break;
            case PageRecord::Text:
                item.x = c.Real();
                item.y = c.Real();
                item.width = c.Real();
                item.alignment = c.Int();
                item.text = c.ShortString();
                break;
            case PageRecord::Line:
                item.x = c.Real();
                item.y = c.Real();
                item.x2 = c.Real();
                item.y2 = c.Real();
                item.penStyle = c.Byte();
                item.penWidth = c.Real();
                break;
            case PageRecord::Font:
                item.font.name = c.ShortString();
                item.font.size = c.Int();
                item.font.style = c.Byte();
                item.font.color = c.Int();
                break;
            case PageRecord::BlockStart:
            case PageRecord::BlockEnd: break;
            case PageRecord::PageEnd:
                // Page and report ends shape the result but are not stored as items; continue
                // skips the push below.
                starts.push_back(static_cast<std::int32_t>(c.Pos()));
                f.m_pages.emplace_back();
                continue;
            case PageRecord::ReportEnd: ended = true; continue;
            // Catches unknown kinds and also a second report start, since the header was read
            // before the loop.
            default: c.Refuse();
        }
        f.m_pages.back().push_back(std::move(item));
    }
    if (!ended || static_cast<std::int32_t>(starts.size()) != count) c.Refuse();
    // A second cursor is needed because the first one ends where the index begins.
    Cursor index(bytes, bytes.size(), name);
    index.Seek(indexAt);
    for (std::int32_t start : starts) {
        if (index.Int() != start) index.Refuse();
    }
    return f;
}

// The regional date and time may hold "/" and ":": the proposal keeps the fixed file-name form and
// drops what no file name can hold.
QString ProposedFileName(const QString& folder, const QString& reportName, DateTime now, const QString& extension) {
    // Only the name part is cleaned: "A/B" becomes "AB". The folder must bring its trailing
    // separator and the extension its dot, as nothing is put between them.
    QString name = reportName + QLatin1Char(' ') + FileDateTimeText(now);
    name.removeIf([](QChar c) { return c < QChar(32) || QStringLiteral("\\/:*?\"<>|").contains(c); });
    return folder + name + extension;
}

QString PagesText(const PageFile& file) {
    QString out;
    for (int p = 0; p < file.PageCount(); ++p) {
        struct Piece {
            double x, y;
            std::size_t order;
            QString text;
        };
        std::vector<Piece> pieces;
        for (const PageItem& item : file.Page(p)) {
            if (item.kind != PageRecord::Text) continue;
            const QString text = item.text.trimmed();
            if (!text.isEmpty()) pieces.push_back({item.x, item.y, pieces.size(), text});
        }
        // Grouping below looks only at neighbours, so the texts must be in y order first.
        std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.y < b.y; });
        std::size_t i = 0;
        while (i < pieces.size()) {
            // The line is measured from its first text, not from the previous one: with y at 1.00,
            // 1.04 and 1.06, the first two share a line and the third starts a new one.
            const double top = pieces[i].y;
            std::size_t j = i;
            while (j < pieces.size() && pieces[j].y - top < 0.05) ++j;
            std::vector<Piece> line(pieces.begin() + static_cast<std::ptrdiff_t>(i), pieces.begin() + static_cast<std::ptrdiff_t>(j));
            std::stable_sort(line.begin(), line.end(), [](const Piece& a, const Piece& b) { return a.x < b.x; });
            QStringList texts;
            for (const Piece& piece : line) texts << piece.text;
            out += texts.join(QLatin1Char('\t')) + QLatin1Char('\n');
            i = j;
        }
        // Written for a page without texts too, so the number of form feeds matches the page
        // count.
        out += QStringLiteral("\f\n");
    }
    return out;
}

}  // namespace horvik
