#pragma once

#include "isolated_home.h"

#include <QtTest>

namespace rigwell::test {

// Loopback address for a simulated miner, unique per test process so parallel tests never meet.
QString loopbackBase();

// Where the window's start-up probe goes in tests: a loopback port nothing listens on, so a test that starts the
// window never sends it beyond the machine.
inline constexpr char kTestProbeUrl[] = "http://127.0.0.1:9/";
// Stores kTestProbeUrl as the probe address in the isolated settings store (before the test touches settings).
void keepProbeOnLoopback();

} // namespace rigwell::test

// Like QTEST_GUILESS_MAIN / QTEST_MAIN, but inside an isolated environment.
#define RIGWELL_TEST_MAIN_IMPL(TestObject, AppClass)                                                                   \
    int main(int argc, char **argv) {                                                                                  \
        rigwell::test::IsolatedEnvironment environment;                                                                \
        AppClass app(argc, argv);                                                                                      \
        rigwell::test::keepProbeOnLoopback();                                                                          \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

#define RIGWELL_TEST_MAIN(TestObject) RIGWELL_TEST_MAIN_IMPL(TestObject, QCoreApplication)
#define RIGWELL_GUI_TEST_MAIN(TestObject) RIGWELL_TEST_MAIN_IMPL(TestObject, QApplication)
