#pragma once

#include "cli_command.h"

#include <functional>

class PcHomeController;

// What the batch commands share: the selection options with --yes and --json, and one run on the chosen machines
// as the window's button starts it, reported a line per machine (or as one JSON array) with its exit status.
namespace CliBatchRun {

// The selection options, --yes and --json, followed by `own`.
QList<QCommandLineOption> options(const QList<QCommandLineOption> &own = {});
// The first unknown option, missing value or value given twice, as a usage error of `command`; absent when none.
std::optional<int> refuseBadOptions(const QString &command, const CliArguments &args);

using Starter = std::function<void(PcHomeController &)>;
// Selects the machines, starts the batch with `start` as the window's button would, waits for it in the event
// loop and reports. `summarize`: the batch has no summary of its own (the free command), so one is added.
// 0: every machine succeeded or was skipped; 1: a machine failed or nothing was sent; 2: bad usage.
int onSelection(const CliContext &context, const QString &command, const Starter &start, bool summarize = false);

} // namespace CliBatchRun
