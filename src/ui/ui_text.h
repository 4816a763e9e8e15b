#pragma once

#include "port/ui_port.h"

#include <QObject>
#include <QString>

// The one place where the widgets turn a translation key into the text shown.
QString tr_(const QString &key);
QString tr_(const UiText &text);

// Tells the widgets to set their texts again when the active language changes.
class UiLanguage : public QObject {
    Q_OBJECT

public:
    static UiLanguage &instance();

    // Called by whoever switches the language; every connected widget re-translates.
    void notifyChanged() { emit changed(); }

signals:
    void changed();
};
