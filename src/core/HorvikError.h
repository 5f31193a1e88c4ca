#pragma once

#include <QString>

#include <stdexcept>

namespace horvik {

// An operation that could not complete. The text is what the user reads; the code is the system's own
// error number where it has one (0 otherwise). Fatal errors end the program after their message.
class HorvikError : public std::runtime_error {
public:
    explicit HorvikError(const QString& text, int code = 0, bool fatal = false)
        : std::runtime_error(text.toStdString()), m_text(text), m_code(code), m_fatal(fatal) {}

    [[nodiscard]] const QString& Text() const { return m_text; }
    [[nodiscard]] int Code() const { return m_code; }
    [[nodiscard]] bool IsFatal() const { return m_fatal; }

    // The text with " Error Code: " and the code appended when there is one.
    [[nodiscard]] QString TextWithCode() const {
        return m_code == 0 ? m_text : m_text + QStringLiteral(" Error Code: ") + QString::number(m_code);
    }

private:
    QString m_text;
    int m_code;
    bool m_fatal;
};

}  // namespace horvik
