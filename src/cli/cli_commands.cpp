#include "cli_commands.h"
#include "port/view_regions.h"

#include "app/control_text.h"
#include "app/translation_library.h"
#include "cli_batch_commands.h"
#include "cli_census_commands.h"
#include "cli_daemon_command.h"
#include "cli_selection.h"
#include "cli_setting_commands.h"
#include "cli_stop_signals.h"
#include "console_ui_port.h"
#include "controller/pc_home_controller.h"
#include "controller/scan_progress_text.h"
#include "engine/scan_coordinator.h"
#include "service/place_service.h"
#include "terminal_progress_line.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <csignal>
#include <cstdio>

namespace CliCommands {
namespace {

// Lines for the terminal: stored texts may hold what miners sent, so control characters are escaped.
void out(const QString &line) {
    std::printf("%s\n", qPrintable(ControlText::escaped(line)));
}

int fail(const QString &messageKey) {
    std::fprintf(stderr, "%s\n", qPrintable(Translate::text(messageKey)));
    return 1;
}

// The value after an option such as "--search", or absent.
std::optional<QString> option(const QStringList &args, const QString &name) {
    const qsizetype at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.size())
        return std::nullopt;
    return args[at + 1];
}

QString cell(const std::optional<QString> &value) {
    return value.value_or(QString());
}

std::optional<Place> findPlace(const QString &id) {
    for (const Place &place : PlaceService::to()->placeList())
        if (place.id == id)
            return place;
    return std::nullopt;
}

} // namespace

QString usage() {
    QString text = QStringLiteral(
        "Usage: rigwell-cli COMMAND [ARGS]\n"
        "\n"
        "Works on the same settings and machine database as the desktop program.\n"
        "\n"
        "Commands:\n"
        "  scan [--json]                scan the current farm and store the machines that answer; then say\n"
        "                               what every address answered and which machines went missing.\n"
        "                               On a terminal a line shows how far it is; Ctrl+C stops it, keeps\n"
        "                               what was stored and exits with status 130\n"
        "  missing [--json]             the machines the last scan of the current farm no longer heard\n"
        "  list [--search TEXT] [--json]\n"
        "                               print the current farm's machines; TEXT is part of an address,\n"
        "                               or several exact addresses separated by commas\n"
        "  farm list                    list the farms (* marks the current one)\n"
        "  farm add NAME [--desc TEXT]  add a farm\n"
        "  farm use ID                  make a farm the current one\n"
        "  farm delete ID               delete a farm with its segments, triggers, schedules and addresses\n"
        "  segment list                 list the current farm's IP segments\n"
        "  segment add TEXT [--desc D]  add an IP segment (10.10.1.5, 10.10.1.0-255, 10.10.1-10.0-255,\n"
        "                               10.10.1-10.1) to the current farm\n"
        "  segment enable TEXT          include a segment in scans\n"
        "  segment disable TEXT         leave a segment out of scans\n"
        "  segment delete TEXT          delete a segment and its scan addresses\n");
    return text + CliBatchCommands::usage() + CliDaemonCommand::usage() + CliSettingCommands::usage();
}

int scan(ConsoleUiPort &ui, const QStringList &args) {
    const bool json = args.contains(QStringLiteral("--json"));
    if (json)
        ui.holdMessages(); // standard output keeps the JSON to itself
    TerminalProgressLine progressLine;
    ProgressLineUiPort port(ui, progressLine);
    PcHomeController controller(HomeServices::registered(&port));
    ScanCoordinator &scanner = controller.scanner();
    // Ctrl+C or SIGTERM stops the scan: what was stored stays, and the output says so.
    CliStopSignals stopSignals;
    int stopSignal = 0;
    QObject::connect(&stopSignals, &CliStopSignals::stopRequested, &controller, [&](int number) {
        if (!scanner.isScanning() || stopSignal != 0)
            return;
        stopSignal = number;
        controller.stopScan();
    });
    QElapsedTimer sinceShown;
    QString shown;
    QObject::connect(&scanner, &ScanCoordinator::regionChanged, &controller, [&](const QString &region) {
        if (region != ViewRegion::scanProgress || !scanner.isScanning() || !progressLine.enabled())
            return;
        // A few times a second at most, however fast the blocks come.
        if (sinceShown.isValid() && sinceShown.elapsed() < 200)
            return;
        const QString text = ConsoleUiPort::render(ScanProgressText::line(scanner.progressNow()));
        if (text != shown)
            progressLine.show(text);
        shown = text;
        sinceShown.start();
    });
    QObject::connect(&scanner, &ScanCoordinator::scanningChanged, &controller, [&](bool scanning) {
        if (!scanning)
            progressLine.clear(); // before the census and the count are printed
    });
    int stored = -1;
    QString failure;
    bool ended = false;
    QObject::connect(&scanner, &ScanCoordinator::scanFinished, &controller, [&](int total, const QString &error) {
        stored = total;
        failure = error;
        ended = true;
        QCoreApplication::quit();
    });
    controller.reScan();
    if (!ended && !scanner.isScanning())
        return ui.alertCount() > 0 ? 1 : 0;
    if (!ended)
        QCoreApplication::exec();
    progressLine.clear();
    const bool stopped = scanner.lastScanStopped();
    // The count is what the table holds now; a scan that could not store says so and fails, and a stopped one
    // says so (its message begins with the stop) and fails as the signal's own end would.
    if (json) {
        ui.releaseMessages(stderr);
        QJsonObject report = CliCensusCommands::toJson(stored, scanner.lastCensus());
        if (stopped)
            report.insert(QStringLiteral("stopped"), true);
        std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Indented).trimmed().constData());
    } else if (!stopped) {
        out(QStringLiteral("%1 machines stored").arg(stored));
    }
    if (stopped)
        return 128 + (stopSignal != 0 ? stopSignal : SIGINT);
    return failure.isEmpty() ? 0 : 1;
}

