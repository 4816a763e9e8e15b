/*
 * Converts a scan address between JSON and ScanIpModel over its eight JSON members. cpu,
 * machineType, dna and type are neither read nor written here, so a JSON round trip leaves them
 * absent. Text members that are not strings become absent.
 */
#include "scan_ip_model.h"

#include "optional_text.h"

namespace {

std::optional<QString> text(const QJsonObject &json, const char *name) {
    return optionalJsonText(json.value(QLatin1String(name)));
}

} // namespace

ScanIpModel ScanIpModel::fromJson(const QJsonObject &json) {
    ScanIpModel m;
    const QJsonValue id = json.value(QLatin1String("id"));
    // Only a JSON number sets id; the cast drops any fraction, so 12.9 gives 12, and a quoted "12"
    // leaves id absent.
    if (id.isDouble())
        m.id = qint64(id.toDouble());
    m.placeId = text(json, "placeId");
    m.ipSegment = text(json, "ipSegment");
    m.ip = text(json, "ip");
    const QJsonValue port = json.value(QLatin1String("port"));
    // Likewise, only a JSON number sets port, and text such as "4028" leaves it absent.
    if (port.isDouble())
        m.port = port.toInt();
    m.targetIp = text(json, "targetIp");
    m.mask = text(json, "mask");
    m.gateway = text(json, "gateway");
    return m;
}

QJsonObject ScanIpModel::toJson() const {
    return {{QStringLiteral("id"), optionalJson(id)},
            {QStringLiteral("placeId"), optionalJson(placeId)},
            {QStringLiteral("ipSegment"), optionalJson(ipSegment)},
            {QStringLiteral("ip"), optionalJson(ip)},
            {QStringLiteral("port"), optionalJson(port)},
            {QStringLiteral("targetIp"), optionalJson(targetIp)},
            {QStringLiteral("mask"), optionalJson(mask)},
            {QStringLiteral("gateway"), optionalJson(gateway)}};
}

QString ScanIpModel::toString() const {
    // The log form lists the same eight members as the JSON form.
    return QStringLiteral("ScanIpModel{id: %1, placeId: %2, ipSegment: %3, ip: %4, port: %5, targetIp: %6, mask: %7, "
                          "gateway: %8}")
        .arg(optionalLogText(id), optionalLogText(placeId), optionalLogText(ipSegment), optionalLogText(ip),
             optionalLogText(port), optionalLogText(targetIp), optionalLogText(mask), optionalLogText(gateway));
}
