/*
 * Reads and writes one change-IP row as JSON and builds its log text. fromJson falls back to
 * defaults for missing members, so a partly stored row still loads.
 */
#include "change_ip_model.h"

#include "optional_text.h"

ChangeIpModel ChangeIpModel::fromJson(const QJsonObject &json) {
    ChangeIpModel row;
    row.ip = json.value(QLatin1String("ip")).toString();
    const QJsonValue order = json.value(QLatin1String("order"));
    // order is kept only when the member is a number; null or text leaves it absent.
    if (order.isDouble())
        row.order = order.toInt();
    // A missing or non-text led falls back to "off", matching the struct's default, while ip,
    // cpuType, mask and gateway fall back to empty text.
    row.led = json.value(QLatin1String("led")).toString(QStringLiteral("off"));
    row.targetIp = optionalJsonText(json.value(QLatin1String("targetIp")));
    row.cpuType = json.value(QLatin1String("cpuType")).toString();
    row.mask = json.value(QLatin1String("mask")).toString();
    row.gateway = json.value(QLatin1String("gateway")).toString();
    return row;
}

QJsonObject ChangeIpModel::toJson() const {
    return {{QStringLiteral("ip"), ip},           {QStringLiteral("order"), optionalJson(order)},
            {QStringLiteral("led"), led},         {QStringLiteral("targetIp"), optionalJson(targetIp)},
            {QStringLiteral("cpuType"), cpuType}, {QStringLiteral("mask"), mask},
            {QStringLiteral("gateway"), gateway}};
}

QString ChangeIpModel::toString() const {
    return QStringLiteral("ChangeIpModel{ip: ") + ip + QStringLiteral(", order: ") + optionalLogText(order) +
           QStringLiteral(", led: ") + led + QStringLiteral(", targetIp: ") + optionalLogText(targetIp) +
           QStringLiteral(", cpuType: ") + cpuType + QStringLiteral(", mask: ") + mask + QStringLiteral(", gateway: ") +
           gateway + QStringLiteral("}");
}
