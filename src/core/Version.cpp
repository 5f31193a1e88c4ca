/*
 * Supplies the build-date text from a macro, falling back to "unknown".
 */
#include "core/Version.h"

#ifndef HORVIK_BUILD_TIME
#define HORVIK_BUILD_TIME "unknown"
#endif

namespace horvik {

QString BuildDateText() { return QStringLiteral("Built on ") + QString::fromLatin1(HORVIK_BUILD_TIME); }

}  // namespace horvik
