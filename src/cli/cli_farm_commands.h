/*
 * Declares the `farm` and `segment` commands: their names, one-line summaries, accepted options
 * and positional words, for the command table and its help output. Both take a `--desc` value,
 * which only their `add` actions read.
 */
#pragma once

#include "cli_command.h"

// rigwell-cli farm list|add|use|delete: the farms and which one is current.
class FarmCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("farm"); }
    QString summary() const override { return QStringLiteral("list, add, choose and delete farms"); }
    QString usage() const override;
    // The single value option; `farm add` reads it as the new farm's description.
    QList<QCommandLineOption> options() const override {
        return {cliValue(QStringLiteral("desc"), QStringLiteral("TEXT"))};
    }
    // The action word followed by the farm name for add or the farm id for use and delete.
    QStringList positionals() const override {
        return {QStringLiteral("list|add|use|delete"), QStringLiteral("NAME|ID")};
    }
    int run(const CliContext &context) override;
};

// rigwell-cli segment list|add|enable|disable|delete: the current farm's IP segments.
class SegmentCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("segment"); }
    QString summary() const override {
        return QStringLiteral("list, add, switch and delete the current farm's IP segments");
    }
    QString usage() const override;
    // Read only by `segment add` as the new segment's description.
    QList<QCommandLineOption> options() const override {
        return {cliValue(QStringLiteral("desc"), QStringLiteral("D"))};
    }
    // The action word followed by the segment text that add, enable, disable and delete work on.
    QStringList positionals() const override {
        return {QStringLiteral("list|add|enable|disable|delete"), QStringLiteral("TEXT")};
    }
    int run(const CliContext &context) override;
};
