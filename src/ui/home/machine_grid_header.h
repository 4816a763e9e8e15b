#pragma once

#include <QHeaderView>

// The grid's column header: bold centred titles, and in section 0 the page's select-all box, drawn from the
// model's header check state (ticked, partly ticked or clear). A click on section 0 is reported as sectionClicked;
// the grid turns it into a select-all.
class MachineGridHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit MachineGridHeader(QWidget *parent = nullptr);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};
