/*
 * Runs the command-line tool: it picks the Qt application type from the arguments, hands them to
 * RunCtl and returns its result as the exit code.
 */
#include "app/ctl/CtlContext.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    // The arguments are decoded by hand above because this choice comes before the application
    // object exists.
    if (horvik::ctl::NeedsGuiApplication(arguments)) {
        // Pages are measured and drawn without a window: the offscreen platform where there is no display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            // Has to be set before QGuiApplication is constructed, which loads the platform
            // plugin.
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("horvikctl"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = horvik::ctl::RunCtl(QCoreApplication::arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
