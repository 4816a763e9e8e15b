/*
 * Implements the `farm` and `segment` commands on top of the shared PlaceService. Each run reads
 * its first word as the action and its second as the subject, checks that the subject exists
 * before changing anything, and falls back to printing the full usage table with exit status 2 for
 * an unknown action. Segment actions other than list need a current farm, which `farm use` sets.
 */
#include "cli_farm_commands.h"

#include "cli_command_table.h"
#include "cli_output.h"
#include "service/place_service.h"

#include <QUuid>
#include <algorithm>
#include <cstdio>

namespace {

// Linear search over the service's farm list; an empty or unknown id finds nothing and yields
// nullopt.
std::optional<Place> findPlace(const QString &id) {
    for (const Place &place : PlaceService::to()->placeList())
        if (place.id == id)
            return place;
    return std::nullopt;
}

// Prints every command's usage, not just this one's, and returns the bad-usage status.
int badUsage(const CliContext &context) {
    std::fprintf(stderr, "%s", qPrintable(context.table.usage()));
    return 2;
}

} // namespace

QString FarmCommand::usage() const {
    return QStringLiteral(
        "  farm list                    list the farms (* marks the current one)\n"
        "  farm add NAME [--desc TEXT]  add a farm\n"
        "  farm use ID                  make a farm the current one\n"
        "  farm delete ID               delete a farm with its segments, triggers, schedules and addresses\n");
}

int FarmCommand::run(const CliContext &context) {
    PlaceService *places = PlaceService::to();
    const QString action = context.args.word(0);
    if (action == QLatin1String("list")) {
        // Read once so each row can be compared against it; a farm with no description shows an
        // empty last column.
        const QString current = places->currentPlaceId();
        for (const Place &place : places->placeList())
            CliOutput::line(
                QStringLiteral("%1 %2  %3  %4")
                    .arg(place.id == current ? "*" : " ", place.id, place.placeName, place.placeDesc.value_or("")));
        return 0;
    }
    if (action == QLatin1String("add")) {
        // Surrounding spaces are dropped, so a name of only spaces counts as empty and is refused.
        const QString name = context.args.word(1).trimmed();
        // The message key is translated by failKey; exit status 1.
        if (name.isEmpty())
            return CliOutput::failKey(QStringLiteral("请输入新场地名称"));
        // Id128 gives 32 hex digits without braces or hyphens; the description is empty when
        // --desc is absent.
        Place place{QUuid::createUuid().toString(QUuid::Id128), name,
                    context.args.value(QStringLiteral("desc")).value_or(QString()).trimmed()};
        places->doAddPlace(place);
        // The new id is printed alone so a script can pass it straight to `farm use` or `farm
        // delete`.
        CliOutput::line(place.id);
        return 0;
    }
    if (action == QLatin1String("use") || action == QLatin1String("delete")) {
        // A missing second word looks up an empty id, which matches no farm and fails here with
        // status 1 before anything changes.
        const std::optional<Place> place = findPlace(context.args.word(1));
        if (!place)
            return CliOutput::failText(
                QStringLiteral("No farm with id \"%1\" (see: rigwell-cli farm list)").arg(context.args.word(1)));
        if (action == QLatin1String("use"))
            places->changeCurrentPlace(place->id);
        else
            places->doDelPlace(*place);
        return 0;
    }
    return badUsage(context);
}

QString SegmentCommand::usage() const {
    return QStringLiteral(
        "  segment list                 list the current farm's IP segments\n"
        "  segment add TEXT [--desc D]  add an IP segment (10.10.1.5, 10.10.1.0-255, 10.10.1-10.0-255,\n"
        "                               10.10.1-10.1) to the current farm\n"
        "  segment enable TEXT          include a segment in scans\n"
        "  segment disable TEXT         leave a segment out of scans\n"
        "  segment delete TEXT          delete a segment and its scan addresses\n");
}

int SegmentCommand::run(const CliContext &context) {
    PlaceService *places = PlaceService::to();
    const QString action = context.args.word(0);
    const QString text = context.args.word(1).trimmed();
    // Listing comes before the current-farm check, so it runs even when no farm is current; a
    // segment with no enable value shows as disabled.
    if (action == QLatin1String("list")) {
        for (const Segment &segment : places->segmentList())
            CliOutput::line(QStringLiteral("%1  %2  %3")
                                .arg(segment.enable.value_or(false) ? "enabled " : "disabled", segment.segment,
                                     segment.desc.value_or(QString())));
        return 0;
    }
    const std::optional<Place> current = places->currentPlace();
    // Every remaining action works on the current farm.
    if (!current)
        return CliOutput::failKey(QStringLiteral("请先选择一个场地"));
    if (action == QLatin1String("add")) {
        // The service returns a message key when it refuses the text; unlike `farm add`, the
        // description is passed untrimmed.
        if (const auto error = places->addSegmentWithAddresses(
                *current, text, context.args.value(QStringLiteral("desc")).value_or(QString())))
            return CliOutput::failKey(*error);
        return 0;
    }
    const QList<Segment> segments = places->segmentList();
    const bool known = std::any_of(segments.cbegin(), segments.cend(),
                                   [&](const Segment &segment) { return segment.segment == text; });
    // Action words are compared case-sensitively; anything else, including an empty action, ends
    // in the usage table.
    if (action == QLatin1String("enable") || action == QLatin1String("disable") || action == QLatin1String("delete")) {
        if (!known)
            return CliOutput::failText(
                QStringLiteral("No IP segment \"%1\" in the current farm (see: rigwell-cli segment list)").arg(text));
        if (action == QLatin1String("delete"))
            places->delNetworkSegment(QString(), text);
        else
            places->enableSegment(QString(), text, action == QLatin1String("enable"));
        return 0;
    }
    return badUsage(context);
}
