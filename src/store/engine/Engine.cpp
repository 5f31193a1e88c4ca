/*
 * Quotes a name for SQL, doubling inner quotes: a"b becomes "a""b".
 */
#include "store/engine/Engine.h"

namespace horvik {

QString Engine::Quote(const QString& identifier) {
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace horvik
