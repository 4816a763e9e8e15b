/*
 * Turns ScanCoordinator's signals into what the screens react to. Progress changes become
 * regionChanged for the progress region, and scanning changes become regionChanged for the segment
 * button. Each problem becomes one alert whose texts alertOf chooses.
 */
#include "scan_presenter.h"

#include "port/ui_port.h"
#include "port/view_regions.h"

namespace {

// The alert's title and message for a problem of the scan; `detail` is the database's reason of a failed store.
std::pair<UiText, UiText> alertOf(ScanProblem problem, const QString &detail) {
    switch (problem) {
    case ScanProblem::NoSegments:
        return {QStringLiteral("注意"), QStringLiteral("无IP Segment数据")};
    case ScanProblem::NoAddresses:
        // This problem has only a title; the message is left empty.
        return {QStringLiteral("无IP数据"), QString()};
    case ScanProblem::WorkersNotStarted:
        return {QStringLiteral("注意"), QStringLiteral("扫描线程启动失败")};
    case ScanProblem::StoreFailed:
        return {QStringLiteral("注意"), UiText(QStringLiteral("机器数据保存失败"), {{"error", detail}})};
    }
    // Reached only for a value outside the listed problems, which gives an empty title and
    // message.
    return {};
}

} // namespace

ScanPresenter::ScanPresenter(ScanCoordinator &scan, UiPort *ui, QObject *parent) : QObject(parent) {
    connect(&scan, &ScanCoordinator::progressChanged, this, [this] { emit regionChanged(ViewRegion::scanProgress); });
    connect(&scan, &ScanCoordinator::scanningChanged, this, [this] { emit regionChanged(ViewRegion::segmentButton); });
    // The UiPort pointer is captured by value; with a null ui, problems show nothing while the
    // region signals still fire.
    connect(&scan, &ScanCoordinator::problem, this, [ui](ScanProblem problem, const QString &detail) {
        const auto [title, message] = alertOf(problem, detail);
        if (ui)
            ui->alert(title, message);
    });
}
