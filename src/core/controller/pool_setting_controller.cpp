/*
 * Keeps the pool profiles behind the Mining Pools page and its sheet. Opening the sheet records
 * the profile being edited, which the sheet can read back through editingPool(). Add and edit
 * first reject blank fields, then ask CommandVocabulary whether the set-pool command would accept
 * the profile, and only then write through m_context.store. Each write is followed by a redraw of
 * the pool region. After a successful save the edited profile is cleared and the sheet closes.
 * Copy and delete act on stored profiles directly, and delete waits for the person's confirmation.
 */
#include "controller/pool_setting_controller.h"

#include "app/logger.h"
#include "miner/command_vocabulary.h"
#include "port/ui_port.h"
#include "port/view_regions.h"
#include "service/place_service.h"

#include <QUuid>

namespace {

QString newId() {
    // Id128 gives the UUID as 32 hex digits with no braces or dashes, so every copy and every new
    // profile gets an id of its own.
    return QUuid::createUuid().toString(QUuid::Id128);
}

bool anyEmpty(const PoolFields &fields) {
    // A field holding only spaces counts as empty, so " " in any of the six texts blocks the save.
    for (const QString *text :
         {&fields.name, &fields.worker, &fields.pool1, &fields.pool2, &fields.pool3, &fields.password})
        if (text->trimmed().isEmpty())
            return true;
    return false;
}

PoolModel poolOf(const QString &id, const PoolFields &fields) {
    // The texts are stored as typed, untrimmed; only the emptiness check trims them.
    return {id, fields.name, fields.worker, fields.pool1, fields.pool2, fields.pool3, fields.password};
}

// A profile is stored only when it can be sent: the rule and the message of the set-pool command.
std::optional<QString> unsendable(const PoolFields &fields) {
    // The name is not passed, so a profile is refused only over its three pool addresses, worker
    // or password.
    return CommandVocabulary::poolProfileError({fields.pool1, fields.pool2, fields.pool3}, fields.worker,
                                               fields.password);
}

} // namespace

PoolSettingController::PoolSettingController(SettingContext &context, QObject *parent)
    : QObject(parent), m_context(context) {}

// --- Mining Pools ---

QList<PoolModel> PoolSettingController::poolList() const {
    return m_context.places().pools().poolList();
}

void PoolSettingController::openPoolSheet(const std::optional<PoolModel> &editing) {
    // The profile is recorded before the sheet opens, so the sheet's own redraw already finds it
    // in editingPool().
    m_editingPool = editing;
    m_context.ui().openSheet(SheetId::poolSettings);
    m_context.redraw({SheetId::poolSettings}); // the sheet redraws under its own id
}

void PoolSettingController::copyPool(const PoolModel &pool) {
    PoolModel copy = pool;
    // With a fresh id the store adds a second profile instead of overwriting the original; the
    // region is redrawn whether or not the store succeeded.
    copy.id = newId();
    m_context.store(QStringLiteral("copyPool 复制矿池出现异常 - "), [&] { m_context.places().pools().addPool(copy); });
    m_context.redraw({ViewRegion::poolSetting});
}

void PoolSettingController::delPool(const PoolModel &pool) {
    // The lambda keeps its own copy of the pool because it runs only after the person confirms;
    // without confirmation nothing is logged or deleted.
    m_context.confirmDelete(this, QStringLiteral("确认删除矿池吗"), [this, pool] {
        Logger::log(QStringLiteral("删除矿池  ") + pool.toString());
        m_context.store(QStringLiteral("删除矿池出现异常    "), [&] { m_context.places().pools().delPool(pool); });
        m_context.redraw({ViewRegion::poolSetting});
    });
}

bool PoolSettingController::addPool(const PoolFields &fields) {
    // A blank field returns false with no alert; the sheet stays open with what was typed.
    if (anyEmpty(fields))
        return false;
    // A refused profile is logged and its reason shown in an alert; nothing is stored and the
    // sheet stays open.
    if (const std::optional<QString> refused = unsendable(fields)) {
        Logger::log(QStringLiteral("addPool 添加矿池出现异常 - ") + *refused);
        m_context.ui().alert(QStringLiteral("注意"), *refused);
        return false;
    }
    // When the store fails, the method returns before the reset, so the sheet stays open and the
    // edited profile is kept.
    if (!m_context.store(QStringLiteral("addPool 添加矿池出现异常 - "),
                         [&] { m_context.places().pools().addPool(poolOf(newId(), fields)); }))
        return false;
    m_editingPool.reset();
    m_context.redraw({ViewRegion::poolSetting});
    m_context.ui().closeSheet(SheetId::poolSettings);
    return true;
}

bool PoolSettingController::editPool(const PoolModel &editing, const PoolFields &fields) {
    const PoolModel profile = editing; // the sheet may pass editingPool(), which is reset below
    // A profile without an id has no stored record to replace, so it is refused like a blank
    // field.
    if (anyEmpty(fields) || !profile.id)
        return false;
    Logger::log(QStringLiteral("编辑矿池  ") + profile.toString());
    // The name is read-only while editing.
    PoolFields kept = fields;
    // The stored name wins whenever the profile has one; the typed name is used only when the
    // profile has none.
    kept.name = profile.name.value_or(fields.name);
    if (const std::optional<QString> refused = unsendable(kept)) {
        Logger::log(QStringLiteral("editPool 编辑矿池出现异常 - ") + *refused);
        m_context.ui().alert(QStringLiteral("注意"), *refused);
        return false;
    }
    if (!m_context.store(QStringLiteral("editPool 编辑矿池出现异常 - "),
                         [&] { m_context.places().pools().editPool(poolOf(*profile.id, kept)); }))
        return false;
    m_editingPool.reset();
    m_context.redraw({ViewRegion::poolSetting});
    m_context.ui().closeSheet(SheetId::poolSettings);
    return true;
}
