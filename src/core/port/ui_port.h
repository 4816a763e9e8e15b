#pragma once

#include "port/ui_text.h"

#include <QStringList>
#include <QUrl>

#include <functional>

// Everything a controller needs from the person goes through this port. The desktop widgets
// implement it (QtUiPort); tests implement a scripted fake that records the calls and answers.
// Every call returns at once: answers arrive later through the callbacks, on the main thread.
class UiPort {
public:
    virtual ~UiPort() = default;

    // A message with one "确定" button.
    virtual void alert(const UiText &title, const UiText &message) = 0;

    // Buttons "取消" and "确定"; `destructive` draws "确定" as a dangerous action. `done` gets true only
    // for "确定": cancelling or closing the dialog in any other way gives false.
    virtual void confirm(const UiText &title, const UiText &message, bool destructive,
                         std::function<void(bool)> done) = 0;

    // A short message at the bottom of the window that goes away by itself or by its close button; with an
    // action label it carries a button that runs `action`. `closed` runs once when it goes, however it goes.
    virtual void showMessage(const UiText &message, const UiText &actionLabel = {}, std::function<void()> action = {},
                             std::function<void()> closed = {}) = 0;

    // The busy overlay. showLoading blocks user input from the call on; only dismissLoading allows it
    // again, so a caller that shows the overlay dismisses it on every path. The steps run in call
    // order, each after its own delay. An empty text shows the overlay's default text.
    virtual void showLoading(const UiText &text = {}, int delayMs = 0) = 0;
    virtual void loadingSuccess(const UiText &text = {}, int delayMs = 0) = 0;
    virtual void loadingError(const UiText &text) = 0;
    virtual void dismissLoading(int delayMs = 2000, std::function<void()> done = {}) = 0;

    // Sheets are named by the controller; the UI decides which page to show for an id and frames it.
    // Opening an id that is already open brings it to the front; closing one that is not open does nothing.
    virtual void openSheet(const QString &sheetId) = 0;
    virtual void closeSheet(const QString &sheetId) = 0;
    virtual bool isSheetOpen(const QString &sheetId) const = 0;

    // `done` gets the chosen absolute path, or an empty text when the person cancels.
    // `nameFilters` are Qt file-dialog filters such as "Firmware (*.bin *.tar.gz)".
    virtual void pickFile(const UiText &title, const QStringList &nameFilters,
                          std::function<void(const QString &)> done) = 0;
    virtual void pickFolder(const UiText &title, std::function<void(const QString &)> done) = 0;

    // External browser and the desktop's file handler (a folder opens in the file manager).
    // False when the platform reports that it could not open it.
    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool openLocalFile(const QString &path) = 0;
};
