/*
 * registerAll builds one table of sheet ids and factories and registers each pair with the Qt UI
 * port, which calls a factory each time that sheet opens. Every factory returns a SheetPage
 * holding a title key, a newly built page, two sizes and a close callback, which is empty where
 * the sheet closes without the controller. The sheets that edit a batch get closeDialog, so their
 * close goes through the home controller. The factories capture raw pointers to the controller and
 * the port, so both must outlive every opening of a sheet.
 */
#include "home/sheets/home_sheets.h"

#include "controller/home_operations.h"
#include "controller/pc_home_controller.h"
#include "home/sheets/batch_failures_sheet.h"
#include "home/sheets/change_ip_sheet.h"
#include "home/sheets/change_pool_sheet.h"
#include "home/sheets/custom_columns_sheet.h"
#include "home/sheets/in_progress_sheet.h"
#include "home/sheets/machine_detail_sheet.h"
#include "home/sheets/missing_machines_sheet.h"
#include "home/sheets/monitor_log_sheet.h"
#include "home/sheets/send_command_sheet.h"
#include "home/sheets/switch_mode_sheet.h"
#include "home/sheets/upgrade_sheet.h"
#include "port/view_regions.h"
#include "shell/qt_ui_port.h"

namespace HomeSheets {

void registerAll(QtUiPort &ui, PcHomeController &controller) {
    // Pointers, not references, so each lambda stores a plain copy of the address.
    PcHomeController *home = &controller;
    QtUiPort *port = &ui;
    // One shared callback for every sheet whose close must reach the controller.
    const auto closeDialog = [home] { home->closeDialog(); };
    // The in-progress entry alone passes a fifth value, false, and no title; its close callback is
    // empty as well.
    const QList<QPair<QString, QtUiPort::SheetFactory>> sheets{
        {SheetId::customColumns,
         [home] {
             // The column sheet gets only the column layout, through a pointer it guards with
             // QPointer.
             return SheetPage{
                 QString::fromUtf8(CustomColumnsSheet::titleKey), new CustomColumnsSheet(&home->columns()), {}, {}};
         }},
        {SheetId::machineDetail,
         [home, port] {
             // Most of the window height, as the field list is long.
             return SheetPage{QStringLiteral("详情"),
                              new MachineDetailSheet(*home, *port, home->detailId()),
                              {QSize(640, 680), QSize(760, 900)},
                              {}};
         }},
        {SheetId::missingMachinesSheet,
         [home] {
             // The missing-machines sheet is the widest besides change-IP, with 1040 and 1200 as
             // its widths.
             return SheetPage{QString::fromUtf8(MissingMachinesSheet::titleKey),
                              new MissingMachinesSheet(*home),
                              {QSize(1040, 480), QSize(1200, 760)},
                              {}};
         }},
        {SheetId::inProgress,
         [] {
             // No way out but the batch's end: the summary closes it.
             return SheetPage{QString(), new InProgressSheet, {QSize(360, 300), QSize(420, 360)}, {}, false};
         }},
        {SheetId::batchFailures,
         [home] {
             // The failures sheet is handed the batch controller alone, not the home controller.
             return SheetPage{QString::fromUtf8(BatchFailuresSheet::titleKey),
                              new BatchFailuresSheet(home->operations().batches()),
                              {QSize(560, 420), QSize(820, 720)},
                              {}};
         }},
        // The batch sheets close through the controller, which empties their inputs.
        {SheetId::sendCommand,
         [home, closeDialog] {
             // The send-command sheet gets the whole home controller and closes through
             // closeDialog.
             return SheetPage{QString::fromUtf8(SendCommandSheet::titleKey),
                              new SendCommandSheet(*home),
                              {QSize(480, 560), QSize(680, 800)},
                              closeDialog};
         }},
        {SheetId::changePool,
         [home, closeDialog] {
             // The change-pool sheet reaches its own controller through the home controller's
             // operations.
             return SheetPage{QString::fromUtf8(ChangePoolSheet::titleKey),
                              new ChangePoolSheet(*home),
                              {QSize(480, 420), QSize(640, 760)},
                              closeDialog};
         }},
        {SheetId::changeIp,
         [home, closeDialog] {
             // 900 wide: the form on the left, the grid of machines beside it.
             return SheetPage{QString::fromUtf8(ChangeIpSheet::titleKey),
                              new ChangeIpSheet(*home),
                              {QSize(900, 520), QSize(900, 760)},
                              closeDialog};
         }},
        {SheetId::switchMode,
         [home, closeDialog] {
             // The switch-mode sheet has one of the smaller pairs, 420 by 300 and 560 by 460.
             return SheetPage{QString::fromUtf8(SwitchModeSheet::titleKey),
                              new SwitchModeSheet(*home),
                              {QSize(420, 300), QSize(560, 460)},
                              closeDialog};
         }},
        {SheetId::upgrade,
         [home, closeDialog] {
             // Both upgrade sizes share the height 600; only the width differs.
             return SheetPage{QString::fromUtf8(UpgradeSheet::titleKey),
                              new UpgradeSheet(*home),
                              {QSize(480, 600), QSize(680, 600)},
                              closeDialog};
         }},
        {SheetId::monitorLog,
         [home, closeDialog] {
             // The monitor-log sheet closes through closeDialog like the other batch sheets.
             return SheetPage{QString::fromUtf8(MonitorLogSheet::titleKey),
                              new MonitorLogSheet(*home),
                              {QSize(420, 320), QSize(560, 420)},
                              closeDialog};
         }},
    };
    // Registration follows the table's order, one call per id.
    for (const auto &[id, factory] : sheets)
        ui.registerSheet(id, factory);
}

} // namespace HomeSheets
