/*
 * Lays out two widgets in a box layout that runs left to right when their preferred widths plus 8
 * px spacing fit the row, and top to bottom otherwise. The direction is chosen again on every
 * resize and every layout request, and the layout posts such a request when a child's size hint
 * changes.
 */
#include "widgets/two_sided_row.h"

#include <QBoxLayout>
#include <QEvent>

namespace {
constexpr int kSpacing = 8;
} // namespace

TwoSidedRow::TwoSidedRow(QWidget *leading, QWidget *trailing, QWidget *parent)
    : QWidget(parent), m_leading(leading), m_trailing(trailing), m_box(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(kSpacing);
    // The leading widget takes the spare width, which pushes the trailing one to the right edge.
    m_box->addWidget(leading, 1, Qt::AlignLeft | Qt::AlignVCenter);
    m_box->addWidget(trailing, 0, Qt::AlignRight | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

bool TwoSidedRow::isWrapped() const {
    return m_box->direction() == QBoxLayout::TopToBottom;
}

void TwoSidedRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    chooseDirection();
}

bool TwoSidedRow::event(QEvent *event) {
    // A child that grows (a longer farm name, another language) may no longer fit beside the other.
    if (event->type() == QEvent::LayoutRequest)
        chooseDirection();
    return QWidget::event(event);
}

void TwoSidedRow::chooseDirection() {
    // A leading widget 200 wide and a trailing one 120 wide need 328, so a 300-wide row stacks
    // them and a 328-wide row keeps them side by side.
    const int needed = m_leading->sizeHint().width() + kSpacing + m_trailing->sizeHint().width();
    const auto direction = needed <= width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_box->direction() != direction) {
        m_box->setDirection(direction);
        // Switching direction changes the row's preferred height, so its parent layout is told to
        // recompute.
        updateGeometry();
    }
}
