/*
 * Keeps the machine grid's column order, its per-column properties and which optional columns are
 * shown, all backed by AppSettings. A fixed catalogue of 27 columns gives each key its title,
 * suffix, minimum width, sortability and visibility rule, and the default order, the properties
 * map and the title and visibility lookups all read from it. Until load runs, the order and custom
 * columns hold default-constructed values. A change is written to settings first and applied in
 * memory only when the write succeeds, which emits changed; a failed write emits storeFailed
 * instead.
 */
#include "column_layout.h"

#include "app/app_settings.h"
#include "app/logger.h"
#include "app/settings_errors.h"
#include "app/translation_library.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <array>

namespace {

// What getColumnName appends to a title: the temperature unit in parentheses, "(T)", or nothing.
enum class TitleSuffix { None, TemperatureUnit, Terahash };
// Never hides the column outright, Always shows it, and ByField reads the named CustomColumnsModel
// field.
enum class Visibility { Never, Always, ByField };

struct CatalogueColumn {
    const char *key;
    const char *titleKey;
    TitleSuffix suffix;
    double minWidth;
    bool sortable;
    Visibility visibility;
    const char *field; // the CustomColumnsModel field when shown by field
};

// The column catalogue in default order.
constexpr std::array<CatalogueColumn, 27> catalogue{{
    {"id", "ID", TitleSuffix::None, 50, true, Visibility::Never, nullptr},
    {"sequence", "序号", TitleSuffix::None, 30, true, Visibility::Always, nullptr},
    {"ip", "IP", TitleSuffix::None, 100, true, Visibility::Always, nullptr},
    {"elapsed", "运行时长", TitleSuffix::None, 190, true, Visibility::ByField, "columnElapsed"},
    {"ghsspd", "实时算力", TitleSuffix::Terahash, 130, true, Visibility::Always, nullptr},
    {"ghsavg", "一小时平均算力", TitleSuffix::None, 130, true, Visibility::ByField, "columnTHSav"},
    {"temp", "温度", TitleSuffix::TemperatureUnit, 110, true, Visibility::ByField, "columnTemp"},
    {"tmax", "算力板最高温度", TitleSuffix::TemperatureUnit, 180, true, Visibility::ByField, "columnTMax"},
    {"tavg", "算力板平均温度", TitleSuffix::TemperatureUnit, 180, true, Visibility::ByField, "columnTAvg"},
    {"worker", "矿工号", TitleSuffix::None, 130, true, Visibility::Always, nullptr},
    {"pool", "矿池", TitleSuffix::None, 100, true, Visibility::ByField, "columnPool"},
    {"protocol", "协议", TitleSuffix::None, 100, true, Visibility::ByField, "columnProtocol"},
    {"workmode", "工作模式", TitleSuffix::None, 100, true, Visibility::ByField, "columnWorkMode"},
    {"dna", "DNA", TitleSuffix::None, 100, false, Visibility::ByField, "columnDna"},
    {"type", "类型", TitleSuffix::None, 80, true, Visibility::ByField, "columnType"},
    {"updateAt", "扫描时间", TitleSuffix::None, 190, true, Visibility::ByField, "columnScanTime"},
    {"status", "状态", TitleSuffix::None, 100, false, Visibility::Always, nullptr},
    {"fanr", "风扇转速", TitleSuffix::None, 100, false, Visibility::ByField, "columnFanR"},
    {"fanstatus", "风扇状态", TitleSuffix::None, 100, false, Visibility::ByField, "columnFanStatus"},
    {"ps", "电源状态", TitleSuffix::None, 160, false, Visibility::ByField, "columnPS"},
    {"ver", "固件版本", TitleSuffix::None, 100, true, Visibility::ByField, "columnVer"},
    {"mtmax", "最大芯片温度", TitleSuffix::TemperatureUnit, 160, false, Visibility::ByField, "columnMaxChipT"},
    {"bootby", "重启原因", TitleSuffix::None, 100, true, Visibility::ByField, "columnBootBy"},
    {"mask", "掩码", TitleSuffix::None, 100, false, Visibility::ByField, "columnMask"},
    {"gateway", "网关", TitleSuffix::None, 100, false, Visibility::ByField, "columnGateway"},
    {"cpu", "cpu型号", TitleSuffix::None, 100, false, Visibility::Always, nullptr},
    {"machineType", "机器类型", TitleSuffix::None, 100, true, Visibility::Always, nullptr},
}};

// Linear search over the catalogue, returning nullptr for an unknown key; callers turn that into
// the title "None" or into visible.
const CatalogueColumn *catalogueColumn(const QString &key) {
    for (const CatalogueColumn &column : catalogue) {
        if (key == QLatin1String(column.key))
            return &column;
    }
    return nullptr;
}

// Compact JSON is the form the customColumns setting holds, both when load writes the defaults and
// when onChangeCustomColumns stores a change.
QString jsonText(const CustomColumnsModel &model) {
    return QString::fromUtf8(QJsonDocument(model.toJson()).toJson(QJsonDocument::Compact));
}

} // namespace

