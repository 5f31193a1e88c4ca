#include <gtest/gtest.h>

#include <QApplication>

#include <ctime>

// Widget tests need a full application on the offscreen platform; the time zone is the logic tests' one.
int main(int argc, char** argv) {
    qputenv("TZ", "Europe/Berlin");
    tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
