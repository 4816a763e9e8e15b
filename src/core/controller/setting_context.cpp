/*
 * Holds what the settings controllers share and wraps their common flows. store runs a change
 * between the loading overlay's show and dismiss and turns any std::exception into a log line and
 * a shown message. confirmDelete ties a confirmation's callback to its owner's life. targetPlace
 * and shownPlaceId resolve the chosen farm, falling back to the current one.
 */
#include "setting_context.h"

#include "app/logger.h"
#include "app/settings_errors.h"
#include "db/db_error.h"
#include "port/ui_port.h"
#include "service/place_service.h"

#include <QPointer>

SettingContext::SettingContext(SettingServices services, std::function<void(const QString &)> redraw)
    : m_services(services), m_redraw(std::move(redraw)) {}

void SettingContext::redraw(std::initializer_list<QLatin1String> regions) const {
    for (const QLatin1String &region : regions)
        m_redraw(region);
}

UiText SettingContext::failureText(const std::exception &error) {
    // Checked in this order: a settings write error names the file, a database error gives its
    // reason, and anything else gives its what() text.
    if (const auto *write = dynamic_cast<const SettingsWriteError *>(&error))
        return UiText(SettingsWriteError::messageKey(), {{QStringLiteral("file"), write->file()}});
    if (const auto *db = dynamic_cast<const DbError *>(&error))
        return UiText(QStringLiteral("保存失败"), {{QStringLiteral("error"), db->reason()}});
    return UiText(QStringLiteral("保存失败"), {{QStringLiteral("error"), QString::fromUtf8(error.what())}});
}

QString SettingContext::errorText(const std::exception &error) {
    if (const auto *db = dynamic_cast<const DbError *>(&error))
        return db->message();
    return QString::fromUtf8(error.what());
}

bool SettingContext::store(const QString &errorLog, const std::function<void()> &change, int successDelayMs) const {
    ui().showLoading();
    bool stored = false;
    try {
        change();
        // Reached only when change returned, so a success message never follows a thrown change.
        ui().loadingSuccess({}, successDelayMs);
        stored = true;
    } catch (const std::exception &error) {
        Logger::log(errorLog + errorText(error));
        ui().loadingError(failureText(error));
    }
    // Runs on both paths, after the success or the error has been reported.
    ui().dismissLoading();
    return stored;
}

void SettingContext::confirmDelete(QObject *owner, const QString &message, std::function<void()> onOk) const {
    QPointer<QObject> alive(owner);
    // The QPointer turns null once owner is destroyed, so an answer that arrives after the page is
    // gone runs nothing.
    ui().confirm(QStringLiteral("确认删除"), message, true, [alive, onOk = std::move(onOk)](bool ok) {
        if (ok && alive)
            onOk();
    });
}

std::optional<Place> SettingContext::targetPlace() const {
    if (m_tempPlaceId.isEmpty())
        return places().currentPlace();
    // A chosen id that matches no farm yields absent, with no fallback to the current farm, while
    // shownPlaceId still returns that id.
    for (const Place &place : places().placeList())
        if (place.id == m_tempPlaceId)
            return place;
    return std::nullopt;
}

QString SettingContext::shownPlaceId() const {
    return m_tempPlaceId.isEmpty() ? places().currentPlaceId() : m_tempPlaceId;
}

bool SettingContext::requireTargetPlace() const {
    if (targetPlace())
        return true;
    ui().alert(QStringLiteral("注意"), QStringLiteral("请先选择一个场地"));
    return false;
}
