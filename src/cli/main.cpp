#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::puts("rigwell-cli: no commands yet");
    return 0;
}
