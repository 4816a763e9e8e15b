#pragma once

class PcHomeController;
class QtUiPort;

// The sheets of the machine table page, registered by id in one table: the controller opens them through the
// UI port, and each open builds a fresh page.
namespace HomeSheets {

void registerAll(QtUiPort &ui, PcHomeController &controller);

} // namespace HomeSheets