namespace HiConstant {

// Built once, on the first call, in catalogue order, and returned by reference to a static that
// lives for the whole program.
const QStringList &initialColumnOrder() {
    static const QStringList order = [] {
        QStringList keys;
        for (const CatalogueColumn &column : catalogue)
            keys.append(QString::fromUtf8(column.key));
        return keys;
    }();
    return order;
}

// Pairs a label with a CustomColumnsModel field for each of the 19 ByField catalogue columns, in a
// different order (columnElapsed is tenth here).
const QList<ColumnChip> &customColumnChips() {
    static const QList<ColumnChip> chips{
        {QStringLiteral("一小时平均算力"), QStringLiteral("columnTHSav")},
        {QStringLiteral("温度"), QStringLiteral("columnTemp")},
        {QStringLiteral("算力板最高温度"), QStringLiteral("columnTMax")},
        {QStringLiteral("算力板平均温度"), QStringLiteral("columnTAvg")},
        {QStringLiteral("矿池"), QStringLiteral("columnPool")},
        {QStringLiteral("协议"), QStringLiteral("columnProtocol")},
        {QStringLiteral("工作模式"), QStringLiteral("columnWorkMode")},
        {QStringLiteral("DNA"), QStringLiteral("columnDna")},
        {QStringLiteral("类型"), QStringLiteral("columnType")},
        {QStringLiteral("运行时长"), QStringLiteral("columnElapsed")},
        {QStringLiteral("扫描时间"), QStringLiteral("columnScanTime")},
        {QStringLiteral("风扇转速"), QStringLiteral("columnFanR")},
        {QStringLiteral("风扇状态"), QStringLiteral("columnFanStatus")},
        {QStringLiteral("电源状态"), QStringLiteral("columnPS")},
        {QStringLiteral("固件版本"), QStringLiteral("columnVer")},
        {QStringLiteral("最大芯片温度"), QStringLiteral("columnMaxChipT")},
        {QStringLiteral("重启原因"), QStringLiteral("columnBootBy")},
        {QStringLiteral("掩码"), QStringLiteral("columnMask")},
        {QStringLiteral("网关"), QStringLiteral("columnGateway")},
    };
    return chips;
}

} // namespace HiConstant

// Every catalogue key gets its sortability and minimum width here; properties() falls back for
// keys outside the catalogue.
ColumnLayout::ColumnLayout(QObject *parent) : QObject(parent) {
    for (const CatalogueColumn &column : catalogue)
        m_columnProperties.insert(QString::fromUtf8(column.key),
                                  ColumnPropertiesModel{column.sortable, column.minWidth});
}

// Both settings are read before a single changed signal, so listeners never see a new order with
// stale custom columns.
void ColumnLayout::load() {
    loadColumnOrder();
    loadCustomColumns();
    emit changed();
}

void ColumnLayout::loadColumnOrder() {
    const auto stored = AppSettings::columnOrder.stored();
    // No stored order: the defaults are used and written back, and a failed write is only logged.
    if (!stored) {
        m_columnOrder = HiConstant::initialColumnOrder();
        try {
            AppSettings::columnOrder.set(m_columnOrder);
        } catch (const SettingsWriteError &e) {
            Logger::log(e.message()); // the defaults hold in memory and are written at the next chance
        }
        return;
    }
    // Keys added to the catalogue since the order was stored come back at their default positions;
    // stored keys outside the catalogue keep their places.
    m_columnOrder = *stored;
    const QStringList &defaults = HiConstant::initialColumnOrder();
    // Example: stored [ip, sequence, worker]. "id" (default position 0) is missing and goes in at
    // 0, giving [id, ip, sequence, worker]. "elapsed" (position 3) goes in at qMin(3, 4) = 3. qMin
    // keeps the index valid when the stored list is shorter than the position. The merged order is
    // not written here; it is stored at the next successful reorder.
    for (int position = 0; position < defaults.size(); ++position) {
        if (!m_columnOrder.contains(defaults[position]))
            m_columnOrder.insert(qMin(position, int(m_columnOrder.size())), defaults[position]);
    }
}

