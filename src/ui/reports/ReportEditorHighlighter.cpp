/*
 * Colours a report script one line at a time as Qt asks for it. highlightBlock takes the first
 * word of the line as the possible command, then scans the rest from left to right for strings,
 * fields and options. No state passes from one line to the next, so a mark left open colours to
 * the end of its own line and no further. The formats are set once in the constructor, and Format
 * hands the same ones out read-only.
 */
#include "ui/reports/ReportEditorHighlighter.h"

#include <QColor>
#include <QFont>
#include <QSet>

namespace horvik {

namespace {

const QSet<QString>& Commands() {
    // Entries must be in upper case: the word is upper-cased before the lookup, so "sort" and
    // "Sort" both match SORT.
    static const QSet<QString> commands = {
        QStringLiteral("ASK"),   QStringLiteral("BAND"),  QStringLiteral("CHAINTO"), QStringLiteral("COUNT"),
        QStringLiteral("DATA"),  QStringLiteral("EXPORTASCII"), QStringLiteral("FIELD"), QStringLiteral("GROUP"),
        QStringLiteral("HEADER"), QStringLiteral("INDEX"), QStringLiteral("PAGE"),   QStringLiteral("SORT"),
        QStringLiteral("SQL"),   QStringLiteral("TITLE"), QStringLiteral("VAR"),     QStringLiteral("WHEN")};
    return commands;
}

}  // namespace

ReportEditorHighlighter::ReportEditorHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    m_command.setForeground(QColor(0x00, 0x00, 0xA0));
    m_command.setFontWeight(QFont::Bold);
    m_comment.setForeground(QColor(0x00, 0x80, 0x00));
    m_comment.setFontItalic(true);
    m_field.setForeground(QColor(0x80, 0x00, 0x80));
    m_string.setForeground(QColor(0xA0, 0x00, 0x00));
    m_option.setForeground(QColor(0x00, 0x70, 0x70));
}

const QTextCharFormat& ReportEditorHighlighter::Format(Part part) const {
    switch (part) {
        case Part::Command: return m_command;
        case Part::Comment: return m_comment;
        case Part::Field: return m_field;
        case Part::String: return m_string;
        case Part::Option: return m_option;
    }
    return m_command;
}

void ReportEditorHighlighter::highlightBlock(const QString& text) {
    qsizetype at = 0;
    while (at < text.size() && text[at].isSpace()) ++at;
    // Only a semicolon that is the first non-blank character makes a comment; further along the
    // line it gets no colour of its own.
    if (at < text.size() && text[at] == QLatin1Char(';')) {
        setFormat(static_cast<int>(at), static_cast<int>(text.size() - at), m_comment);
        return;
    }
    // On a blank line the word is empty, which is not in the set, and nothing is coloured.
    qsizetype end = at;
    while (end < text.size() && !text[end].isSpace()) ++end;
    if (Commands().contains(text.mid(at, end - at).toUpper())) {
        setFormat(static_cast<int>(at), static_cast<int>(end - at), m_command);
    }
    // The rest of the line: a string or a field runs to its closing mark (or the line's end), an option
    // to the next blank.
    for (qsizetype i = end; i < text.size(); ++i) {
        // For FIELD [Name] the bracket is at 6 and its closing mark at 11, so stop is 12 and six
        // characters are coloured.
        const QChar c = text[i];
        const QTextCharFormat* format = nullptr;
        qsizetype stop = i + 1;
        if (c == QLatin1Char('"')) {
            format = &m_string;
            const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
            stop = close < 0 ? text.size() : close + 1;
        } else if (c == QLatin1Char('[')) {
            format = &m_field;
            const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
            stop = close < 0 ? text.size() : close + 1;
        } else if (c == QLatin1Char('\\')) {
            format = &m_option;
            while (stop < text.size() && !text[stop].isSpace()) ++stop;
        }
        if (format == nullptr) continue;
        setFormat(static_cast<int>(i), static_cast<int>(stop - i), *format);
        // The loop's own step then lands on stop, so marks inside a coloured part are not looked
        // at again.
        i = stop - 1;
    }
}

}  // namespace horvik
