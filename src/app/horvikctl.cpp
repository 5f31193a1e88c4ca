#include "app/ctl/CtlContext.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("horvikctl"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = horvik::ctl::RunCtl(QCoreApplication::arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
