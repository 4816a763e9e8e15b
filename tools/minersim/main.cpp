/*
 * Command-line entry of the miner simulator: it parses the arguments, then either lists the
 * planned farm and exits, or starts a SimFarm serving it and blocks until SIGINT or SIGTERM. The
 * stop signals are blocked before the farm starts, so threads created afterwards inherit the mask
 * and the main thread's sigwait receives them. Exit codes are 0 for help, a listing or a clean
 * stop, 2 for a bad command line, and 1 when planning or starting the farm fails.
 */
#include "sim_address_range.h"
#include "sim_command_line.h"
#include "sim_farm.h"

#include <QElapsedTimer>
#include <csignal>
#include <cstdio>
#include <pthread.h>

namespace {

void print(const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    // Flushed at once so that each line appears immediately even when stdout is a pipe or a file.
    std::fflush(stdout);
}

// `serving` tells whether the farm listens now or is only listed.
void printFarm(const QList<SimMinerState> &states, const SimCommandLine &line, bool serving) {
    // Counts of miners per kind and per fault, taken from the planned or running states, feed the
    // summary lines below.
    QHash<SimMinerKind, int> kinds;
    QHash<SimFault, int> faults;
    for (const SimMinerState &state : states) {
        ++kinds[state.kind];
        ++faults[state.fault];
    }
    const SimFarmOptions &o = line.options;
    print(QStringLiteral("minersim: %1 %2 miners (%3 tessel, %4 q905, %5 antminer) on API port %6%7\n")
              .arg(serving ? QStringLiteral("serving") : QStringLiteral("would serve"))
              .arg(states.size())
              .arg(kinds.value(SimMinerKind::Tessel))
              .arg(kinds.value(SimMinerKind::TesselQ905))
              .arg(kinds.value(SimMinerKind::Antminer))
              .arg(o.apiPort)
              .arg(o.httpPort ? QStringLiteral(", web port %1").arg(o.httpPort) : QString()));
    for (const QString &segment : o.segments) {
        QStringList addresses;
        QString error;
        // Each segment is expanded again only to report its count and its first and last address;
        // value() yields an empty string when the list is empty.
        SimAddressRange::expand(segment, &addresses, &error);
        print(QStringLiteral("  %1: %2 addresses, %3 to %4\n")
                  .arg(segment)
                  .arg(addresses.size())
                  .arg(addresses.value(0), addresses.value(addresses.size() - 1)));
    }
    for (auto it = faults.cbegin(); it != faults.cend(); ++it)
        if (it.key() != SimFault::None)
            print(QStringLiteral("  fault %1: %2 addresses\n").arg(simFaultName(it.key())).arg(it.value()));
    // Per-miner lines are printed only in a listing. The negative field widths left-align the
    // address to 15 characters and the kind to 8.
    if (!serving)
        for (const SimMinerState &state : states)
            print(QStringLiteral("  %1 %2 %3 %4%5\n")
                      .arg(state.ip, -15)
                      .arg(simKindName(state.kind), -8)
                      .arg(state.dna, state.model)
                      .arg(state.fault == SimFault::None ? QString()
                                                         : QStringLiteral(" fault=") + simFaultName(state.fault)));
}

} // namespace

int main(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const SimCommandLine line = parseSimCommandLine(arguments);
    if (line.help) {
        print(simHelpText());
        return 0;
    }
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "minersim: %s\nTry 'minersim --help'.\n", line.error.toLocal8Bit().constData());
        return 2;
    }

    if (line.listAddresses) {
        // Only a listing: it must not take the addresses of a simulator that is already serving them.
        QString error;
        // Planning reports failure only through error, and a non-empty error ends the listing with
        // exit code 1.
        const QList<SimMinerState> states = SimFarm(line.options).plannedStates(&error);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "minersim: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
        printFarm(states, line, false);
        return 0;
    }

    // A shell starts background jobs with SIGINT ignored; an ignored signal never reaches sigwait.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // The event-loop threads inherit this mask, so only the main thread's sigwait sees the stop signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The farm starts only after the mask is set, and the time printed below covers everything
    // farm.start does.
    SimFarm farm(line.options);
    QString error;
    QElapsedTimer clock;
    clock.start();
    if (!farm.start(&error)) {
        std::fprintf(stderr, "minersim: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    const qint64 startMs = clock.elapsed();
    printFarm(farm.states(), line, true);
    print(QStringLiteral("minersim: listening after %1 ms; press Ctrl+C to stop\n").arg(startMs));

    int received = 0;
    // Blocks here until one of the two blocked signals is pending; received holds the signal
    // number, which picks the name printed.
    sigwait(&stopSignals, &received);
    print(QStringLiteral("minersim: %1, stopping\n").arg(received == SIGINT ? "SIGINT" : "SIGTERM"));
    farm.stop();
    return 0;
}
