/*
 * Holds which page of the desktop navigation rail is selected and the rail's three destinations.
 * It also opens two web addresses, each only after the person answers a confirmation dialog shown
 * through UiPort. Both addresses start from the default constants, and setAddresses may replace
 * them. Each valid selection change emits regionChanged with the navigator region, so the rail
 * redraws.
 */
#include "controller/pc_navigator_controller.h"
#include "port/view_regions.h"

#include "app/logger.h"
#include "app/maker_addresses.h"

#include <QPointer>

namespace {
// The only region this controller ever passes to regionChanged.
const QString kNavigatorRegion = ViewRegion::pcNavigator;
}

QUrl PcNavigatorController::defaultHomeUrl() {
    return QUrl(QString::fromLatin1(orvane_home_url));
}

QUrl PcNavigatorController::defaultAfterSaleUrl() {
    return QUrl(QString::fromLatin1(orvane_after_url));
}

PcNavigatorController::PcNavigatorController(UiPort &ui, QObject *parent)
    : QObject(parent), m_ui(ui), m_homeUrl(defaultHomeUrl()), m_afterSaleUrl(defaultAfterSaleUrl()) {
    // The list order gives the indices behind homeDestination, reportDestination and
    // settingsDestination: 0, 1 and 2.
    m_destinations = {
        {QStringLiteral("主页"), QStringLiteral("home"), QStringLiteral("home_filled")},
        {QStringLiteral("报告"), QStringLiteral("report"), QStringLiteral("report_filled")},
        {QStringLiteral("设置"), QStringLiteral("settings"), QStringLiteral("settings_filled")},
    };
}

void PcNavigatorController::handleScreenChanged(int index) {
    // With three destinations, an index of -1 or 3 leaves the selection as it was and emits
    // nothing.
    if (index < 0 || index >= m_destinations.size())
        return;
    m_selectedDestination = index;
    emit regionChanged(kNavigatorRegion);
}

void PcNavigatorController::jumpToOrvaneHomePage() {
    openAfterConfirmation(m_homeUrl);
}

void PcNavigatorController::jumpToAfterSalePage() {
    openAfterConfirmation(m_afterSaleUrl);
}

void PcNavigatorController::setAddresses(const QUrl &homeUrl, const QUrl &afterSaleUrl) {
    m_homeUrl = homeUrl;
    m_afterSaleUrl = afterSaleUrl;
}

void PcNavigatorController::openAfterConfirmation(const QUrl &address) {
    // The answer may come after this controller is gone (the layout switched away meanwhile).
    QPointer<PcNavigatorController> self(this);
    m_ui.confirm(QStringLiteral("确认"), QStringLiteral("此操作会打开浏览器"), false, [self, address](bool ok) {
        if (!ok || !self)
            return;
        // A failed open is only logged; the person gets no alert.
        if (!self->m_ui.openUrl(address))
            Logger::log(QStringLiteral("失败, 无法打开 ") + address.toString());
    });
}
