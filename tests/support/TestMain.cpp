#include <gtest/gtest.h>

#include <QCoreApplication>

#include <ctime>

// Logic tests run with a core application so that timers, processes and locales behave as in the program.
int main(int argc, char** argv) {
    // Local-time cases are written for Berlin (an hour ahead of universal time in winter), however the
    // binary is started.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
