#pragma once

#include "core/DateTime.h"
#include "reports/script/Report.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace horvik {

// The kinds of the page records.
enum class PageRecord : std::uint8_t {
    ReportEnd = 1,
    BlockStart = 2,
    BlockEnd = 3,
    Text = 4,
    Line = 5,
    Move = 6,
    Font = 7,
    PageEnd = 8,
    ReportStart = 9,
};

inline constexpr std::int32_t kAlignRight = 2;
inline constexpr std::int32_t kAlignLeft = 0;

// Text in the export code page (windows-1252) and back; a character it cannot hold becomes "?".
[[nodiscard]] QByteArray ToCodePage(const QString& text);
[[nodiscard]] QString FromCodePage(const QByteArray& bytes);

// Writes the device-independent page records of a run into one growing stream: little-endian, reals
// as IEEE 754 doubles, positions in inches, a page-end record after each page and the index of page
// starts after the report end.
class PageWriter {
public:
    void Start(const QString& reportName, double pageWidth, double pageHeight);
    void Move(double x, double y);
    void Text(double x, double y, double width, std::int32_t alignment, const QString& text);
    void Line(double x1, double y1, double x2, double y2, std::uint8_t penStyle, double penWidth);
    // Writes a font record only when the font differs from the one last set.
    void Font(const ReportFont& font);
    // Counts a font as set without writing it.
    void FontSet(const ReportFont& font) { m_font = font; }
    // Forgets the font last set: the next font is written whatever it is.
    void UnsetFont() { m_font.reset(); }
    void Marker(PageRecord kind);
    void PageEnd();
    // The report end, the page index, and the page count at offset 1.
    void Finish();

    [[nodiscard]] const QByteArray& Bytes() const { return m_bytes; }
    [[nodiscard]] int PageCount() const { return static_cast<int>(m_starts.size()); }
    [[nodiscard]] bool IsFinished() const { return m_finished; }

private:
    void Kind(PageRecord kind) { m_bytes.append(static_cast<char>(kind)); }
    void Int(std::int32_t v);
    void Real(double v);
    void ShortString(const QString& text);

    QByteArray m_bytes;
    std::vector<std::int32_t> m_starts;
    std::optional<ReportFont> m_font;
    bool m_finished = false;
};

// One record of a page, as read back.
struct PageItem {
    PageRecord kind = PageRecord::Move;
    double x = 0, y = 0, width = 0;  // text: position and width; move: x y; line: x1 y1
    double x2 = 0, y2 = 0, penWidth = 0;
    std::int32_t alignment = 0;
    std::uint8_t penStyle = 0;
    QString text;
    ReportFont font;
};

// A page stream read back and checked: every record whole and of a known kind, page count = page
// ends + 1, the index exactly at the end and pointing at the page starts.
class PageFile {
public:
    // Throws HorvikError "Not a report file: " + name for anything else.
    static PageFile Read(const QByteArray& bytes, const QString& name);

    [[nodiscard]] int PageCount() const { return static_cast<int>(m_pages.size()); }
    [[nodiscard]] double PageWidth() const { return m_width; }
    [[nodiscard]] double PageHeight() const { return m_height; }
    [[nodiscard]] const QString& ReportName() const { return m_name; }
    // The records of a page (from 0), without its page end.
    [[nodiscard]] const std::vector<PageItem>& Page(int index) const { return m_pages[static_cast<std::size_t>(index)]; }
    [[nodiscard]] const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    double m_width = 8;
    double m_height = 10;
    QString m_name;
    std::vector<std::vector<PageItem>> m_pages;
};

// The file name a save dialog proposes: the folder, the report name, a blank, the date and time as
// "yyyy.mm.dd hh.nn.ss" and the extension, without the characters a file name cannot hold.
[[nodiscard]] QString ProposedFileName(const QString& folder, const QString& reportName, DateTime now,
                                       const QString& extension);

// The text form of pages: a page's texts whole and trimmed, empty ones dropped, by y (stream order on
// ties); a text less than 0.05 inch below the first text of the current line joins it, else starts a
// new one; a line's texts in x order joined by a tab; each page ends with a line holding a form feed.
[[nodiscard]] QString PagesText(const PageFile& file);

}  // namespace horvik
