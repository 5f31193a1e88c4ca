#include <gtest/gtest.h>

#include <QCoreApplication>

// Logic tests run with a core application so that timers, processes and locales behave as in the program.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
