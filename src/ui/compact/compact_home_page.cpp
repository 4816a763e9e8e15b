/*
 * Draws the compact home page: top-bar toggles, a search bar, column filter chips, a body stack of
 * cards, table or empty image, and a row of action buttons. HomeViewModel holds the state; toggles
 * and inputs call its setters, and its regionChanged and barsChanged signals drive redrawBody,
 * redrawTicks and redrawBars. Scrolling to the end loads the next page, as does turning the wheel
 * down on a list that does not scroll, and a wheel pull at the top reloads. m_loadingMore is true
 * while this page's own page request runs, so a redraw during it appends table rows instead of
 * rebuilding them. Opening a machine emits machineOpened only outside multi-select.
 */
#include "compact/compact_home_page.h"

#include "compact/compact_table_model.h"
#include "compact/compact_widgets.h"
#include "compact/machine_card.h"
#include "controller/compact/home_view_model.h"
#include "home/frozen_column_table_view.h"
#include "miner/hi_constant_commands.h"
#include "port/view_regions.h"
#include "style/app_theme.h"
#include "style/icon_library.h"
#include "ui_text.h"
#include "widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
constexpr int kPullPauseMs = 800; // one reload per pull, however many wheel steps it takes
constexpr int kLoadMoreBarHeight = 60;
// The empty image is drawn 180 wide and 135 tall (three quarters of the width).
constexpr int kEmptyImageWidth = 180;
} // namespace

