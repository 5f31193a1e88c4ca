#include "shell/CommandLine.h"
#include "shell/HostEnvironment.h"
#include "ui/desktop/DesktopProgram.h"
#include "ui/windows/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <utility>

// The desktop program: the time clock and the office tool on one database.
int main(int argc, char** argv) {
    // Answered before any window exists, so it works without a display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (horvik::HasHelpParameter(arguments)) {
        std::fputs(horvik::DesktopUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    // A run that ends by itself (a nightly BACKUP) may have no display at all; it opens no window that
    // waits, so it runs on the platform that draws nowhere.
    if (horvik::EndsByItself(arguments) && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    horvik::ui::DesktopOptions options;
    options.arguments = QCoreApplication::arguments().mid(1);
    options.programFolder = QCoreApplication::applicationDirPath();
    options.env = horvik::HostEnvironment::FromSystem();
    horvik::ui::DesktopProgram program(std::move(options));
    if (!program.Start()) return program.ExitCode();
    QObject::connect(&program, &horvik::ui::DesktopProgram::ended, &app, &QCoreApplication::quit);

    // The documentation's picture of the time clock: the window paints itself into this file once
    // the first ticks have run.
    const QString screenshot = qEnvironmentVariable("HORVIK_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(2500, &program, [&program, screenshot] {
            // Written aside and renamed, so whoever waits for the file never reads half a picture.
            const QString part = screenshot + QStringLiteral(".part.png");
            if (program.Window() != nullptr && program.Window()->grab().save(part)) {
                QFile::remove(screenshot);
                (void)QFile::rename(part, screenshot);
            }
        });
    }
    return QApplication::exec();
}
