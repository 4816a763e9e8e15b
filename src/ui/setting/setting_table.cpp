/*
 * Builds the settings table widget: a bold title row, then a scroll area whose body layout stacks
 * SettingTableRow widgets above a closing stretch. fillRow lays out the title row and every data
 * row the same way, one cell per column, so the columns line up from top to bottom. addRow and
 * clearRows keep m_rows in step with the body layout. retranslate refills the title labels from
 * the column keys. Rows repaint when the theme changes and shade on hover only while pressable.
 */
#include "setting/setting_table.h"

#include "setting/setting_widgets.h"
#include "style/app_theme.h"
#include "ui_text.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Minimum height of every row, the title row included.
constexpr int kRowHeight = 48;
constexpr int kCellInset = 12;

} // namespace

SettingTableRow::SettingTableRow(QWidget *parent) : QWidget(parent) {
    setMinimumHeight(kRowHeight);
    // paintEvent reads the scheme's colours on each paint, so a theme change only needs a repaint.
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, qOverload<>(&QWidget::update));
}

void SettingTableRow::setPressable(bool pressable) {
    m_pressable = pressable;
    setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SettingTableRow::paintEvent(QPaintEvent *) {
    const ColorScheme &scheme = ThemeManager::instance().scheme();
    QPainter painter(this);
    // The hover tint is the primary colour at 6% opacity, laid over the row so the cells stay
    // readable.
    if (m_pressable && m_hovered) {
        QColor hover = scheme.primary;
        hover.setAlphaF(0.06F);
        painter.fillRect(rect(), hover);
    }
    painter.setPen(scheme.outlineVariant);
    // Every row draws its own bottom separator, which gives the table its horizontal rules.
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}

void SettingTableRow::mouseReleaseEvent(QMouseEvent *event) {
    // Only a left release that lands inside the row counts, so a press dragged off the row and
    // released outside emits nothing.
    if (m_pressable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit pressed();
    QWidget::mouseReleaseEvent(event);
}

void SettingTableRow::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void SettingTableRow::leaveEvent(QEvent *event) {
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

SettingTable::SettingTable(QList<Column> columns, QWidget *parent) : QWidget(parent), m_columns(std::move(columns)) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *titleRow = new SettingTableRow(this);
    auto *titleLayout = new QHBoxLayout(titleRow);
    QList<QWidget *> titleCells;
    // One label per column, created with empty text; retranslate fills it in at the end of the
    // constructor.
    for (int i = 0; i < m_columns.size(); ++i) {
        QLabel *title = SettingWidgets::plainLabel(QString(), titleRow);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        m_titles << title;
        titleCells << title;
    }
    // The title row goes through fillRow like the data rows, so its margins, spacing and stretches
    // match theirs.
    fillRow(titleLayout, titleCells);
    outer->addWidget(titleRow);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget(m_scroll);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    // This stretch stays the last item of the body, so rows pack at the top; addRow inserts above
    // it.
    m_body->addStretch(1);
    m_scroll->setWidget(body);
    body->setAutoFillBackground(false); // setWidget turned it on; the panel shows through
    // The scroll area takes all the height left under the title row.
    outer->addWidget(m_scroll, 1);
    retranslate();
}

void SettingTable::fillRow(QHBoxLayout *layout, const QList<QWidget *> &cells) {
    layout->setContentsMargins(kCellInset, 4, kCellInset, 4);
    layout->setSpacing(kCellInset);
    for (int i = 0; i < m_columns.size(); ++i) {
        // value(i) gives nullptr past the end of the list, so a short list gets blank
        // placeholders, and cells beyond the column count are not added. With three columns and
        // two cells, the third column holds an empty QWidget.
        QWidget *cell = cells.value(i);
        if (!cell)
            cell = new QWidget;
        // Ignored: each column takes its share of the width whatever its content asks for.
        QSizePolicy policy = cell->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        cell->setSizePolicy(policy);
        // With stretches 2, 1, 1, the first column gets half of the width left after margins and
        // spacing.
        layout->addWidget(cell, m_columns[i].stretch);
    }
}

void SettingTable::clearRows() {
    // Later: the press that asked for this redraw may still be running in one of these rows.
    for (SettingTableRow *row : std::as_const(m_rows)) {
        // Hidden at once, because deleteLater leaves the row alive until the event loop runs
        // again.
        row->hide();
        m_body->removeWidget(row);
        row->deleteLater();
    }
    m_rows.clear();
}

SettingTableRow *SettingTable::addRow(const QList<QWidget *> &cells) {
    // Rows are children of the scroll area's body widget, the parent of m_body.
    auto *row = new SettingTableRow(m_body->parentWidget());
    auto *layout = new QHBoxLayout(row);
    // Each non-null cell is moved onto the row before fillRow places it, so the row owns it.
    for (QWidget *cell : cells)
        if (cell)
            cell->setParent(row);
    fillRow(layout, cells);
    // With two rows the body holds three items, rows then stretch, so count() - 1 = 2 puts the new
    // row last among the rows.
    m_body->insertWidget(m_body->count() - 1, row); // above the closing stretch
    m_rows << row;
    return row;
}

void SettingTable::retranslate() {
    // m_titles was built with one label per column, so index i is valid in m_columns too.
    for (int i = 0; i < m_titles.size(); ++i)
        m_titles[i]->setText(tr_(m_columns[i].titleKey));
}
