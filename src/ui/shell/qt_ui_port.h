#pragma once

#include "port/ui_port.h"
#include "widgets/message_bar.h"
#include "widgets/sheet_frame.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class Loading;

// What a sheet id opens: the page to frame, its title key, its size limits, and optionally what the
// close button runs instead of simply closing (for a sheet that must stop work first).
struct SheetPage {
    QString titleKey;
    QWidget *content = nullptr;
    SheetBounds bounds;
    std::function<void()> closeAction;
    // False for a sheet only its work closes (no close button, Escape does nothing).
    bool closable = true;
};

// UiPort for the desktop window: message boxes, the busy overlay, the message bar, sheet frames, file
// dialogs and the desktop's URL handler. Keys given to it are translated here.
class QtUiPort : public UiPort {
public:
    using SheetFactory = std::function<SheetPage()>;

    QtUiPort(QWidget *window, Loading &loading);
    ~QtUiPort() override;

    // Screens register the pages of their sheets; openSheet(id) builds a fresh page each time.
    void registerSheet(const QString &sheetId, SheetFactory factory);
    SheetFrame *openedSheet(const QString &sheetId) const;

    void alert(const UiText &title, const UiText &message) override;
    void confirm(const UiText &title, const UiText &message, bool destructive, std::function<void(bool)> done) override;
    // The defaults repeat UiPort's, so calls through a QtUiPort read the same as through the port.
    void showMessage(const UiText &message, const UiText &actionLabel = {}, std::function<void()> action = {},
                     std::function<void()> closed = {}) override;

    void showLoading(const UiText &text = {}, int delayMs = 0) override;
    void loadingSuccess(const UiText &text = {}, int delayMs = 0) override;
    void loadingError(const UiText &text) override;
    void dismissLoading(int delayMs = 2000, std::function<void()> done = {}) override;

    void openSheet(const QString &sheetId) override;
    void closeSheet(const QString &sheetId) override;
    bool isSheetOpen(const QString &sheetId) const override;

    void pickFile(const UiText &title, const QStringList &nameFilters,
                  std::function<void(const QString &)> done) override;
    void pickFolder(const UiText &title, std::function<void(const QString &)> done) override;

    bool openUrl(const QUrl &url) override;
    bool openLocalFile(const QString &path) override;

    MessageBar *messageBar() const { return m_messageBar; }

private:
    // Dialogs open over the sheet in front, if any, so they are never hidden behind it.
    QWidget *dialogParent() const;
    // A browser that could not open the address is told to the operator, also when that is known only later.
    bool openInBrowser(const QUrl &url);

    QPointer<QWidget> m_window;
    Loading &m_loading;
    QPointer<MessageBar> m_messageBar;
    QHash<QString, SheetFactory> m_sheetFactories;
    QHash<QString, QPointer<SheetFrame>> m_openSheets;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // what a late browser report checks first
};