CompactHomePage::CompactHomePage(HomeViewModel &home, QWidget *parent) : QWidget(parent), m_home(home) {
    setObjectName(QStringLiteral("compactHomePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_topBar = new CompactTopBar(this);
    m_filterToggle = new RotatingToggle(QStringLiteral("filter"), QStringLiteral("close"), m_topBar);
    m_filterToggle->setObjectName(QStringLiteral("filterToggle"));
    m_searchToggle = new RotatingToggle(QStringLiteral("search"), QStringLiteral("close"), m_topBar);
    m_searchToggle->setObjectName(QStringLiteral("searchToggle"));
    m_multiToggle = new RotatingToggle(QStringLiteral("add_check"), QStringLiteral("close"), m_topBar);
    m_multiToggle->setObjectName(QStringLiteral("multiSelectToggle"));
    m_viewToggle = new RotatingToggle(QStringLiteral("grid"), QStringLiteral("list"), m_topBar);
    m_viewToggle->setObjectName(QStringLiteral("viewToggle"));
    // Toggles are added in this order, which is the order they appear in the top bar.
    for (RotatingToggle *toggle : {m_filterToggle, m_searchToggle, m_multiToggle, m_viewToggle})
        m_topBar->addTrailing(toggle);
    connect(m_filterToggle, &RotatingToggle::switched, this, [this](bool on) { m_home.setShowFilterBar(on); });
    connect(m_searchToggle, &RotatingToggle::switched, this, [this](bool on) { m_home.setShowSearchBar(on); });
    connect(m_multiToggle, &RotatingToggle::switched, this, [this](bool on) { m_home.setMultiSelect(on); });
    // on means the table (list) view; off shows the cards.
    connect(m_viewToggle, &RotatingToggle::switched, this, [this](bool on) { m_home.setListView(on); });
    layout->addWidget(m_topBar);

    layout->addWidget(buildSearchBar());
    layout->addWidget(buildFilterBar());
    m_body = new QStackedWidget(this);
    // Body stack order is cards, then table, then empty image; redrawBody selects by widget, not
    // by index.
    m_body->addWidget(buildCardList());
    m_body->addWidget(buildTable());
    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("emptyImage"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_empty);
    layout->addWidget(m_body, 1);
    layout->addWidget(buildActionButtons());

    connect(&m_home, &HomeViewModel::regionChanged, this, &CompactHomePage::onRegion);
    connect(&m_home, &HomeViewModel::barsChanged, this, &CompactHomePage::redrawBars);
    connect(&UiLanguage::instance(), &UiLanguage::changed, this, &CompactHomePage::retranslate);
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, &CompactHomePage::applyTheme);
    // These calls fill text, colours, bar visibility and body before the first show. applyTheme
    // calls redrawBody too, so the body is drawn twice during construction.
    retranslate();
    applyTheme();
    redrawBars();
    redrawBody();
}

QWidget *CompactHomePage::buildSearchBar() {
    m_searchBar = new QWidget(this);
    m_searchBar->setObjectName(QStringLiteral("compactSearchBar"));
    auto *row = new QHBoxLayout(m_searchBar);
    row->setContentsMargins(12, 8, 12, 8);
    auto *box = new QFrame(m_searchBar);
    box->setObjectName(QStringLiteral("searchBox"));
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(8, 2, 4, 2);
    auto *icon = new QLabel(box);
    icon->setObjectName(QStringLiteral("searchIcon"));
    boxRow->addWidget(icon);
    m_searchField = new QLineEdit(box);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setFrame(false);
    boxRow->addWidget(m_searchField, 1);
    m_searchButton = new QPushButton(box);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    m_searchButton->setFlat(true);
    boxRow->addWidget(m_searchButton);
    row->addWidget(box);
    // A search is submitted only by the button or Enter, never on each keystroke.
    const auto submit = [this] { m_home.submitSearch(m_searchField->text()); };
    connect(m_searchButton, &QPushButton::clicked, this, submit);
    connect(m_searchField, &QLineEdit::returnPressed, this, submit);
    return m_searchBar;
}

QWidget *CompactHomePage::buildFilterBar() {
    m_filterBar = new QWidget(this);
    m_filterBar->setObjectName(QStringLiteral("compactFilterBar"));
    auto *flow = new FlowLayout(m_filterBar, 8, 8);
    flow->setContentsMargins(12, 4, 12, 8);
    // There is one chip per optional column, in optionalColumns order; retranslate relies on chip
    // i matching column i.
    for (const HomeViewModel::OptionalColumn &column : HomeViewModel::optionalColumns()) {
        auto *chip = new QPushButton(m_filterBar);
        chip->setObjectName(QStringLiteral("chip_") + column.fieldId);
        chip->setCheckable(true);
        chip->setChecked(m_home.isColumnVisible(column.fieldId));
        chip->setCursor(Qt::PointingHandCursor);
        const QString fieldId = column.fieldId;
        // fieldId is a copy, so the lambda does not refer to the loop's column.
        connect(chip, &QPushButton::toggled, this, [this, fieldId](bool on) { m_home.showOrHideColumn(fieldId, on); });
        flow->addWidget(chip);
        m_chips << chip;
    }
    return m_filterBar;
}

QWidget *CompactHomePage::buildCardList() {
    m_cardScroll = new QScrollArea(this);
    m_cardScroll->setObjectName(QStringLiteral("cardList"));
    m_cardScroll->setWidgetResizable(true);
    m_cardScroll->setFrameShape(QFrame::NoFrame);
    m_cardScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cardHolder = new QWidget;
    m_cardHolder->setObjectName(QStringLiteral("cardHolder"));
    m_cardLayout = new QVBoxLayout(m_cardHolder);
    m_cardLayout->setContentsMargins(12, 12, 12, 12);
    m_cardLayout->setSpacing(10);
    // The stretch stays as the last item; redrawCards inserts cards before it, which keeps the
    // cards packed at the top.
    m_cardLayout->addStretch(1);
    m_cardScroll->setWidget(m_cardHolder);
    // Wheel events reach the viewport, not the scroll area, so the filter is installed there.
    m_cardScroll->viewport()->installEventFilter(this);
    connect(m_cardScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        QScrollBar *bar = m_cardScroll->verticalScrollBar();
        // maximum > 0 excludes lists that fit without scrolling, which the wheel handler covers.
        // The flag blocks a second request if loading more moves the scroll bar while loadNextPage
        // is still running.
        if (bar->maximum() > 0 && value == bar->maximum() && !m_loadingMore) {
            m_loadingMore = true;
            m_home.loadNextPage();
            m_loadingMore = false;
        }
    });
    return m_cardScroll;
}

