#pragma once

// Registers the icons and images compiled into this static library. Safe to call more than once;
// the widgets that use resources call it themselves.
void initUiResources();
