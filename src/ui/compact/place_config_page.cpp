/*
 * Builds the farm page: a top bar with back and add buttons over a scrolling column with one row
 * per place from the settings view model. The page keeps no list of its own. redraw clears every
 * row and rebuilds them from placeList and currentPlace whenever the view model signals the radio
 * or current-place region, or the language or theme changes. Row clicks, radio clicks and delete
 * buttons only call into the view model, and the checked radio is set only from currentPlace
 * during redraw.
 */
#include "compact/place_config_page.h"

#include "compact/compact_widgets.h"
#include "controller/compact/setting_view_model.h"
#include "port/view_regions.h"
#include "style/app_theme.h"
#include "ui_text.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A farm row: a click anywhere on it makes the farm current.
class PlaceRow : public QWidget {
public:
    // The callback is moved into the row. The pointing cursor and the 52-pixel minimum height make
    // the whole row a comfortable click target.
    PlaceRow(std::function<void()> onClick, QWidget *parent) : QWidget(parent), m_onClick(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(52);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // The row acts on release, and only when the release lands inside it, so pressing and then
        // dragging off the row cancels the click. Other mouse buttons are ignored.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

PlaceConfigPage::PlaceConfigPage(SettingViewModel &settings, QWidget *parent) : QWidget(parent), m_settings(settings) {
    setObjectName(QStringLiteral("placeConfigPage"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_topBar = new CompactTopBar(this, true);
    QToolButton *add = compactIconButton(QStringLiteral("add"), m_topBar);
    add->setObjectName(QStringLiteral("addPlaceButton"));
    m_topBar->addTrailing(add);
    connect(add, &QToolButton::clicked, this, &PlaceConfigPage::askForName);
    connect(m_topBar, &CompactTopBar::backPressed, this, &PlaceConfigPage::backPressed);
    layout->addWidget(m_topBar);

    // m_rows is taken from the parent of the returned layout, so new rows are parented to the
    // scrolled content widget rather than to the page.
    m_rowLayout = addScrollingRows(this, layout, 4);
    m_rows = m_rowLayout->parentWidget();

    // A full rebuild runs only for the two regions that change the list or its checked radio. All
    // other region changes are ignored.
    connect(&m_settings, &SettingViewModel::regionChanged, this, [this](const QString &region) {
        if (region == ViewRegion::selectPlaceRadio || region == ViewRegion::settingPageCurrentPlace)
            redraw();
    });
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &PlaceConfigPage::redraw);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &PlaceConfigPage::redraw);
    redraw();
}

// Each redraw starts from an empty layout, so it can run any number of times without duplicating
// rows. The title is set again because language changes also arrive here.
void PlaceConfigPage::redraw() {
    m_topBar->setTitle(tr_(QStringLiteral("场地")));
    clearRows(m_rowLayout);
    const auto current = m_settings.currentPlace();
    for (const Place &place : m_settings.placeList()) {
        const QString id = place.id;
        // The handler runs long after the loop ends, so it captures a copy of the id rather than
        // the loop reference.
        auto *row = new PlaceRow([this, id] { m_settings.changeCurrentPlace(id); }, m_rows);
        row->setObjectName(QStringLiteral("placeRow"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(12, 0, 8, 0);
        auto *radio = new QRadioButton(row);
        // When there is no current place, every radio is unchecked.
        radio->setChecked(current && current->id == id);
        // The radio button takes its own mouse events, so the row's release handler does not see
        // clicks on it. The radio therefore needs the same call connected separately.
        connect(radio, &QRadioButton::clicked, this, [this, id] { m_settings.changeCurrentPlace(id); });
        rowLayout->addWidget(radio);
        auto *name = new QLabel(place.placeName, row);
        // Plain text makes a farm name that contains markup show literally.
        name->setTextFormat(Qt::PlainText);
        QFont font = name->font();
        font.setPixelSize(18);
        name->setFont(font);
        rowLayout->addWidget(name, 1);
        QToolButton *remove = compactIconButton(QStringLiteral("delete"), row, ThemeManager::instance().scheme().error);
        remove->setObjectName(QStringLiteral("deletePlaceButton"));
        // The whole Place is captured by value, so the delete request carries the record as it
        // stood at this redraw.
        connect(remove, &QToolButton::clicked, this, [this, place] { m_settings.requestDelPlace(place); });
        rowLayout->addWidget(remove);
        m_rowLayout->addWidget(row);
        m_rowLayout->addWidget(new ShareDivider(0.9, m_rows));
    }
    // The trailing stretch keeps the rows packed at the top when they do not fill the view.
    m_rowLayout->addStretch(1);
}

void PlaceConfigPage::askForName() {
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr_(QStringLiteral("新增")));
    dialog.setLabelText(tr_(QStringLiteral("请输入新场地名称")));
    dialog.setOkButtonText(tr_(QStringLiteral("确定")));
    dialog.setCancelButtonText(tr_(QStringLiteral("取消")));
    // A name that is blank after trimming is dropped without any message. Otherwise the untrimmed
    // text goes to newPlace, so "  A " is passed on with its spaces.
    if (dialog.exec() == QDialog::Accepted && !dialog.textValue().trimmed().isEmpty())
        m_settings.addPlace(SettingViewModel::newPlace(dialog.textValue()));
}