namespace {

// Writes records as elements of the indented JSON array QJsonDocument would write for their JSON forms
// (MachineLogModel::toJson), byte for byte, without building a document per record: members in the object's key
// order, four blanks of indent per level. Texts with nothing to escape are copied as they are (ASCII) or as UTF-8;
// any other text is escaped by Qt's own writer, so the rare text a miner garbled reads exactly as before.
class IndentedRecordWriter {
public:
    IndentedRecordWriter() {
        // Member pointers by declared field position; the object's key order picks them.
        QList<Member> declared;
#define RIGWELL_TEXT_MEMBER(name) declared << Member{&MachineLogModel::name, nullptr};
#define RIGWELL_INT_MEMBER(name) declared << Member{nullptr, &MachineLogModel::name};
#define RIGWELL_MEMBER(kind, name) RIGWELL_##kind##_MEMBER(name)
        RIGWELL_MACHINE_LOG_FIELDS(RIGWELL_MEMBER)
#undef RIGWELL_MEMBER
#undef RIGWELL_INT_MEMBER
#undef RIGWELL_TEXT_MEMBER
        const QStringList keys = MachineLogModel().toJson().keys(); // in the order the writer puts them
        for (const QString &key : keys) {
            m_members << declared[MachineLogModel::fieldIndex(key)];
            m_prefixes << QByteArray(8, ' ') + '"' + key.toUtf8() + "\": ";
        }
    }

    // "    {" … "    }" for one record, as an element of the top-level array.
    void append(const MachineLogModel &record, QByteArray &out) const {
        out += "    {\n";
        for (qsizetype i = 0; i < m_members.size(); ++i) {
            if (i > 0)
                out += ",\n";
            out += m_prefixes[i];
            const Member &member = m_members[i];
            if (member.text)
                appendText(record.*member.text, out);
            else if (const std::optional<qint64> &number = record.*member.integer)
                out += QByteArray::number(*number);
            else
                out += "null";
        }
        out += "\n    }";
    }

private:
    struct Member {
        std::optional<QString> MachineLogModel::*text;
        std::optional<qint64> MachineLogModel::*integer;
    };

    static void appendText(const std::optional<QString> &value, QByteArray &out) {
        if (!value) {
            out += "null";
            return;
        }
        bool ascii = true;
        for (const QChar c : *value) {
            const char16_t u = c.unicode();
            // Control characters, quotes, backslashes and surrogates (paired or not) take Qt's escaping.
            if (u < 0x20 || u == '"' || u == '\\' || QChar::isSurrogate(u)) {
                const QByteArray quoted = QJsonDocument(QJsonArray{*value}).toJson(QJsonDocument::Compact);
                out += QByteArrayView(quoted).sliced(1, quoted.size() - 2); // ["…"] without the brackets
                return;
            }
            ascii = ascii && u < 0x80;
        }
        out += '"';
        if (ascii) {
            const qsizetype at = out.size();
            out.resize(at + value->size());
            char *to = out.data() + at;
            for (const QChar c : *value)
                *to++ = char(c.unicode());
        } else {
            out += value->toUtf8();
        }
        out += '"';
    }

    QList<Member> m_members;
    QList<QByteArray> m_prefixes;
};

} // namespace

