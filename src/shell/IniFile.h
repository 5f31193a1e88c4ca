#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace horvik {

// A read-only INI file as Windows reads one: sections and keys compared without regard to case, the
// first of repeated keys wins, values trimmed and freed of one pair of surrounding double quotes,
// ';' and '#' lines are comments. Text is UTF-8 when valid, otherwise Windows-1252.
class IniFile {
public:
    [[nodiscard]] static IniFile Parse(const QByteArray& bytes);
    // Nothing when the file is missing or cannot be read.
    [[nodiscard]] static std::optional<IniFile> Load(const QString& path);

    [[nodiscard]] std::optional<QString> Value(const QString& section, const QString& key) const;

private:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    std::vector<Entry> m_entries;
};

}  // namespace horvik
