/*
 * Builds the pager under the machine table and turns its clicks into requests. Callers push the
 * state in with setState, which clamps the page into range, enables the arrows and rebuilds the
 * numbered buttons. The pager never changes its own page: it emits pageRequested with a 0-based
 * index and waits for the next setState. The rows-per-page box works the same way and emits the
 * chosen count.
 */
#include "home/data_pager.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// Gives every pager button the same look: flat until hovered and at least 32 pixels wide.
QToolButton *pagerButton(const QString &text, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setAutoRaise(true);
    button->setMinimumWidth(32);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

DataPager::DataPager(QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addStretch(1);
    m_first = pagerButton(QStringLiteral("«"), this);
    m_previous = pagerButton(QStringLiteral("‹"), this);
    m_next = pagerButton(QStringLiteral("›"), this);
    m_last = pagerButton(QStringLiteral("»"), this);
    m_numbers = new QHBoxLayout;
    m_numbers->setSpacing(2);
    layout->addWidget(m_first);
    layout->addWidget(m_previous);
    layout->addLayout(m_numbers);
    layout->addWidget(m_next);
    layout->addWidget(m_last);
    layout->addSpacing(12);
    m_total = new QLabel(this);
    layout->addWidget(m_total);
    layout->addSpacing(12);
    m_rowsPerPage = new QComboBox(this);
    // Each item stores its row count as item data. setState looks this data up and the activated
    // handler emits it.
    for (int rows : {500, 1000, 2000})
        m_rowsPerPage->addItem(QString::number(rows), rows);
    m_rowsPerPage->setMaximumWidth(100);
    layout->addWidget(m_rowsPerPage);

    connect(m_first, &QToolButton::clicked, this, [this] { request(1); });
    // request filters out-of-range targets, so asking for page 0 or for one past the end emits
    // nothing.
    connect(m_previous, &QToolButton::clicked, this, [this] { request(m_pageIndex - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { request(m_pageIndex + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { request(m_pageCount); });
    // activated fires only on a user choice, so setCurrentIndex in setState does not echo back as
    // a request.
    connect(m_rowsPerPage, &QComboBox::activated, this,
            [this](int index) { emit rowsPerPageChosen(m_rowsPerPage->itemData(index).toInt()); });
    // The pager starts as a single empty page with 500 rows per page.
    setState(1, 1, 0, 500);
}

void DataPager::setState(int pageIndex, int pageCount, int total, int rowsPerPage) {
    // A page count below 1 becomes 1, and the index is clamped into the range 1 to count. For
    // example, setState(9, 4, …) shows page 4.
    m_pageCount = qMax(1, pageCount);
    m_pageIndex = qBound(1, pageIndex, m_pageCount);
    m_total->setText(QStringLiteral("Total: %1").arg(total));
    // A rows value that is not one of the three choices leaves the box on its previous choice.
    const int rowsIndex = m_rowsPerPage->findData(rowsPerPage);
    if (rowsIndex >= 0)
        m_rowsPerPage->setCurrentIndex(rowsIndex);
    m_first->setEnabled(m_pageIndex > 1);
    m_previous->setEnabled(m_pageIndex > 1);
    m_next->setEnabled(m_pageIndex < m_pageCount);
    m_last->setEnabled(m_pageIndex < m_pageCount);
    rebuildNumbers();
}

void DataPager::rebuildNumbers() {
    // Removes the old numbered buttons, deleting both each widget and its layout item.
    while (QLayoutItem *item = m_numbers->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Five numbers around the current page, kept inside the range.
    const int first = qMax(1, qMin(m_pageIndex - 2, m_pageCount - 4));
    const int last = qMin(m_pageCount, first + 4);
    for (int page = first; page <= last; ++page) {
        QToolButton *button = pagerButton(QString::number(page), this);
        button->setCheckable(true);
        button->setChecked(page == m_pageIndex);
        connect(button, &QToolButton::clicked, this, [this, page] { request(page); });
        m_numbers->addWidget(button);
    }
}

// Turns the 1-based page into the 0-based index the signal promises, and drops any page outside 1
// to m_pageCount.
void DataPager::request(int page) {
    if (page < 1 || page > m_pageCount)
        return;
    emit pageRequested(page - 1);
}