QWidget *CompactHomePage::buildTable() {
    m_tablePane = new QWidget(this);
    auto *column = new QVBoxLayout(m_tablePane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_table = new FrozenColumnTableView(m_tablePane);
    m_table->setObjectName(QStringLiteral("compactTable"));
    m_model = new CompactTableModel(m_home, this);
    m_table->setModel(m_model);
    // The first two columns stay in place while the table scrolls sideways.
    m_table->setFrozenColumnCount(2);
    m_table->setSortingEnabled(false);
    m_table->setWordWrap(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->setVisible(false);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    column->addWidget(m_table, 1);
    m_table->viewport()->installEventFilter(this);

    m_loadMoreBar = new QWidget(m_tablePane);
    m_loadMoreBar->setObjectName(QStringLiteral("loadMoreBar"));
    m_loadMoreBar->setFixedHeight(kLoadMoreBarHeight);
    auto *barRow = new QHBoxLayout(m_loadMoreBar);
    auto *spinner = new QProgressBar(m_loadMoreBar);
    // A range of 0 to 0 turns the progress bar into a busy indicator.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 6);
    barRow->addWidget(spinner, 0, Qt::AlignCenter);
    m_loadMoreBar->hide();
    column->addWidget(m_loadMoreBar);

    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        QScrollBar *bar = m_table->verticalScrollBar();
        if (bar->maximum() > 0 && value == bar->maximum() && !m_loadingMore)
            loadMoreTableRows();
    });
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // The row is checked against the current list, so a click on a row beyond it opens
        // nothing.
        if (!m_home.isMultiSelect() && index.row() < m_home.machineList().size())
            emit machineOpened(m_home.machineList().at(index.row()));
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                if (!m_home.isMultiSelect())
                    return;
                // Rows are selected whole, so one row yields an index for each column. Only the
                // first index with a valid RecordIdRole is used, which means one id per signal in
                // each direction.
                const auto idOf = [this](const QItemSelection &selection) -> std::optional<qint64> {
                    for (const QModelIndex &index : selection.indexes())
                        if (const QVariant id = m_model->data(index, CompactTableModel::RecordIdRole); id.isValid())
                            return id.toLongLong();
                    return std::nullopt;
                };
                if (const auto added = idOf(selected))
                    m_home.selectedMachineCard(*added, true);
                if (const auto removed = idOf(deselected))
                    m_home.selectedMachineCard(*removed, false);
            });
    return m_tablePane;
}

