#include "interchange/dbase/DBaseField.h"

#include "core/TextFormats.h"

#include <algorithm>

namespace horvik {

namespace {

bool IsPassword(const FieldDef& f) { return f.name.compare(QStringLiteral("Password"), Qt::CaseInsensitive) == 0; }

// The width of a date-and-time column: both formats and the blank between them, with room to spare, and
// at least what now takes.
int DateTimeWidth(const DisplayFormats& formats, DateTime now) {
    const int byFormats =
        static_cast<int>(formats.ShortDateFormat().Format().size() + formats.LongTimeFormat().Format().size()) + 4;
    const int byNow = static_cast<int>(formats.ShortDate(now).size() + 1 + formats.LongTime(now).size());
    return std::min(255, std::max(byFormats, byNow));
}

}  // namespace

QString DBaseColumnName(const QString& fieldName) { return FieldIdentifier(fieldName).toUpper().left(10); }

std::vector<DBaseField> DBaseColumns(const TableDef& def, const DisplayFormats& formats, DateTime now) {
    std::vector<DBaseField> columns;
    int offset = 1;
    for (int i = 0; i < def.FieldCount(); ++i) {
        const FieldDef& f = def.Field(i);
        if (IsPassword(f)) continue;
        DBaseField c;
        c.field = i;
        switch (f.kind) {
            case FieldKind::Link:
            case FieldKind::Text:
                c.type = 'C';
                c.width = std::clamp(f.size, 1, 255);
                break;
            case FieldKind::Boolean:
                c.type = 'L';
                c.width = 1;
                break;
            case FieldKind::Date:
                c.type = 'D';
                c.width = 8;
                break;
            case FieldKind::Time:
                c.type = 'C';
                c.width = 8;
                break;
            case FieldKind::DateTime:
                c.type = 'C';
                c.width = DateTimeWidth(formats, now);
                break;
            case FieldKind::Memo:
                c.type = 'M';
                c.width = 10;
                break;
            case FieldKind::Enum:
                c.type = 'C';
                c.width = 20;
                break;
            case FieldKind::Word:
                c.type = 'N';
                c.width = 5;
                break;
            case FieldKind::Integer:
                c.type = 'N';
                c.width = 8;
                break;
            case FieldKind::Float:
            case FieldKind::Money:
                c.type = 'N';
                c.width = 12;
                c.decimals = 2;
                break;
            case FieldKind::Blob:
                c.type = 'N';
                c.width = 0;
                break;
        }
        const QString name = DBaseColumnName(f.name);
        const auto taken = [&columns](const QString& n) {
            return std::any_of(columns.begin(), columns.end(), [&n](const DBaseField& o) { return o.name == n; });
        };
        c.name = name;
        for (int n = 1; taken(c.name); ++n) c.name = name.left(8) + QString::number(n);
        c.offset = offset;
        offset += c.width;
        columns.push_back(c);
    }
    return columns;
}

}  // namespace horvik