int list(const QStringList &args) {
    const QString search = option(args, QStringLiteral("--search")).value_or(QString());
    const bool json = args.contains(QStringLiteral("--json"));
    // The machines are printed a page at a time as they are read; a farm of any size takes the memory of a page.
    if (json) {
        // The array as QJsonDocument would write it whole: "[", the elements joined by ",\n" each on lines of
        // their own, "]". JSON escapes control characters inside its strings itself.
        const IndentedRecordWriter writer;
        QByteArray text("[");
        bool first = true;
        CliSelection::forEachPage(search, [&](const QList<MachineLogModel> &page) {
            for (const MachineLogModel &machine : page) {
                text += first ? "\n" : ",\n";
                writer.append(machine, text);
                first = false;
            }
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
            text.resize(0); // keeps its capacity for the next page
        });
        text += "\n]\n";
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 0;
    }
    const QString format = QStringLiteral("%1 %2 %3 %4 %5 %6 %7");
    out(format.arg("IP", -16)
            .arg("MODEL", -18)
            .arg("FAMILY", -10)
            .arg("TH/S", 8)
            .arg("TEMP", 6)
            .arg("ALERT", -6)
            .arg("DNA"));
    qsizetype count = 0;
    CliSelection::forEachPage(search, [&](const QList<MachineLogModel> &page) {
        for (const MachineLogModel &m : page)
            out(format.arg(cell(m.ip), -16)
                    .arg(cell(m.type), -18)
                    .arg(Translate::text(cell(m.machineType)), -10)
                    .arg(cell(m.ghsspd), 8)
                    .arg(cell(m.temp), 6)
                    .arg(cell(m.execType), -6)
                    .arg(cell(m.dna)));
        count += page.size();
    });
    out(QStringLiteral("%1 machines").arg(count));
    return 0;
}

int farm(const QStringList &args) {
    PlaceService *places = PlaceService::to();
    const QString action = args.value(0);
    if (action == QLatin1String("list")) {
        const QString current = places->currentPlaceId();
        for (const Place &place : places->placeList())
            out(QStringLiteral("%1 %2  %3  %4")
                    .arg(place.id == current ? "*" : " ", place.id, place.placeName, place.placeDesc.value_or("")));
        return 0;
    }
    if (action == QLatin1String("add")) {
        const QString name = args.value(1).trimmed();
        if (name.isEmpty())
            return fail(QStringLiteral("请输入新场地名称"));
        Place place{QUuid::createUuid().toString(QUuid::Id128), name,
                    option(args, QStringLiteral("--desc")).value_or(QString()).trimmed()};
        places->doAddPlace(place);
        out(place.id);
        return 0;
    }
    if (action == QLatin1String("use") || action == QLatin1String("delete")) {
        const std::optional<Place> place = findPlace(args.value(1));
        if (!place) {
            std::fprintf(stderr, "No farm with id \"%s\" (see: rigwell-cli farm list)\n", qPrintable(args.value(1)));
            return 1;
        }
        if (action == QLatin1String("use"))
            places->changeCurrentPlace(place->id);
        else
            places->doDelPlace(*place);
        return 0;
    }
    std::fprintf(stderr, "%s", qPrintable(usage()));
    return 2;
}

int segment(const QStringList &args) {
    PlaceService *places = PlaceService::to();
    const QString action = args.value(0);
    const QString text = args.value(1).trimmed();
    if (action == QLatin1String("list")) {
        for (const Segment &segment : places->segmentList())
            out(QStringLiteral("%1  %2  %3")
                    .arg(segment.enable.value_or(false) ? "enabled " : "disabled", segment.segment,
                         segment.desc.value_or(QString())));
        return 0;
    }
    const std::optional<Place> current = places->currentPlace();
    if (!current)
        return fail(QStringLiteral("请先选择一个场地"));
    if (action == QLatin1String("add")) {
        if (const auto error = places->addSegmentWithAddresses(
                *current, text, option(args, QStringLiteral("--desc")).value_or(QString())))
            return fail(*error);
        return 0;
    }
    const bool known = std::any_of(places->segmentList().cbegin(), places->segmentList().cend(),
                                   [&](const Segment &segment) { return segment.segment == text; });
    if (action == QLatin1String("enable") || action == QLatin1String("disable") || action == QLatin1String("delete")) {
        if (!known) {
            std::fprintf(stderr, "No IP segment \"%s\" in the current farm (see: rigwell-cli segment list)\n",
                         qPrintable(text));
            return 1;
        }
        if (action == QLatin1String("delete"))
            places->delNetworkSegment(QString(), text);
        else
            places->enableSegment(QString(), text, action == QLatin1String("enable"));
        return 0;
    }
    std::fprintf(stderr, "%s", qPrintable(usage()));
    return 2;
}

} // namespace CliCommands
