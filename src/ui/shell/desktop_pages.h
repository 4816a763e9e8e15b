#pragma once

class MainWindow;

// Plugs the real pages (machine table, settings) and their controllers into the window's layouts.
// Call once the services are registered.
void installDesktopPages(MainWindow &window);
