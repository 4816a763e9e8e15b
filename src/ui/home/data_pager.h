#pragma once

#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QToolButton;

// The pager below the machine table: first, previous, up to five page numbers, next, last,
// "Total: " and the rows-per-page choice (500, 1000, 2000).
class DataPager : public QWidget {
    Q_OBJECT
public:
    explicit DataPager(QWidget *parent = nullptr);

    // pageIndex counts from 1.
    void setState(int pageIndex, int pageCount, int total, int rowsPerPage);
    int pageIndex() const { return m_pageIndex; }
    int pageCount() const { return m_pageCount; }

signals:
    void pageRequested(int index); // 0-based
    void rowsPerPageChosen(int rows);

private:
    void rebuildNumbers();
    void request(int page);

    QToolButton *m_first;
    QToolButton *m_previous;
    QHBoxLayout *m_numbers;
    QToolButton *m_next;
    QToolButton *m_last;
    QLabel *m_total;
    QComboBox *m_rowsPerPage;
    int m_pageIndex = 1;
    int m_pageCount = 1;
};
