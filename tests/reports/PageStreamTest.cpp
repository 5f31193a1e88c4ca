/*
 * Pins down the byte layout that PageWriter writes and PageFile::Read takes back: a start record
 * with the page count at byte 1, the records of the pages, an end byte and one four-byte index
 * entry for each page. Pages() builds the sample stream, which the layout tests probe by offset
 * and the damage test alters in copies. The other tests write a small stream of their own and read
 * it back after Finish.
 */
#include "reports/pages/PageStream.h"

#include "core/HorvikError.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace horvik::test {
namespace {

// The offset need not be aligned, which the count at byte 1 relies on. The range is not checked
// here.
std::int32_t IntAt(const QByteArray& b, qsizetype at) { return qFromLittleEndian<std::int32_t>(b.constData() + at); }

// PageEnd comes between pages only, since Finish closes the last one: three pages make two page
// ends.
QByteArray Pages(int count) {
    PageWriter w;
    w.Start(QStringLiteral("Hours"), 8, 10);
    for (int p = 0; p < count; ++p) {
        if (p > 0) w.PageEnd();
        w.Font(ReportFont{});
        w.Text(0.3, 0.1, 2, kAlignLeft, QStringLiteral("Page %1").arg(p + 1));
    }
    w.Finish();
    return w.Bytes();
}

TEST(PageStreamTest, OnePageIsStartRecordsEndAndOneIndexEntry) {
    const QByteArray b = Pages(1);
    EXPECT_EQ(static_cast<int>(b.at(0)), 9);
    EXPECT_EQ(IntAt(b, 1), 1);
    // The single index entry fills the last four bytes, so the end byte is the fifth from the end.
    EXPECT_EQ(static_cast<int>(b.at(b.size() - 5)), 1);
    EXPECT_EQ(IntAt(b, b.size() - 4), 0);
}

TEST(PageStreamTest, ThreePagesIndexTheRecordsAfterEachPageEnd) {
    const QByteArray b = Pages(3);
    EXPECT_EQ(IntAt(b, 1), 3);
    const qsizetype index = b.size() - 12;
    EXPECT_EQ(IntAt(b, index), 0);
    for (int p = 1; p < 3; ++p) {
        const std::int32_t start = IntAt(b, index + 4 * p);
        EXPECT_EQ(static_cast<int>(b.at(start - 1)), 8);
        // Each page sets its font again.
        EXPECT_EQ(static_cast<int>(b.at(start)), 7);
    }
    const PageFile f = PageFile::Read(b, QStringLiteral("x.rpt"));
    EXPECT_EQ(f.PageCount(), 3);
    EXPECT_EQ(f.ReportName(), QStringLiteral("Hours"));
    EXPECT_EQ(f.Page(2).back().text, QStringLiteral("Page 3"));
}

// The second bold call writes nothing, which leaves two records from three calls. A new page
// starts the comparison afresh, as the three-page test shows.
TEST(PageStreamTest, FontsAreWrittenOnlyWhenTheyChange) {
    PageWriter w;
    w.Start(QStringLiteral("F"), 8, 10);
    ReportFont bold;
    bold.style = ReportFont::kBold;
    w.Font(bold);
    w.Font(bold);
    w.Font(ReportFont{});
    w.Finish();
    const PageFile f = PageFile::Read(w.Bytes(), QStringLiteral("f"));
    ASSERT_EQ(f.Page(0).size(), 2U);
    EXPECT_EQ(f.Page(0)[0].font.style, ReportFont::kBold);
    EXPECT_EQ(f.Page(0)[1].font.style, 0);
}

TEST(PageStreamTest, LongTextsAreCutToOneLengthByteInTheExportCodePage) {
    PageWriter w;
    w.Start(QString(300, QLatin1Char('n')), 8, 10);
    // A euro sign takes one byte in the code page, so 300 of them are cut to 255 bytes and come
    // back as 255 characters.
    w.Text(0, 0, 1, kAlignLeft, QString(300, QChar(0x20AC)));
    w.Finish();
    const PageFile f = PageFile::Read(w.Bytes(), QStringLiteral("f"));
    EXPECT_EQ(f.ReportName().size(), 100);
    EXPECT_EQ(f.Page(0)[0].text, QString(255, QChar(0x20AC)));
    // The literal is split because \x80a would be read as one hex escape. The last character has
    // no place in the code page and becomes a question mark.
    EXPECT_EQ(ToCodePage(QStringLiteral("\u20ACa\u00E9\u4E00")), QByteArray("\x80" "a\xE9?"));
}

TEST(PageStreamTest, DamagedFilesAreRefused) {
    const QByteArray good = Pages(2);
    struct Case {
        const char* name;
        std::function<QByteArray()> bytes;
    };
    const Case cases[] = {
        {"empty", [] { return QByteArray(); }},
        {"not a report start", [&] { return QByteArray(good).replace(0, 1, "\x04"); }},
        {"cut short", [&] { return good.left(good.size() - 6); }},
        {"page count too high", [&] {
             QByteArray b = good;
             qToLittleEndian<std::int32_t>(3, b.data() + 1);
             return b;
         }},
        {"page count negative", [&] {
             QByteArray b = good;
             qToLittleEndian<std::int32_t>(-1, b.data() + 1);
             return b;
         }},
        {"unknown kind", [&] {
             QByteArray b = good;
             // The last index entry points at the first record of page two, whose kind byte is
             // overwritten.
             const std::int32_t second = IntAt(b, b.size() - 4);
             b[second] = char(42);
             return b;
         }},
        {"index off", [&] {
             QByteArray b = good;
             qToLittleEndian<std::int32_t>(IntAt(b, b.size() - 4) + 1, b.data() + b.size() - 4);
             return b;
         }},
        {"bytes after the end", [&] {
             QByteArray b = good;
             // The two index entries begin eight bytes from the end, so the extra byte lands
             // between the end byte and the index.
             b.insert(b.size() - 8, '\x02');
             return b;
         }},
        {"text", [] { return QByteArray("hello, world"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)PageFile::Read(c.bytes(), QStringLiteral("bad.rpt"));
            ADD_FAILURE() << "accepted";
        } catch (const HorvikError& e) {
            EXPECT_EQ(e.Text(), QStringLiteral("Not a report file: bad.rpt"));
        }
    }
    EXPECT_EQ(PageFile::Read(good, QStringLiteral("good.rpt")).PageCount(), 2);
}

// Heights 1.00 and 1.04 share a line while 1.20 starts another, and a line runs from left to right
// whatever the order of the calls. Blank texts are dropped and the blanks around "left" trimmed.
// PageEnd before Finish leaves a second, empty page, hence the second form feed.
TEST(PageStreamTest, TextFormJoinsLinesByPositionWhole) {
    PageWriter w;
    w.Start(QStringLiteral("T"), 8, 10);
    w.Text(3.0, 1.00, 0.1, kAlignLeft, QStringLiteral("right, longer than its width"));
    w.Text(0.3, 1.04, 1, kAlignRight, QStringLiteral("  left  "));
    w.Text(0.3, 1.20, 1, kAlignLeft, QStringLiteral("below"));
    w.Text(0.3, 0.50, 1, kAlignLeft, QStringLiteral("   "));
    w.Text(1.0, 0.50, 1, kAlignLeft, QStringLiteral("top b"));
    w.Text(0.5, 0.50, 1, kAlignLeft, QStringLiteral("top a"));
    w.PageEnd();
    w.Finish();
    EXPECT_EQ(PagesText(PageFile::Read(w.Bytes(), QStringLiteral("t"))),
              QStringLiteral("top a\ttop b\nleft\tright, longer than its width\nbelow\n\f\n\f\n"));
}

}  // namespace
}  // namespace horvik::test
