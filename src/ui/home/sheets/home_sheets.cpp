#include "home/sheets/home_sheets.h"

#include "controller/pc_home_controller.h"
#include "home/sheets/custom_columns_sheet.h"
#include "home/sheets/in_progress_sheet.h"
#include "home/sheets/machine_detail_sheet.h"
#include "port/view_regions.h"
#include "shell/qt_ui_port.h"

namespace HomeSheets {

void registerAll(QtUiPort &ui, PcHomeController &controller) {
    PcHomeController *home = &controller;
    QtUiPort *port = &ui;
    const auto closeDialog = [home] { home->closeDialog(); };
    const QList<QPair<QString, QtUiPort::SheetFactory>> sheets{
        {SheetId::customColumns,
         [home] {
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
        {SheetId::inProgress,
         [] {
             // No way out but the batch's end: the close button does nothing.
             return SheetPage{QString(), new InProgressSheet, {QSize(360, 300), QSize(420, 360)}, [] {}};
         }},
    };
    Q_UNUSED(closeDialog);
    for (const auto &[id, factory] : sheets)
        ui.registerSheet(id, factory);
}

} // namespace HomeSheets
