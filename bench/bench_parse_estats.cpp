// How many Tessel "estats" replies one thread turns into machine records per second.
#include "miner/parse_machine_log_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace {

QString sampleReply() {
    const QDir sourceDir = QFileInfo(QStringLiteral(__FILE__)).dir();
    QFile file(sourceDir.filePath(QStringLiteral("../tests/fixtures/miner/tessel_estats.txt")));
    if (file.open(QIODevice::ReadOnly))
        return QString::fromUtf8(file.readAll());
    // Without the source tree: a reply of the same shape.
    return QStringLiteral("STATUS=S,When=1700000123,Code=70,Msg=CGMiner stats|MM ID0=Ver[TS1-2311-0100-21] "
                          "DNA[0201000012345678] Temp[26] Fan1[4810] Fan2[4830] GHSspd[95000.50] GHSavg[94532.17] "
                          "MH[0 0 0] DHW[5] HW[7] CPU[CV1835] WORKMODE[1] WORKLEVEL[3]|");
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString reply = sampleReply();
    // Warm up: the expression table is compiled on first use in this thread.
    ParseMachineLogUtils::parse(reply);

    constexpr int rounds = 5;
    double best = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        qint64 parsed = 0;
        while (clock.elapsed() < 400) {
            for (int i = 0; i < 50; ++i)
                parsed += ParseMachineLogUtils::parse(reply).ghsspd.has_value();
        }
        best = std::max(best, double(parsed) * 1000.0 / double(clock.elapsed()));
    }
    std::printf("parse_estats_per_s %.0f replies/s\n", best);
    std::printf("parse_estats_reply_bytes %lld bytes\n", static_cast<long long>(reply.toUtf8().size()));
    return 0;
}
