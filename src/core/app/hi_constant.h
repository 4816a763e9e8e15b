#pragma once

#include "app/settings_errors.h"
#include "model/app_setting_model.h"
#include "model/key_value_model.h"

#include <QList>
#include <QString>

// Program-wide constants and the settings document. Other headers add their own option lists
// to this namespace (lists of code → translation key end in "ListTxt").
namespace HiConstant {

// The settings document as stored under "setting_key_" now; a first start writes one farm "My Farm" that is
// current. Throws SettingsFormatError when the stored text is not a JSON object. Nothing is kept here: the farms'
// service holds the one copy in memory, and it reads the store again whenever another process changed it.
AppSettingModel readSettingConfig();
// The document of a stored "setting_key_" text; throws SettingsFormatError when it is not a JSON object.
AppSettingModel parseSettingConfig(const QString &text);
// Logs and stores the document under "setting_key_".
void setSettingConfig(const AppSettingModel &document);

// Language choices of the settings page: "zh" 中文, "en" English, "system" System (labels shown as written).
const QList<KeyValueModel> &languageDropdownItems();

// Code → translation key. Records store the code (machine records store the machine type's key).
const QList<KeyValueModel> &machineTypeListTxt();      // "1" Tessel, "2" 蚂蚁矿机
const QList<KeyValueModel> &triggerAttributeListTxt(); // "1" 矿池, "2" 环境温度
const QList<KeyValueModel> &triggerConditionListTxt(); // "1" 大于, "2" 小于, "3" 等于, "4" 不等于
const QList<KeyValueModel> &scheduleActionListTxt();   // "1" 睡眠, "2" 唤醒
const QList<KeyValueModel> &SCHEDULE_WEEK_LIST();      // "1" 周一 … "7" 周日

// The translation key of a code in one of the lists above, or the empty text.
QString valueOfKey(const QList<KeyValueModel> &list, const QString &code);

} // namespace HiConstant
