#pragma once

#include <QLatin1String>

// The parts of a screen a controller asks to redraw (regionChanged) and the sheets it opens by id.
// Both sides compare these texts, so each is written once here.
namespace ViewRegion {
inline constexpr QLatin1String pcHome("pc_home"); // the whole machine table page
inline constexpr QLatin1String pcNavigator("pc_navigator");
inline constexpr QLatin1String dataTable("data_table");
inline constexpr QLatin1String dataPager("data_pager");
inline constexpr QLatin1String homeSearch("home_search");
inline constexpr QLatin1String segmentButton("segment_button"); // the action bar of the selection
inline constexpr QLatin1String scanProgress("scan_progress_indicator");
inline constexpr QLatin1String customColumnsDialog("custom_columns_dialog");
inline constexpr QLatin1String machineDetailSheet("machine_detail_sheet_page");
inline constexpr QLatin1String sendCommandSheet("send_command_sheet");
inline constexpr QLatin1String changePoolSheet("change_pool_sheet_page");
inline constexpr QLatin1String switchModeSheet("switch_mode_sheet_page");
inline constexpr QLatin1String changeIpInputs("change_ip_settings_inputs");
inline constexpr QLatin1String changeIpButtons("change_ip_settings_buttons");
inline constexpr QLatin1String changeIpGrid("change_ip_settings_grid");
inline constexpr QLatin1String upgradeUploadButton("upgrade_upload_button"); // the drop area and the Upgrade button
inline constexpr QLatin1String upgradeSendToInput("upgrade_send_to_input");
inline constexpr QLatin1String upgradeResponse("upgrade_response");
inline constexpr QLatin1String monitorLogSheet("monitor_log_sheet_page");
inline constexpr QLatin1String basicSetting("basic_setting"); // the settings screen's basics, monitoring progress too
inline constexpr QLatin1String pcSetting("pc_setting");       // the whole settings page
inline constexpr QLatin1String leftNav("left_nav");
inline constexpr QLatin1String placeSetting("place_setting");
inline constexpr QLatin1String scanIpSetting("scan_ip_setting");
inline constexpr QLatin1String poolSetting("pool_setting");
inline constexpr QLatin1String warningSetting("warning_setting");
inline constexpr QLatin1String scheduleSetting("schedule_setting");
inline constexpr QLatin1String loginCredentialsSetting("login_credentials_setting");
inline constexpr QLatin1String scanIpCurrentPlace("scan_ip_current_place");
inline constexpr QLatin1String triggerSheetPage("trigger_sheet_page"); // the trigger sheet's attribute and value rows
inline constexpr QLatin1String missingMachines("missing_machines"); // the last scan's missing machines: button, sheet

// The narrow layout's own regions.
inline constexpr QLatin1String machineList("MachineList");           // the home body: cards or table list
inline constexpr QLatin1String checkMachineList("checkMachineList"); // the cards' ticks
inline constexpr QLatin1String chart("chart");
inline constexpr QLatin1String report("report");
inline constexpr QLatin1String settingPageCurrentPlace("settingPageCurrentPlace"); // settings rows and scan button
inline constexpr QLatin1String selectPlaceRadio("selectPlaceRadio");
inline constexpr QLatin1String networkSegmentList("NetworkSegmentList");
} // namespace ViewRegion

namespace SheetId {
inline constexpr QLatin1String customColumns("custom_columns");
inline constexpr QLatin1String machineDetail("machine_detail");
inline constexpr QLatin1String inProgress("in_progress");
inline constexpr QLatin1String batchFailures("batch_failures");
inline constexpr QLatin1String sendCommand("send_command");
inline constexpr QLatin1String changePool("change_pool");
inline constexpr QLatin1String switchMode("switch_mode");
inline constexpr QLatin1String changeIp("change_ip");
inline constexpr QLatin1String upgrade("upgrade");
inline constexpr QLatin1String monitorLog("monitor_log");
inline constexpr QLatin1String missingMachinesSheet("missing_machines");
inline constexpr QLatin1String placeSettings("place_settings_sheet_page");
inline constexpr QLatin1String scanIpSettings("scan_ip_settings_sheet_page");
inline constexpr QLatin1String loginCredentialsSettings("login_credentials_settings_sheet_page");
inline constexpr QLatin1String poolSettings("pool_settings_sheet_page");
inline constexpr QLatin1String triggerSheet("trigger_sheet");
inline constexpr QLatin1String scheduleSheet("schedule_sheet");
} // namespace SheetId
