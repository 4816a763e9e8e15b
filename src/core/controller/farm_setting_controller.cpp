/*
 * Runs the farm and segment settings screens on top of SettingContext. Reads go straight to the
 * place service. Each change runs inside m_context.store, whose bool result says whether it was
 * stored, and is followed by a redraw of the affected view regions. Deletions first go through
 * confirmDelete and do their work in its callback. changeCurrentPlace sets the current farm, while
 * segment edits act on the context's temp (chosen) farm. doAddSegment also wraps its store in a
 * loading indicator, and how that indicator is dismissed depends on the outcome.
 */
#include "controller/farm_setting_controller.h"

#include "app/logger.h"
#include "app/translation_library.h"
#include "miner/parse_ip_utils.h"
#include "port/ui_port.h"
#include "port/view_regions.h"
#include "service/place_service.h"

#include <QUuid>

namespace {

// Spells a switch value as "true" or "false" for the log line.
QString flagText(bool flag) {
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

FarmSettingController::FarmSettingController(SettingContext &context, QObject *parent)
    : QObject(parent), m_context(context) {}

// The farm comes from shownPlaceId, not from currentPlaceId, so the page can list another farm's
// segments than the current farm's.
QList<Segment> FarmSettingController::visibleSegments() const {
    return m_context.places().getSegmentListByPlaceId(m_context.shownPlaceId());
}

// --- Mining Farms ---

QList<Place> FarmSettingController::placeList() const {
    return m_context.places().placeList();
}

QString FarmSettingController::currentPlaceId() const {
    return m_context.places().currentPlaceId();
}

// The redraw runs whether or not store succeeded, so both setting regions show what the place
// service now holds.
void FarmSettingController::changeCurrentPlace(const QString &placeId) {
    // The machine table reloads itself when the current farm changes.
    m_context.store(QStringLiteral("changeCurrentPlace 切换场地出现异常 - "),
                    [&] { m_context.places().changeCurrentPlace(placeId); });
    m_context.redraw({ViewRegion::placeSetting, ViewRegion::scanIpSetting});
}

void FarmSettingController::openPlaceSheet() {
    m_context.ui().openSheet(SheetId::placeSettings);
}

// The place is captured by value because the confirmation answers later. After the deletion, a
// chosen farm equal to the deleted one is cleared, so segment edits no longer point at it.
void FarmSettingController::delPlace(const Place &place) {
    m_context.confirmDelete(this, QStringLiteral("删除场地后,对应的扫描网段也将会被删除"), [this, place] {
        m_context.store(QStringLiteral("delPlace 删除场地出现异常 - "), [&] { m_context.places().doDelPlace(place); });
        if (m_context.tempPlaceId() == place.id)
            m_context.setTempPlaceId(QString());
        m_context.redraw({ViewRegion::placeSetting, ViewRegion::scanIpSetting});
    });
}

// Whitespace-only names count as empty. The new id is a fresh UUID in its 32-hex-digit form,
// without braces or hyphens.
bool FarmSettingController::addPlace(const QString &name, const QString &description) {
    if (name.trimmed().isEmpty())
        return false;
    // A new farm does not become current; names need not be unique.
    const Place place{QUuid::createUuid().toString(QUuid::Id128), name, description};
    // The log line sits inside the stored work, so it is written only after doAddPlace has
    // returned without throwing.
    const bool stored = m_context.store(
        QStringLiteral("addPlace 添加场地出现异常 - "),
        [&] {
            m_context.places().doAddPlace(place);
            Logger::log(QStringLiteral("addPlace 添加场地参数  ") + place.toString());
        },
        500);
    // On failure the sheet stays open with the operator's input; on success both setting regions
    // redraw before the sheet closes.
    if (!stored)
        return false;
    m_context.redraw({ViewRegion::placeSetting, ViewRegion::scanIpSetting});
    m_context.ui().closeSheet(SheetId::placeSettings);
    return true;
}

// --- IP Segments ---

void FarmSettingController::openSegmentSheet() {
    // The region naming the current place is redrawn with the opening, so the sheet starts up to
    // date.
    m_context.ui().openSheet(SheetId::scanIpSettings);
    m_context.redraw({ViewRegion::scanIpCurrentPlace});
}

// Without a target farm only the translated prompt is returned. With a farm named North, the text
// is the prompt, " (", the translated word for farm, ": North" and ")".
QString FarmSettingController::segmentSheetTitleFarm() const {
    const QString prompt = Translate::text(QStringLiteral("请输入新扫描网段"));
    const std::optional<Place> place = m_context.targetPlace();
    if (!place)
        return prompt;
    return prompt + QStringLiteral(" (") + Translate::text(QStringLiteral("场地")) + QStringLiteral(": ") +
           place->placeName + QLatin1Char(')');
}

// Blank text gets the required-field message key; any other text is checked by
// HiUtils::validatorSegment, whose absent result means valid.
std::optional<QString> FarmSettingController::segmentError(const QString &text) {
    if (text.trimmed().isEmpty())
        return QStringLiteral("该字段为必填项");
    return HiUtils::validatorSegment(text);
}

// The click is logged before it is stored, so the log shows it even when storing fails; within the
// chosen farm the segment is addressed by its text.
void FarmSettingController::enableSegment(const QString &segment, bool flag) {
    Logger::log(QStringLiteral("点击了IP是否启用的开关: ") + segment + QStringLiteral(" value : [") + flagText(flag) +
                QLatin1Char(']'));
    m_context.store(QStringLiteral("enableSegment 网段开关出现异常 - "),
                    [&] { m_context.places().enableSegment(m_context.tempPlaceId(), segment, flag); });
    m_context.redraw({ViewRegion::scanIpSetting});
}

// The segment text is captured by value for the confirmation callback, so the log line and the
// deletion run only after the operator confirms.
void FarmSettingController::doDelSegment(const QString &segment) {
    m_context.confirmDelete(this, QStringLiteral("确认删除网段吗"), [this, segment] {
        m_context.store(QStringLiteral("doDelSegment - 删除网段出现异常 "), [&] {
            Logger::log(QStringLiteral("点击了删除网段条目 ") + segment);
            m_context.places().delNetworkSegment(m_context.tempPlaceId(), segment);
        });
        m_context.redraw({ViewRegion::scanIpSetting});
    });
}

// addSegmentWithAddresses ends in one of three ways: it returns nothing (stored), it returns a
// non-empty refusal, or it throws. A throw becomes an empty refusal after loadingError has shown
// the failure. A duplicate segment's refusal dismisses the loading at once, shows the alert and
// returns false. A throw dismisses with the default delay, shows no alert and also returns false.
bool FarmSettingController::doAddSegment(const QString &segment, const QString &description) {
    if (!m_context.requireTargetPlace())
        return false;
    const QString text = segment.trimmed();
    if (const std::optional<QString> invalid = segmentError(text)) {
        m_context.ui().alert(QStringLiteral("注意"), *invalid);
        return false;
    }
    // Relies on requireTargetPlace above having confirmed a target farm; the place is copied so
    // the call below works on a fixed value.
    const Place place = *m_context.targetPlace();
    std::optional<QString> refusal;
    m_context.ui().showLoading();
    try {
        // Validates, refuses a segment the farm already has, stores the addresses, then the segment.
        refusal = m_context.places().addSegmentWithAddresses(place, text, description);
        if (!refusal) {
            Logger::log(QStringLiteral("新增的网段保存完毕: ") + text + QLatin1Char(' ') + description.trimmed() +
                        QLatin1Char(' '));
            m_context.ui().loadingSuccess();
        }
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("doAddSegment 执行新增网段出现异常: ") + SettingContext::errorText(error));
        m_context.ui().loadingError(SettingContext::failureText(error));
        refusal = QString();
    }
    // A refusal goes at once: its alert must not sit over a "Loading…" that stored nothing.
    const bool refused = refusal && !refusal->isEmpty();
    if (refused)
        m_context.ui().dismissLoading(0);
    else
        m_context.ui().dismissLoading();
    if (refusal) {
        if (refused)
            m_context.ui().alert(QStringLiteral("注意"), *refusal);
        return false;
    }
    // Only a stored segment redraws the page and closes the sheet.
    m_context.redraw({ViewRegion::scanIpSetting});
    m_context.ui().closeSheet(SheetId::scanIpSettings);
    return true;
}
