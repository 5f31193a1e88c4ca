// A second program on the same database file, so that the cache refresh is tried across processes.
// Usage: store_caches_peer FOLDER UTC-NOW rename EMPLOYEE-ID NEW-NAME
//        store_caches_peer FOLDER UTC-NOW delete EMPLOYEE-ID
// Writes through the table framework at the given moment and exits 0, or prints the error and exits 1.

#include "core/HorvikError.h"
#include "store/CachesWorkstation.h"
#include "store/schema/PerTable.h"

#include <QDateTime>
#include <QStringList>

#include <iostream>

namespace {

int Run(const QStringList& args) {
    using namespace horvik;
    if (args.size() < 4) throw HorvikError(QStringLiteral("usage: FOLDER UTC-NOW rename|delete ID [NAME]"));
    const QDateTime now = QDateTime::fromString(args[1], Qt::ISODateWithMs);
    if (!now.isValid()) throw HorvikError(QStringLiteral("not a moment: ") + args[1]);
    FixedClock clock(now.toUTC());
    test::CachesWorkstation ws(args[0], clock, QStringLiteral("WS-PEER"));
    Tdb& per = ws.data->Per();
    Record employee;
    if (!per.FindImage(Per::ID, Value(args[3]), employee)) throw HorvikError(QStringLiteral("no employee ") + args[3]);
    if (args[2] == QStringLiteral("rename") && args.size() == 5) {
        employee.Set(Per::Name, Value(args[4]));
        if (!per.UpdateImage(employee)) throw HorvikError(QStringLiteral("nothing changed"));
    } else if (args[2] == QStringLiteral("delete")) {
        per.DeleteLogged();
    } else {
        throw HorvikError(QStringLiteral("unknown command ") + args[2]);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    try {
        return Run(args);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
