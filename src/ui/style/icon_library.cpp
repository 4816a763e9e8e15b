/*
 * Loads monochrome SVG icons from the compiled-in resources and renders them as single-colour
 * pixmaps, caching each one. path makes sure the resources are registered before it builds the
 * address. pixmap renders at size times the device pixel ratio and recolours the result. icon
 * gathers ten of those pixmaps, and actionIconName maps a table action code to an icon name.
 */
#include "style/icon_library.h"

#include "ui_resources.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace IconLibrary {

QString path(const QString &name) {
    initUiResources();
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio) {
    // The function-static cache grows for each new combination and nothing is ever removed.
    static QHash<QString, QPixmap> cache;
    // For refresh at size 24 in opaque black at ratio 2, the key is "refresh|24|#ff000000|2".
    const QString cacheKey =
        QStringLiteral("%1|%2|%3|%4").arg(name).arg(size).arg(color.name(QColor::HexArgb)).arg(devicePixelRatio);
    if (auto hit = cache.constFind(cacheKey); hit != cache.constEnd())
        return *hit;

    QSvgRenderer renderer(path(name));
    // A failed load returns a null pixmap without caching it, so the same name is loaded again on
    // the next call.
    if (!renderer.isValid())
        return {};
    // Size 24 at ratio 2 renders a 48-pixel square. setDevicePixelRatio then makes it lay out as
    // 24.
    const int pixels = qRound(size * devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        // Keep the drawing's shape, take the colour asked for.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    // The painter's scope has closed, so the image is finished before it becomes a pixmap.
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    cache.insert(cacheKey, result);
    return result;
}

QIcon icon(const QString &name, const QColor &color) {
    QIcon result;
    // Five sizes at two ratios give ten pixmaps per icon, each going through the cache.
    for (int size : {16, 20, 24, 32, 48})
        for (qreal ratio : {1.0, 2.0})
            result.addPixmap(pixmap(name, size, color, ratio));
    return result;
}

QString actionIconName(const QString &code) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("1"), QStringLiteral("action_led_on")},
        {QStringLiteral("2"), QStringLiteral("action_led_off")},
        {QStringLiteral("3"), QStringLiteral("action_reboot")},
        {QStringLiteral("4"), QStringLiteral("action_change_ip")},
        {QStringLiteral("5"), QStringLiteral("action_work_mode")},
        {QStringLiteral("6"), QStringLiteral("action_command")},
        {QStringLiteral("7"), QStringLiteral("action_pool")},
        {QStringLiteral("8"), QStringLiteral("action_dhcp")},
        {QStringLiteral("9"), QStringLiteral("action_upgrade")},
        {QStringLiteral("10"), QStringLiteral("action_static_ip")},
        {QStringLiteral("11"), QStringLiteral("action_sleep")},
        {QStringLiteral("12"), QStringLiteral("action_monitor")},
        {QStringLiteral("13"), QStringLiteral("action_wake")},
        {QStringLiteral("14"), QStringLiteral("action_export")},
    };
    // value() returns an empty string for a code not in the table.
    return names.value(code);
}

} // namespace IconLibrary
