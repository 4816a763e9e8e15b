#include "ui_resources.h"

#include <QtGlobal>

static void registerUiResources() {
    Q_INIT_RESOURCE(ui_resources);
}

void initUiResources() {
    // A static library's resources are only linked in when something calls their initializer.
    static const bool registered = (registerUiResources(), true);
    Q_UNUSED(registered);
}
