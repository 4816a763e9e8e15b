/*
 * Turns SIGINT and SIGTERM into the stopRequested Qt signal through a self-pipe. The handler
 * writes the signal number as one byte to the pipe, and a socket notifier on the read end emits it
 * from the event loop. The pipe descriptors live at file scope, so every instance shares them.
 */
#include "cli_stop_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};

void onSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
}

} // namespace

CliStopSignals::CliStopSignals(QObject *parent) : QObject(parent) {
    // When the pipe cannot be made, no handler is installed and the default signal handling stays.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        // The read end is non-blocking, so this drains every queued byte and stops once the pipe
        // is empty.
        while (::read(pipeFds[0], &byte, 1) == 1)
            emit stopRequested(byte);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

// The default handling is restored before the pipe closes, so the handler never writes to a closed
// descriptor.
CliStopSignals::~CliStopSignals() {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    for (int &fd : pipeFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
