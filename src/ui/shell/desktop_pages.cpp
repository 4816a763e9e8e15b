#include "desktop_pages.h"

#include "main_window.h"

void installDesktopPages(MainWindow &window) {
    (void)window; // the machine table page is plugged in here
}