void ColumnLayout::loadCustomColumns() {
    const auto stored = AppSettings::customColumns.stored();
    // No stored setting: a default model is used and written back as JSON.
    if (!stored) {
        m_customColumns = CustomColumnsModel();
        try {
            AppSettings::customColumns.set(jsonText(m_customColumns));
        } catch (const SettingsWriteError &e) {
            Logger::log(e.message());
        }
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
    // A parse error or a JSON array both land here; the setting is not overwritten, so the bad
    // text survives until the next successful change.
    if (!document.isObject()) {
        // Unreadable: every column is shown, and the stored text stays for the operator to inspect.
        const QString reason =
            error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a JSON object");
        Logger::log(QStringLiteral("解析自定义列设置出现异常, 显示全部列 - ") + reason + QStringLiteral(": ") +
                    *stored);
        m_customColumns = CustomColumnsModel();
        return;
    }
    QStringList badMembers;
    // fromJson reports member names it could not read; they are logged together with the whole
    // stored text.
    m_customColumns = CustomColumnsModel::fromJson(document.object(), &badMembers);
    if (!badMembers.isEmpty())
        Logger::log(QStringLiteral("解析自定义列设置出现异常, 以下列按显示处理 - ") +
                    badMembers.join(QStringLiteral(", ")) + QStringLiteral(": ") + *stored);
}

// Keys outside the catalogue get not sortable and a width of 100.
ColumnPropertiesModel ColumnLayout::properties(const QString &key) const {
    return m_columnProperties.value(key, ColumnPropertiesModel{false, 100});
}

// Example: "temp" with label "°C" gives the translated title followed by "(°C)", "ghsspd" gets
// "(T)" appended, and an unknown key gives the literal "None".
QString ColumnLayout::getColumnName(const QString &key, const QString &tempUnitLabel) const {
    const CatalogueColumn *column = catalogueColumn(key);
    if (!column)
        return QStringLiteral("None");
    const QString title = Translate::text(QString::fromUtf8(column->titleKey));
    switch (column->suffix) {
    case TitleSuffix::TemperatureUnit:
        return title + QLatin1Char('(') + tempUnitLabel + QLatin1Char(')');
    case TitleSuffix::Terahash:
        return title + QStringLiteral("(T)");
    case TitleSuffix::None:
        break;
    }
    return title;
}

// Unknown keys are shown, and a ByField column whose field the model does not hold is also shown,
// through value_or(true).
bool ColumnLayout::getColumnVisibility(const QString &key) const {
    const CatalogueColumn *column = catalogueColumn(key);
    if (!column)
        return true;
    switch (column->visibility) {
    case Visibility::Never:
        return false;
    case Visibility::ByField:
        return m_customColumns.field(QString::fromUtf8(column->field)).value_or(true);
    case Visibility::Always:
        break;
    }
    return true;
}

// The model is written before it is applied, so after a failed write the shown columns still match
// the stored ones and changed is not emitted.
void ColumnLayout::onChangeCustomColumns(const CustomColumnsModel &model) {
    try {
        AppSettings::customColumns.set(jsonText(model));
    } catch (const SettingsWriteError &e) {
        emit storeFailed(e.file()); // the columns stay as they are stored
        return;
    }
    m_customColumns = model;
    emit changed();
}

bool ColumnLayout::reorderGridColumns(int from, std::optional<int> to) {
    const int size = int(m_columnOrder.size());
    // A missing target, a move onto itself or an index outside 0..size-1 returns false without
    // writing or signalling.
    if (!to || *to == from || from < 0 || from >= size || *to < 0 || *to >= size)
        return false;
    // Works on a copy, so a failed write leaves m_columnOrder as stored. Example: moving from 2 to
    // 0 puts the third key first.
    QStringList order = m_columnOrder;
    order.move(from, *to);
    try {
        AppSettings::columnOrder.set(order);
    } catch (const SettingsWriteError &e) {
        emit storeFailed(e.file()); // the order stays as it is stored
        return false;
    }
    m_columnOrder = order;
    emit changed();
    return true;
}