QWidget *CompactHomePage::buildActionButtons() {
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("actionButtons"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A fixed height holds one row of buttons plus a horizontal scroll bar when they overflow.
    scroll->setFixedHeight(76);
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(12, 8, 12, 8);
    rowLayout->setSpacing(8);
    for (const KeyValueModel &button : HiConstant::buttonListTxt()) {
        auto *press = new QPushButton(row);
        press->setObjectName(QStringLiteral("action_") + button.key);
        // The untranslated label is kept as a property so retranslate can translate it again after
        // each language change.
        press->setProperty("labelKey", button.value.toString());
        const QString code = button.key;
        connect(press, &QPushButton::clicked, this, [this, code] { m_home.actionPressed(code); });
        rowLayout->addWidget(press);
        m_actionButtons << press;
    }
    rowLayout->addStretch(1);
    scroll->setWidget(row);
    m_actions = scroll;
    return m_actions;
}

bool CompactHomePage::eventFilter(QObject *watched, QEvent *event) {
    const bool cards = m_cardScroll && watched == m_cardScroll->viewport();
    const bool table = m_table && watched == m_table->viewport();
    // Only wheel events on the two viewports are examined; every event is still passed on to the
    // base class.
    if ((cards || table) && event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        QScrollBar *bar = cards ? m_cardScroll->verticalScrollBar() : m_table->verticalScrollBar();
        // A pull or load request within the last 800 ms blocks another. For example, wheel steps
        // at the top at 0, 300 and 900 ms reload at 0 and 900 only.
        const bool paused = m_lastPull.isValid() && m_lastPull.elapsed() <= kPullPauseMs;
        if (delta > 0 && bar->value() == bar->minimum() && !paused) {
            // Pulled down past the top: the cards reload page 1, the table list rebuilds its rows.
            m_lastPull.start();
            if (cards) {
                m_home.reloadFirstPage();
            } else {
                m_model->rebuild();
                applyColumns();
            }
        } else if (delta < 0 && bar->maximum() == 0 && !paused && !m_loadingMore) {
            // A page that fits without scrolling has no end to scroll to: turning the wheel on asks for more.
            m_lastPull.start();
            if (cards) {
                m_loadingMore = true;
                m_home.loadNextPage();
                m_loadingMore = false;
            } else {
                loadMoreTableRows();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CompactHomePage::onRegion(const QString &region) {
    // Regions other than these two are ignored.
    if (region == ViewRegion::machineList)
        redrawBody();
    else if (region == ViewRegion::checkMachineList)
        redrawTicks();
}

void CompactHomePage::redrawBars() {
    // The filter toggle appears only in list view, since the chips choose table columns.
    m_filterToggle->setVisible(m_home.isListView());
    m_filterToggle->setOn(m_home.showFilterBar());
    m_searchToggle->setOn(m_home.showSearchBar());
    m_multiToggle->setOn(m_home.isMultiSelect());
    m_viewToggle->setOn(m_home.isListView());
    m_searchBar->setVisible(m_home.showSearchBar());
    // Hiding the search bar clears its text, so reopening it starts empty; the view model's search
    // is not touched here.
    if (!m_home.showSearchBar())
        m_searchField->clear();
    m_filterBar->setVisible(m_home.showFilterBar());
    // The action row shows only in multi-select.
    m_actions->setVisible(m_home.isMultiSelect());
    applyTableSelectionMode();
    redrawTicks();
}

void CompactHomePage::redrawBody() {
    if (m_home.machineList().isEmpty()) {
        const QString image = ThemeManager::instance().isDark() ? QStringLiteral(":/images/nothing_dark.svg")
                                                                : QStringLiteral(":/images/nothing.svg");
        m_empty->setPixmap(QIcon(image).pixmap(QSize(kEmptyImageWidth, kEmptyImageWidth * 3 / 4), devicePixelRatioF()));
        m_body->setCurrentWidget(m_empty);
        // The model is rebuilt even for an empty list, so the table holds no old rows when it
        // shows again.
        m_model->rebuild();
        return;
    }
    if (m_home.isListView()) {
        // m_loadingMore is true only during the page requests made by this page, so a redraw they
        // cause appends rows; any other change rebuilds the model.
        if (m_loadingMore)
            m_model->appendNew();
        else
            m_model->rebuild();
        applyColumns();
        m_body->setCurrentWidget(m_tablePane);
    } else {
        redrawCards();
        m_body->setCurrentWidget(m_cardScroll);
    }
}

void CompactHomePage::redrawCards() {
    const QList<MachineLogModel> &list = m_home.machineList();
    // A further page only adds cards; anything else builds the list again.
    bool appended = m_cards.size() <= list.size();
    for (int i = 0; appended && i < m_cards.size(); ++i)
        appended = m_cards[i]->record() == list[i];
    if (!appended) {
        qDeleteAll(m_cards);
        m_cards.clear();
    }
    for (qsizetype i = m_cards.size(); i < list.size(); ++i) {
        auto *card = new MachineCard(list[i], m_cardHolder);
        connect(card, &MachineCard::tickChanged, this,
                [this](qint64 id, bool ticked) { m_home.selectedMachineCard(id, ticked); });
        connect(card, &MachineCard::opened, this, [this](const MachineLogModel &record) {
            if (!m_home.isMultiSelect())
                emit machineOpened(record);
        });
        connect(card, &MachineCard::menuRequested, this, [this](qint64 id, const QPoint &at) {
            QMenu menu(this);
            for (const KeyValueModel &button : HiConstant::buttonListTxt()) {
                const QString code = button.key;
                menu.addAction(tr_(button.value.toString()), this,
                               [this, code, id] { m_home.cardMenuChosen(code, id); });
            }
            // exec blocks until the menu closes, so the stack-allocated menu outlives the chosen
            // action.
            menu.exec(at);
        });
        // count() - 1 puts the card before the trailing stretch.
        m_cardLayout->insertWidget(m_cardLayout->count() - 1, card);
        m_cards << card;
    }
    redrawTicks();
}

void CompactHomePage::redrawTicks() {
    for (MachineCard *card : std::as_const(m_cards)) {
        card->setSelectable(m_home.isMultiSelect());
        card->setTicked(m_home.isSelected(card->recordId()));
    }
    // An empty id set, for example after leaving multi-select, clears the table selection as well.
    // The blocker keeps the selectionChanged handler from sending deselections back to the view
    // model.
    if (m_home.selectedIds().isEmpty() && m_table->selectionModel()->hasSelection()) {
        const QSignalBlocker quiet(m_table->selectionModel());
        m_table->clearSelection();
        m_table->viewport()->update();
    }
}

void CompactHomePage::applyColumns() {
    const QFontMetrics metrics(m_table->font());
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QString fieldId = m_model->fieldIdOf(column);
        // An empty fieldId marks a fixed column, which is always shown.
        const bool shown = fieldId.isEmpty() || m_home.isColumnVisible(fieldId);
        m_table->setColumnHidden(column, !shown);
    }
    m_table->resizeColumnsToContents();
    // Each optional column at least as wide as its minimum, every cell with its 8-point inset.
    for (int column = 0; column < m_model->columnCount(); ++column) {
        int minimum = 0;
        if (column >= CompactTableModel::fixedColumns)
            minimum = HomeViewModel::optionalColumns().value(column - CompactTableModel::fixedColumns).minimumWidth;
        // 16 pixels adds 8 on each side. For example, content 60 wide with a minimum of 90 gives
        // 90, and content 120 wide gives 136.
        m_table->setColumnWidth(column, qMax(minimum, m_table->columnWidth(column) + 16));
    }
    // Runs after the widths change, so the frozen columns match the table's widths.
    m_table->syncFrozenColumns();
}

void CompactHomePage::applyTableSelectionMode() {
    // Outside multi-select the table allows no selection, so a tap only opens the machine.
    m_table->setSelectionMode(m_home.isMultiSelect() ? QAbstractItemView::MultiSelection
                                                     : QAbstractItemView::NoSelection);
}

void CompactHomePage::loadMoreTableRows() {
    m_loadingMore = true;
    m_loadMoreBar->show();
    // The bar shows while the next page is read, once the event loop has drawn it.
    QTimer::singleShot(50, this, [this] {
        m_home.loadNextPage();
        m_loadingMore = false;
        m_loadMoreBar->hide();
    });
}

void CompactHomePage::retranslate() {
    m_topBar->setTitle(tr_(QStringLiteral("主页")));
    m_searchField->setPlaceholderText(tr_(QStringLiteral("搜索IP")));
    m_searchButton->setText(tr_(QStringLiteral("搜索")));
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setText(tr_(HomeViewModel::optionalColumns().value(i).label));
    for (QPushButton *button : std::as_const(m_actionButtons))
        button->setText(tr_(button->property("labelKey").toString()));
    // Column widths follow their contents, so they are measured again after a language change; the
    // card view needs no resizing.
    if (m_body->currentWidget() == m_tablePane)
        applyColumns();
}

void CompactHomePage::applyTheme() {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    // The icon label is found by the object name given in buildSearchBar.
    if (auto *icon = m_searchBar->findChild<QLabel *>(QStringLiteral("searchIcon")))
        icon->setPixmap(
            IconLibrary::pixmap(QStringLiteral("search"), 20, CompactStyle::iconColor(), devicePixelRatioF()));
    m_searchBar->setStyleSheet(
        QStringLiteral("QFrame#searchBox { background: %1; border: 1px solid %2; border-radius: 20px; }"
                       "QFrame#searchBox:hover { border: 1px solid %3; }"
                       "QFrame#searchBox QLineEdit { background: transparent; color: %4; }")
            .arg(scheme.surface.name(), scheme.outlineVariant.name(), scheme.primary.name(), scheme.onSurface.name()));
    m_filterBar->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; padding: 4px 10px; color: %2;"
                       " background: transparent; }"
                       "QPushButton:checked { background: %3; color: %4; border-color: %3; }")
            .arg(scheme.outline.name(), scheme.onSurfaceVariant.name(), scheme.secondaryContainer.name(),
                 scheme.onSurface.name()));
    m_cardHolder->setStyleSheet(QStringLiteral("QWidget#cardHolder { background: %1; }")
                                    .arg(AppColors::settingPageMainBackgroundColor(scheme).name(QColor::HexArgb)));
    // Redrawing the body picks the empty image that matches the new theme.
    redrawBody();
}
