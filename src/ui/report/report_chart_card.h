#pragma once

#include "controller/hash_rate_report.h"

#include <QList>
#include <QWidget>

class QChart;
class QChartView;
class QLabel;
class QPieSeries;
class QVBoxLayout;

// The white card of the report: the heading "算力分布", a ring chart of the four hash-rate classes with
// their shares written on the sections, and a legend of the classes' boundaries. Empty powers show nothing.
class ReportChartCard : public QWidget {
    Q_OBJECT

public:
    explicit ReportChartCard(QWidget *parent = nullptr);

    // Ascending TH/s values, one per machine.
    void setPowers(const QList<double> &powers);

    const HashRateReport &report() const { return m_report; }
    QPieSeries *series() const { return m_series; }
    QStringList legendTexts() const;
    QString headingText() const;

    // Width to height of the card.
    static constexpr double aspectRatio = 1.2;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Black on the light theme's white card, the on-surface colour on the dark theme's surface.
    static QColor textColor();
    void retranslate();
    void applyTheme();
    void showReport();
    // Each share on its section where it fits, else beside it.
    void placeLabels();

    HashRateReport m_report;
    QWidget *m_content = nullptr;
    QLabel *m_heading = nullptr;
    QChart *m_chart = nullptr;
    QChartView *m_chartView = nullptr;
    QPieSeries *m_series = nullptr;
    QList<QLabel *> m_legendLabels;
    QList<QWidget *> m_legendDots;
};
