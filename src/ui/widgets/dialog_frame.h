#pragma once

class QDialog;

// The look of a small dialog (a confirmation, an alert, the time picker) wherever it opens: frameless, a rounded
// surface with an outline, its shadow drawn on the window it opens over and that window dimmed while it shows.
// A window manager's frame and a compositor's shadow are not counted on: without them a dialog over a sheet of the
// same colour would read as part of the sheet's form.
namespace DialogFrame {

constexpr int cornerRadius = 12;
// Alpha of the black laid over the window behind, as the sheet frame dims the main window.
constexpr int dimAlpha = 82;

// Call before the dialog is first shown. The dialog's parent decides which window is dimmed.
void decorate(QDialog *dialog);

} // namespace DialogFrame
