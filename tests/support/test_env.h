#pragma once

#include <QTemporaryDir>
#include <QtTest>

namespace rigwell::test {

// Gives the test process a home, settings, data and working directory of its own,
// so nothing it writes touches the user's files or another test's.
class IsolatedEnvironment {
public:
    IsolatedEnvironment();
    QString root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Loopback address for a simulated miner, unique per test process so parallel tests never meet.
QString loopbackBase();

} // namespace rigwell::test

// Like QTEST_GUILESS_MAIN / QTEST_MAIN, but inside an isolated environment.
#define RIGWELL_TEST_MAIN_IMPL(TestObject, AppClass)                                                                  \
    int main(int argc, char **argv) {                                                                                  \
        rigwell::test::IsolatedEnvironment environment;                                                                \
        AppClass app(argc, argv);                                                                                      \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

#define RIGWELL_TEST_MAIN(TestObject) RIGWELL_TEST_MAIN_IMPL(TestObject, QCoreApplication)
#define RIGWELL_GUI_TEST_MAIN(TestObject) RIGWELL_TEST_MAIN_IMPL(TestObject, QApplication)
