// `rigwell-cli trigger …` and `rigwell-cli schedule …`: a farm's alert triggers and sleep/wake schedules.
#include "app/hi_constant.h"
#include "app/translation_library.h"
#include "cli_output.h"
#include "cli_setting_commands.h"
#include "cli_setting_support.h"
#include "service/place_service.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

using namespace CliSettingSupport;

namespace {

// gt, lt, eq, ne → the trigger condition codes "1" … "4".
std::optional<QString> conditionCode(const QString &text) {
    // The code is the list position plus one, so "gt" gives "1" and "ne" gives "4". Case and
    // blanks are ignored.
    static const QStringList names{"gt", "lt", "eq", "ne"};
    const qsizetype at = names.indexOf(text.trimmed().toLower());
    return at < 0 ? std::nullopt : std::optional<QString>(QString::number(at + 1));
}

QString enabledText(const std::optional<bool> &enable) {
    // A trigger or schedule with no enable value shows as disabled.
    return enable.value_or(false) ? QStringLiteral("enabled") : QStringLiteral("disabled");
}

// kind serves both as the word in the message and as the command named in the list hint.
int unknownId(const QString &kind, const QString &id) {
    std::fprintf(stderr, "No %s with id \"%s\" (see: rigwell-cli %s list)\n", qPrintable(kind), qPrintable(id),
                 qPrintable(kind));
    return 1;
}

int addTrigger(Session &session) {
    const CliArguments &args = session.args();
    PcSettingController &controller = session.controller();
    const QString kind = args.word(1);
    // A missing --condition is read as "", which has no code, so it becomes bad usage together
    // with an unknown kind.
    const std::optional<QString> condition = conditionCode(option(args, QStringLiteral("condition")).value_or(""));
    if ((kind != QLatin1String("pool") && kind != QLatin1String("temp")) || !condition)
        return session.badUsage();
    // The farm is chosen only after the usage checks, and before any trigger selection is set on
    // the controller.
    if (!chooseFarm(controller, args))
        return 1;
    controller.triggers().setSelectedCondition(*condition);
    QString value;
    if (kind == QLatin1String("pool")) {
        // A pool trigger sets attribute code 1 and leaves value empty; the pool is passed as its
        // position in poolList.
        controller.triggers().setSelectedAttribute(QStringLiteral("1"));
        const QString name = option(args, QStringLiteral("pool")).value_or(QString());
        const QList<PoolModel> pools = controller.pools().poolList();
        qsizetype at = -1;
        // The at < 0 condition stops the loop at the first match, so of two profiles with the same
        // name the earlier one wins. A missing --pool is searched as an empty name.
        for (qsizetype i = 0; i < pools.size() && at < 0; ++i)
            if (pools[i].name == name)
                at = i; // the first profile of that name, as alerts use it
        if (at < 0) {
            std::fprintf(stderr, "No pool profile named \"%s\" (see: rigwell-cli pool list)\n", qPrintable(name));
            return 1;
        }
        controller.triggers().setSelectedPoolIndex(QString::number(at));
    } else {
        controller.triggers().setSelectedAttribute(QStringLiteral("2"));
        value = option(args, QStringLiteral("value")).value_or(QString());
        // The value is checked here, before anything is added, so the message can name --value as
        // its subject.
        if (const std::optional<QString> error = TriggerSettingController::triggerValueError(value))
            return CliOutput::failKey(*error, QStringLiteral("--value"));
    }
    return session.status(controller.triggers().doAddTrigger(value));
}

std::optional<QStringList> weekdays(const QString &text) {
    // Only the exact text "all" expands to every day, 1 through 7.
    if (text == QLatin1String("all"))
        return QStringList{"1", "2", "3", "4", "5", "6", "7"};
    QStringList days;
    // Empty pieces are skipped, so "1,,5" gives [1, 5], and a text of only commas gives an empty
    // list rather than a failure.
    for (const QString &day : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString code = day.trimmed();
        // Each code must be a key of the week list. One unknown piece, such as "8" or "mon",
        // rejects the whole text.
        if (HiConstant::valueOfKey(HiConstant::SCHEDULE_WEEK_LIST(), code).isEmpty())
            return std::nullopt;
        days << code;
    }
    return days;
}

int addSchedule(Session &session) {
    const CliArguments &args = session.args();
    PcSettingController &controller = session.controller();
    ScheduleDraft draft;
    const QString action = option(args, QStringLiteral("action")).value_or(QString());
    if (action != QLatin1String("sleep") && action != QLatin1String("wake"))
        return session.badUsage();
    // sleep is stored as action "1" and wake as "2".
    draft.action = action == QLatin1String("sleep") ? QStringLiteral("1") : QStringLiteral("2");
    // The hour is 0 to 23 with an optional leading zero, and the minute is always two digits. For
    // example, "7:05" gives 7 and 5, while "24:00" and "7:5" fail.
    static const QRegularExpression timePattern(QStringLiteral("^([01]?\\d|2[0-3]):([0-5]\\d)$"));
    const QRegularExpressionMatch time = timePattern.match(option(args, QStringLiteral("time")).value_or(""));
    if (!time.hasMatch()) {
        std::fprintf(stderr, "--time: HH:MM, 00:00 to 23:59\n");
        return 1;
    }
    draft.hour = time.captured(1).toInt();
    draft.minute = time.captured(2).toInt();
    const std::optional<QStringList> days = weekdays(option(args, QStringLiteral("days")).value_or(QString()));
    if (!days) {
        std::fprintf(stderr, "--days: 1 (Monday) to 7 (Sunday) separated by commas, or all\n");
        return 1;
    }
    draft.weekdays = *days;
    // The count is kept as text, and countError decides whether it is acceptable.
    draft.countText = option(args, QStringLiteral("count")).value_or(QString());
    if (const std::optional<QString> error = ScheduleSettingController::countError(draft.countText))
        return CliOutput::failKey(*error, QStringLiteral("--count"));
    // The farm is chosen only after every local check has passed.
    if (!chooseFarm(controller, args))
        return 1;
    // The screen's "新增" checks: the auto scan on and the farm's data fresh.
    controller.schedules().openScheduleSheet();
    // A non-zero status after the sheet is opened means one of its checks failed, so the add stops
    // before scheduleCheckAndSave runs.
    if (session.status() != 0)
        return 1;
    return session.status(controller.schedules().scheduleCheckAndSave(draft));
}

// enable|disable|delete ID on one of the stored lists. The record is copied first: the controller changes the
// list it lives in.
template <typename T, typename Delete, typename Enable>
int changeById(Session &session, const QList<T> &records, const QString &kind, Delete deleteRecord,
               Enable enableRecord) {
    const CliArguments &args = session.args();
    // The action is the first word and the ID is the second, for trigger and schedule alike.
    const QString action = args.word(0);
    if (action != QLatin1String("enable") && action != QLatin1String("disable") && action != QLatin1String("delete"))
        return session.badUsage();
    const auto found =
        std::find_if(records.cbegin(), records.cend(), [&](const T &record) { return record.id == args.word(1); });
    if (found == records.cend())
        return unknownId(kind, args.word(1));
    const T record = *found;
    if (action == QLatin1String("delete"))
        deleteRecord(record);
    else
        enableRecord(record, action == QLatin1String("enable"));
    return session.status();
}

} // namespace

