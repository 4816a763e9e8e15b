#pragma once

class PcSettingController;
class QtUiPort;

// The sheets of the settings screen, registered by id in one table: the controller opens and closes them through
// the UI port, and each open builds a fresh page.
namespace SettingSheets {

void registerAll(QtUiPort &ui, PcSettingController &controller);

} // namespace SettingSheets
