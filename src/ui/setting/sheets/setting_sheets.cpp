/*
 * Registers the settings sheets with the UI port as a table of sheet ids and factories. Each
 * factory builds a new parentless page on every call, bound to the controller. It returns a
 * SheetPage with that page's title key, two sizes and an optional close action. The credential and
 * trigger sheets supply a close action that first closes the sheet through the port and then
 * resets the matching draft in the controller.
 */
#include "setting/sheets/setting_sheets.h"

#include "controller/pc_setting_controller.h"
#include "port/view_regions.h"
#include "setting/sheets/credential_sheet.h"
#include "setting/sheets/place_sheet.h"
#include "setting/sheets/pool_sheet.h"
#include "setting/sheets/schedule_sheet.h"
#include "setting/sheets/segment_sheet.h"
#include "setting/sheets/trigger_sheet.h"
#include "shell/qt_ui_port.h"

namespace SettingSheets {

void registerAll(QtUiPort &ui, PcSettingController &controller) {
    // Plain pointers are captured by value so the lambdas can be copied into the port. The
    // controller and the port must therefore outlive every registered factory.
    PcSettingController *settings = &controller;
    QtUiPort *port = &ui;
    // Registration follows this list's order, one registerSheet call per entry.
    const QList<QPair<QString, QtUiPort::SheetFactory>> sheets{
        {SheetId::placeSettings,
         [settings] {
             // The title travels as its untranslated key text, converted from the UTF-8 constant.
             return SheetPage{QString::fromUtf8(PlaceSheet::titleKey),
                              new PlaceSheet(*settings),
                              {QSize(460, 360), QSize(560, 480)},
                              {}};
         }},
        {SheetId::scanIpSettings,
         [settings] {
             return SheetPage{QString::fromUtf8(SegmentSheet::titleKey),
                              new SegmentSheet(*settings),
                              {QSize(460, 340), QSize(560, 460)},
                              {}};
         }},
        {SheetId::loginCredentialsSettings,
         [settings, port] {
             // Closing resets the sheet: the next one starts on the first machine type again.
             return SheetPage{QString::fromUtf8(CredentialSheet::titleKey),
                              new CredentialSheet(*settings),
                              {QSize(460, 400), QSize(560, 520)},
                              [settings, port] {
                                  // Closing comes first, then the machine type is set back to "1",
                                  // so the next credential sheet built starts from that type.
                                  port->closeSheet(SheetId::loginCredentialsSettings);
                                  settings->credentials().setCredentialMachineType(QStringLiteral("1"));
                              }};
         }},
        {SheetId::poolSettings,
         [settings] {
             // Six fields one under the other.
             return SheetPage{QString::fromUtf8(PoolSheet::titleKey),
                              new PoolSheet(*settings),
                              {QSize(480, 620), QSize(600, 800)},
                              {}};
         }},
        {SheetId::triggerSheet,
         [settings, port] {
             // Closing resets the sheet as a save does: the next one opens as a fresh one.
             return SheetPage{QString::fromUtf8(TriggerSheet::titleKey),
                              new TriggerSheet(*settings),
                              {QSize(480, 360), QSize(600, 480)},
                              [settings, port] {
                                  // The trigger choices are reset after the close, so the next
                                  // trigger sheet reads a fresh draft.
                                  port->closeSheet(SheetId::triggerSheet);
                                  settings->triggers().resetTriggerChoices();
                              }};
         }},
        {SheetId::scheduleSheet,
         [settings] {
             // Wide enough for the seven weekday chips on one line.
             return SheetPage{QString::fromUtf8(ScheduleSheet::titleKey),
                              new ScheduleSheet(*settings),
                              {QSize(620, 480), QSize(720, 600)},
                              {}};
         }},
    };
    // Each pair is unpacked into its id and factory and passed on unchanged.
    for (const auto &[id, factory] : sheets)
        ui.registerSheet(id, factory);
}

} // namespace SettingSheets