QString TriggerCommand::usage() const {
    return QStringLiteral(
        "  trigger list [--farm ID]     list a farm's alert triggers (default: the current farm)\n"
        "  trigger add pool --condition gt|lt|eq|ne --pool NAME [--farm ID]\n"
        "  trigger add temp --condition gt|lt|eq|ne --value N [--farm ID]\n"
        "                               add an alert trigger; N is in the configured temperature unit\n"
        "  trigger enable|disable|delete ID\n");
}

QList<QCommandLineOption> TriggerCommand::options() const {
    return {cliValue(QStringLiteral("farm"), QStringLiteral("ID")),
            cliValue(QStringLiteral("condition"), QStringLiteral("gt|lt|eq|ne")),
            cliValue(QStringLiteral("pool"), QStringLiteral("NAME")),
            cliValue(QStringLiteral("value"), QStringLiteral("N"))};
}

int TriggerCommand::run(const CliContext &context) {
    const CliArguments &args = context.args;
    const QString action = args.word(0);
    Session session(context, *this);
    PcSettingController &controller = session.controller();
    if (action == QLatin1String("list")) {
        if (!chooseFarm(controller, args))
            return 1;
        // Each line holds the ID, the translated attribute label, the controller's description and
        // the enabled state.
        for (const TriggerModel &trigger : controller.triggers().visibleTriggers())
            CliOutput::line(QStringLiteral("%1  %2  %3  %4")
                                .arg(trigger.id.value_or(QString()),
                                     Translate::text(HiConstant::valueOfKey(HiConstant::triggerAttributeListTxt(),
                                                                            trigger.attribute.value_or(QString()))),
                                     controller.triggers().triggerDescription(trigger), enabledText(trigger.enable)));
        return 0;
    }
    if (action == QLatin1String("add"))
        return addTrigger(session);
    // IDs are looked up in PlaceService's stored trigger list rather than visibleTriggers, and no
    // farm is chosen first.
    return changeById(
        session, PlaceService::to()->triggers().triggerList(), QStringLiteral("trigger"),
        [&](const TriggerModel &trigger) { controller.triggers().doDelTrigger(trigger); },
        [&](const TriggerModel &trigger, bool flag) { controller.triggers().doEnableTrigger(trigger, flag); });
}

