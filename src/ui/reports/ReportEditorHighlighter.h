#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

namespace horvik {

// Colours a report script as it is typed: the command that begins a line, comment lines (";"), field
// references in square brackets, strings in double quotes and the "\" options of a command.
class ReportEditorHighlighter final : public QSyntaxHighlighter {
    Q_OBJECT

public:
    explicit ReportEditorHighlighter(QTextDocument* document);

    enum class Part { Command, Comment, Field, String, Option };
    [[nodiscard]] const QTextCharFormat& Format(Part part) const;

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat m_command;
    QTextCharFormat m_comment;
    QTextCharFormat m_field;
    QTextCharFormat m_string;
    QTextCharFormat m_option;
};

}  // namespace horvik
