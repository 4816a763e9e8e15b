#pragma once

#include <QList>
#include <QString>

// How the machines' hash rates (TH/s) are spread over four classes: stopped machines (exactly 0) and three classes
// of running machines split at the middle and upper quartile of all values.
//   zero   : value == 0
//   low    : 0 < value < q2        legend "0 - " q2
//   middle : q2 <= value < q3      legend q2 " - " q3
//   high   : value >= q3           legend ">= " q3
// The legend names the same boundaries that the counting uses.
struct HashRateReport {
    enum ClassIndex { Zero = 0, Low = 1, Middle = 2, High = 3, ClassCount = 4 };

    struct PowerClass {
        int count = 0;
        double percent = 0.0; // count / all values x 100
        QString percentText;  // one decimal and "%", e.g. "25.0%"
        QString legend;       // "0", "0 - 100.0", "100.0 - 150.0", ">= 150.0"
    };

    int total = 0;             // every value, zeros included
    QList<double> ranges;      // -inf, q1, q2, q3, +inf; empty without values
    QList<PowerClass> classes; // Zero, Low, Middle, High; empty without values

    bool isEmpty() const { return total == 0; }

    // -inf, q1, q2, q3, +inf where qk = powers[floor(n x k/4)] of the ascending list; empty for an empty list.
    static QList<double> calculateRanges(const QList<double> &powers);
    // Counts an ascending list of TH/s values into the four classes (logs "算力计算完毕").
    static HashRateReport fromPowers(const QList<double> &powers);
    // The shortest decimal form of a boundary that still reads as a real number: 95.3, 50.0, 0.0.
    static QString boundaryText(double value);
};
