/*
 * Throws std::logic_error when a call is made on the wrong thread; before an application object
 * exists, neither check throws.
 */
#include "thread_guard.h"

#include <QCoreApplication>
#include <QThread>
#include <string>

namespace ThreadGuard {
namespace {

bool onMainThread() {
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void requireMainThread(const char *what) {
    if (QCoreApplication::instance() && !onMainThread())
        throw std::logic_error(std::string(what) + " may only be used from the main thread");
}

void forbidWindowThread(const char *what) {
    const QCoreApplication *app = QCoreApplication::instance();
    // Only a GUI application has a window thread to protect, so a console program may still block
    // on its main thread.
    if (app && app->inherits("QGuiApplication") && onMainThread())
        throw std::logic_error(std::string(what) + " blocks; it must not run on the window's thread");
}

} // namespace ThreadGuard
