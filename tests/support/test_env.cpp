#include "test_env.h"

#include <unistd.h>

namespace rigwell::test {

QString loopbackBase() {
    // 127.<pid high>.<pid low> keeps concurrently running test programs on different addresses.
    const int pid = int(getpid());
    return QStringLiteral("127.%1.%2").arg((pid >> 8) % 250 + 2).arg(pid & 0xff);
}

} // namespace rigwell::test
