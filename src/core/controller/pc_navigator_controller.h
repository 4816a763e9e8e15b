#pragma once

#include "port/ui_port.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// One destination of the desktop navigation rail. The label is a translation key; the icons are
// names that the widgets map to their own images.
struct PcDestination {
    QString label;
    QString icon;
    QString selectedIcon;
};

// State of the desktop navigation: which page of the rail is shown, and the two links to the maker's
// web pages, each opened only after the person confirms.
class PcNavigatorController : public QObject {
    Q_OBJECT

public:
    static constexpr int homeDestination = 0;
    static constexpr int reportDestination = 1;
    static constexpr int settingsDestination = 2;

    // The maker's home and support pages.
    static QUrl defaultHomeUrl();
    static QUrl defaultAfterSaleUrl();

    explicit PcNavigatorController(UiPort &ui, QObject *parent = nullptr);

    int selectedDestination() const { return m_selectedDestination; }
    const QList<PcDestination> &destinations() const { return m_destinations; }

    // Shows page `index` of the rail; an index outside the destinations is ignored.
    void handleScreenChanged(int index);

    void jumpToOrvaneHomePage();
    void jumpToAfterSalePage();

    QUrl homeUrl() const { return m_homeUrl; }
    QUrl afterSaleUrl() const { return m_afterSaleUrl; }
    void setAddresses(const QUrl &homeUrl, const QUrl &afterSaleUrl);

signals:
    // The view region to redraw; this controller only ever names "pc_navigator".
    void regionChanged(const QString &regionId);

private:
    void openAfterConfirmation(const QUrl &address);

    UiPort &m_ui;
    int m_selectedDestination = homeDestination;
    QList<PcDestination> m_destinations;
    QUrl m_homeUrl;
    QUrl m_afterSaleUrl;
};
