/*
 * Parses ini text into a flat list of section, key and value entries, kept in file order. Load
 * reads the file and hands its bytes to Parse; Value searches the list without regard to case, so
 * the first of duplicate entries wins.
 */
#include "shell/IniFile.h"

#include <QFile>
#include <QStringDecoder>

namespace horvik {

namespace {

QString Decode(const QByteArray& bytes) {
    // UTF-8 goes first because its decoder reports bytes that do not fit; the result of either
    // fallback is taken unchecked.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid()) return ansi.decode(bytes);
    return QString::fromLatin1(bytes);
}

QString Unquoted(QString value) {
    // The length test keeps a lone quote from counting as both ends.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
        value = value.mid(1, value.size() - 2);
    }
    return value;
}

}  // namespace

IniFile IniFile::Parse(const QByteArray& bytes) {
    IniFile ini;
    QString text = Decode(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            qsizetype close = line.indexOf(QLatin1Char(']'));
            // A header without "]" leaves the previous section in force.
            if (close > 0) section = line.mid(1, close - 1).trimmed();
            continue;
        }
        // Splits at the first "=": "Server=a=b" gives "a=b", and "=b" is dropped for want of a
        // key.
        qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0) continue;
        ini.m_entries.push_back({section, line.left(equals).trimmed(), Unquoted(line.mid(equals + 1).trimmed())});
    }
    return ini;
}

std::optional<IniFile> IniFile::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return Parse(file.readAll());
}

std::optional<QString> IniFile::Value(const QString& section, const QString& key) const {
    for (const Entry& entry : m_entries) {
        if (entry.section.compare(section, Qt::CaseInsensitive) == 0 &&
            entry.key.compare(key, Qt::CaseInsensitive) == 0) {
            return entry.value;
        }
    }
    return std::nullopt;
}

}  // namespace horvik
