/*
 * Builds each simulated miner's fixed profile from its own seeded Mersenne Twister, so one farm
 * seed and one miner index give the same profile on every run. makeSimMinerProfile draws every
 * value from a single Dice in a fixed sequence; adding, removing or reordering a draw changes
 * every value drawn after it. simFirmwareWithStamp rewrites the 8-character date part of the
 * Tessel Ver text that the builder lays out.
 */
#include "sim_miner_profile.h"

#include <random>

namespace {

class Dice {
public:
    explicit Dice(quint64 seed) : m_engine(seed) {}
    // Inclusive on both ends: between(18, 34) takes the engine value modulo 17 and adds 18, giving
    // 18 to 34.
    int between(int low, int high) { return low + int(m_engine() % quint64(high - low + 1)); }
    QString hex(int digits) {
        QString text;
        for (int i = 0; i < digits; ++i)
            text += QLatin1Char("0123456789abcdef"[m_engine() % 16]);
        return text;
    }
    QString upperAlnum(int length) {
        static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
        QString text;
        for (int i = 0; i < length; ++i)
            text += QLatin1Char(alphabet[m_engine() % (sizeof(alphabet) - 1)]);
        return text;
    }

private:
    std::mt19937_64 m_engine;
};

// Each table is indexed with between(0, size - 1) below, so a table's length and its draw range
// must change together.
const char *const tesselModels[] = {"1246", "1266", "1346"};
const char *const q905Models[] = {"1466", "1566"};
const char *const antminerModels[] = {"Antminer S19", "Antminer S19 Pro", "Antminer S19j Pro"};

QList<SimPoolSlot> initialPools(const QString &address) {
    QString worker = QStringLiteral("simfarm.") + QString(address).replace(QLatin1Char('.'), QLatin1Char('x'));
    return {
        {QStringLiteral("stratum+tcp://btc.pool.invalid:3333"), worker, QStringLiteral("x")},
        {QStringLiteral("stratum+tcp://btc-backup.pool.invalid:443"), worker, QStringLiteral("x")},
        {QStringLiteral("stratum+tcp://btc-third.pool.invalid:25"), worker, QStringLiteral("x")},
    };
}

} // namespace

SimMinerProfile makeSimMinerProfile(SimMinerKind kind, quint32 seed, int index, const QString &address) {
    // Multiplication binds tighter than '^', so this is the seed shifted into the high 32 bits XOR
    // the index times the constant, giving each index its own stream.
    Dice dice((quint64(seed) << 32) ^ quint64(index) * 0x9E3779B97F4A7C15ull);
    SimMinerProfile p;
    p.kind = kind;
    p.mac = QStringLiteral("b4a2eb") + dice.hex(6);
    p.ambientTemp = dice.between(18, 34);
    // Three chains of four chips; each chain draws a base of 62 to 74 and each chip adds 0 to 8,
    // so chip temperatures range from 62 to 82.
    const int chains = 3;
    for (int c = 0; c < chains; ++c) {
        QList<int> chips;
        const int base = dice.between(62, 74);
        for (int chip = 0; chip < 4; ++chip)
            chips << base + dice.between(0, 8);
        p.chipTemps << chips;
    }
    const int fanCount = 4;
    // All fans share one base of 3600 to 5400 rpm and differ from it by at most 120.
    const int fanBase = dice.between(3600, 5400);
    for (int f = 0; f < fanCount; ++f)
        p.fans << fanBase + dice.between(-120, 120);
    p.memFree = dice.between(900000, 1500000);
    p.ping = dice.between(20, 80);
    p.frequency = dice.between(480, 560);
    p.acceptedBase = dice.between(1000, 90000);
    p.pools = initialPools(address);

    // The build is "YYMMDD01_" plus two 7-digit hex groups, for example
    // "23060701_4ec6bb0_61407fa"; its first 8 characters are the stamp that simFirmwareWithStamp
    // replaces. It is drawn for every kind, so Antminer draws stay in step too.
    const QString build = QString::number(dice.between(23, 24)) +
                          QStringLiteral("%1").arg(dice.between(1, 12), 2, 10, QLatin1Char('0')) +
                          QStringLiteral("%1").arg(dice.between(1, 28), 2, 10, QLatin1Char('0')) +
                          QStringLiteral("01_") + dice.hex(7) + QLatin1Char('_') + dice.hex(7);
    // Every draw before this switch is the same for all kinds, so miners of different kinds with
    // the same seed and index share temperatures, fans and pool names.
    switch (kind) {
    case SimMinerKind::Tessel:
    case SimMinerKind::TesselQ905: {
        const bool q905 = kind == SimMinerKind::TesselQ905;
        const QString number = q905 ? QString::fromLatin1(q905Models[dice.between(0, 1)])
                                    : QString::fromLatin1(tesselModels[dice.between(0, 2)]);
        p.model = QStringLiteral("TS") + number;
        p.cpu = q905 ? QStringLiteral("Q905") : QStringLiteral("K210");
        // Ver text is model number, a 80 to 99 field, then the build:
        // "1246-87-23060701_4ec6bb0_61407fa".
        p.firmware = number + QLatin1Char('-') + QString::number(dice.between(80, 99)) + QLatin1Char('-') + build;
        p.dna = QStringLiteral("0201") + dice.hex(12);
        p.rateIdeal = dice.between(88000, 112000);
        break;
    }
    case SimMinerKind::Antminer:
        p.model = QString::fromLatin1(antminerModels[dice.between(0, 2)]);
        p.firmware = QStringLiteral("49.0.1.%1").arg(dice.between(1, 9));
        for (int c = 0; c < chains; ++c)
            p.chainSerials << QStringLiteral("JYZZ") + dice.upperAlnum(10);
        p.dna = p.chainSerials.first();
        p.rateIdeal = dice.between(90000, 110000);
        break;
    }
    // Drawn after the switch, so these multipliers depend on how many draws the kind used; rate5s
    // lands within 3% of rateIdeal.
    p.rate5s = p.rateIdeal * dice.between(970, 1030) / 1000.0;
    p.rateAvg = p.rateIdeal * dice.between(985, 1010) / 1000.0;
    return p;
}

QString simFirmwareWithStamp(const QString &firmware, const QString &stamp) {
    QStringList parts = firmware.split(QLatin1Char('-'));
    if (parts.size() < 3 || parts[2].size() < 8)
        return firmware;
    parts[2] = stamp + parts[2].mid(8);
    return parts.join(QLatin1Char('-'));
}
