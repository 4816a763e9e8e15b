#pragma once

#include <stdexcept>

// Threading rules that are easy to break by accident, checked where they matter. A breach is a programming
// error: it throws std::logic_error naming the call, instead of racing on a connection or freezing the window.
namespace ThreadGuard {

// The database has one connection, owned by the main thread: use it there only.
void requireMainThread(const char *what);
// A window's thread never waits on the network: blocking calls belong on workers (a program without windows,
// such as the command line, may block its main thread).
void forbidWindowThread(const char *what);

} // namespace ThreadGuard
