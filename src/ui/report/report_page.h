#pragma once

#include <QWidget>

class QLabel;
class ReportChartCard;

// The report screen: a top bar titled "报告" over the chart card. Whoever owns the data fills the card.
class ReportPage : public QWidget {
    Q_OBJECT

public:
    explicit ReportPage(QWidget *parent = nullptr);

    ReportChartCard *chartCard() const { return m_chartCard; }
    QString titleText() const;

signals:
    // The page came into view (its destination was chosen, or the window showed it).
    void shown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void retranslate();
    void applyTheme();

    QWidget *m_topBar = nullptr;
    QLabel *m_title = nullptr;
    ReportChartCard *m_chartCard = nullptr;
};
