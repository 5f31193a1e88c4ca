// Takes the single-instance lock in the folder given as its argument and keeps it until its standard
// input closes. Prints "held" when it holds the lock, or "busy" and exits with 3 when another holds it.
#include "shell/SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    horvik::SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    if (!instance.TryAcquire()) {
        std::puts("busy");
        std::fflush(stdout);
        return 3;
    }
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