QString ScheduleCommand::usage() const {
    return QStringLiteral(
        "  schedule list [--farm ID]    list a farm's sleep/wake schedules\n"
        "  schedule add --action sleep|wake --time HH:MM --days 1,5|all --count N [--farm ID]\n"
        "                               add a schedule (days 1 Monday … 7 Sunday; N machines per run); it needs\n"
        "                               the auto scan on and a fresh scan, as on the screen. Its job runs in\n"
        "                               `rigwell-cli daemon` or the desktop program, which start the jobs of the\n"
        "                               schedules they find when they start\n"
        "  schedule enable|disable|delete ID\n");
}

QList<QCommandLineOption> ScheduleCommand::options() const {
    return {cliValue(QStringLiteral("farm"), QStringLiteral("ID")),
            cliValue(QStringLiteral("action"), QStringLiteral("sleep|wake")),
            cliValue(QStringLiteral("time"), QStringLiteral("HH:MM")),
            cliValue(QStringLiteral("days"), QStringLiteral("1,5|all")),
            cliValue(QStringLiteral("count"), QStringLiteral("N"))};
}

int ScheduleCommand::run(const CliContext &context) {
    const CliArguments &args = context.args;
    const QString action = args.word(0);
    Session session(context, *this);
    PcSettingController &controller = session.controller();
    if (action == QLatin1String("list")) {
        if (!chooseFarm(controller, args))
            return 1;
        // The farm column is empty when the controller has no target place.
        const QString farm = controller.targetPlace() ? controller.targetPlace()->placeName : QString();
        for (const ScheduleModel &schedule : controller.schedules().visibleSchedules()) {
            QStringList repeat;
            for (const QString &key : ScheduleSettingController::repeatKeys(schedule))
                repeat << Translate::text(key);
            // The line has eight fields; an absent count prints as 0 and the schedule code comes
            // last.
            CliOutput::line(QStringLiteral("%1  %2  %3  %4  %5  count=%6  %7  %8")
                                .arg(schedule.id.value_or(QString()), farm,
                                     Translate::text(HiConstant::valueOfKey(HiConstant::scheduleActionListTxt(),
                                                                            schedule.action.value_or(QString()))),
                                     schedule.time.value_or(QString()), repeat.join(QStringLiteral(", ")),
                                     QString::number(schedule.count.value_or(0)), enabledText(schedule.enable),
                                     schedule.scheduleCode.value_or(QString())));
        }
        return 0;
    }
    if (action == QLatin1String("add"))
        return addSchedule(session);
    // Like triggers, IDs are looked up in PlaceService's stored schedule list, with no farm chosen
    // first.
    return changeById(
        session, PlaceService::to()->schedules().scheduleList(), QStringLiteral("schedule"),
        [&](const ScheduleModel &schedule) { controller.schedules().doDelSchedule(schedule); },
        [&](const ScheduleModel &schedule, bool flag) { controller.schedules().doEnableSchedule(schedule, flag); });
}
