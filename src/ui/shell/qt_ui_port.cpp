/*
 * Implements the UI port with Qt widgets: message boxes, confirmations, a message bar, the loading
 * indicator, file and folder pickers, sheets opened by id, and browser launching. Dialogs are
 * opened with open() and parented to the active modal widget if there is one, otherwise to the
 * window. Message boxes and pickers delete themselves on close. Results come back through
 * callbacks when a dialog finishes, not as return values. Sheets are built from factories
 * registered by id and tracked by id, so an id has at most one open frame.
 */
#include "shell/qt_ui_port.h"

#include "app/logger.h"
#include "shell/browser_launcher.h"
#include "ui_text.h"
#include "widgets/dialog_frame.h"
#include "widgets/loading.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

QtUiPort::QtUiPort(QWidget *window, Loading &loading) : m_window(window), m_loading(loading) {}

// Sheets still open are deleted with the port. A QPointer whose frame is already gone yields null,
// and deleting null does nothing.
QtUiPort::~QtUiPort() {
    for (const QPointer<SheetFrame> &sheet : std::as_const(m_openSheets))
        delete sheet.data();
}

// When another modal dialog is up, new dialogs are parented to it so they open above it rather
// than behind it.
QWidget *QtUiPort::dialogParent() const {
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return m_window;
}

namespace {

// The title is repeated inside the box: a dialog's title bar is easy to overlook, or absent.
QMessageBox *messageBox(QWidget *parent, const UiText &title, const UiText &message) {
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Over a sheet as over the window: a frame, a shadow and the window behind dimmed.
    DialogFrame::decorate(box);
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(tr_(title));
    box->setTextFormat(Qt::PlainText);
    box->setText(tr_(title));
    box->setInformativeText(tr_(message));
    // These are the Qt message box's own label names. If a label is not found, it keeps its
    // default font and width.
    if (auto *heading = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        QFont font = heading->font();
        font.setBold(true);
        font.setPixelSize(18);
        heading->setFont(font);
    }
    if (auto *body = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        body->setMinimumWidth(320);
    return box;
}

} // namespace

void QtUiPort::alert(const UiText &title, const UiText &message) {
    QMessageBox *box = messageBox(dialogParent(), title, message);
    // A single button serves as both default and escape, so Enter and Escape each just close the
    // alert.
    QPushButton *ok = box->addButton(tr_(QStringLiteral("确定")), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    box->open();
}

void QtUiPort::confirm(const UiText &title, const UiText &message, bool destructive, std::function<void(bool)> done) {
    QMessageBox *box = messageBox(dialogParent(), title, message);
    QPushButton *cancel = box->addButton(tr_(QStringLiteral("取消")), QMessageBox::RejectRole);
    QPushButton *ok = box->addButton(tr_(QStringLiteral("确定")), QMessageBox::AcceptRole);
    ok->setProperty("destructive", destructive);
    // The style sheet reads the property when the button is polished; polish it again now that it is set.
    ok->style()->unpolish(ok);
    ok->style()->polish(ok);
    // For a destructive action Enter lands on Cancel, so a stray keypress does not confirm it;
    // Escape cancels in both cases.
    box->setDefaultButton(destructive ? cancel : ok);
    box->setEscapeButton(cancel);
    // finished fires for any way of closing, including the title-bar close. done therefore runs
    // once, with true only when OK was the button clicked.
    QObject::connect(box, &QMessageBox::finished, box, [box, ok, done = std::move(done)](int) {
        if (done)
            done(box->clickedButton() == ok);
    });
    box->open();
}

void QtUiPort::showMessage(const UiText &message, const UiText &actionLabel, std::function<void()> action,
                           std::function<void()> closed) {
    // With no window there is nothing to show the bar in, but closed still runs so a caller
    // waiting for it is not left waiting.
    if (!m_window) {
        if (closed)
            closed();
        return;
    }
    // One message bar per port, created on the first message and reused after that.
    if (!m_messageBar)
        m_messageBar = new MessageBar(m_window);
    m_messageBar->showMessage(tr_(message), actionLabel.isEmpty() ? QString() : tr_(actionLabel), std::move(action),
                              std::move(closed));
}

void QtUiPort::showLoading(const UiText &text, int delayMs) {
    // Empty text stays an empty string instead of going through tr_.
    m_loading.show(text.isEmpty() ? QString() : tr_(text), delayMs);
}

void QtUiPort::loadingSuccess(const UiText &text, int delayMs) {
    m_loading.success(text.isEmpty() ? QString() : tr_(text), delayMs);
}

void QtUiPort::loadingError(const UiText &text) {
    m_loading.error(tr_(text));
}

void QtUiPort::dismissLoading(int delayMs, std::function<void()> done) {
    m_loading.dismiss(delayMs, std::move(done));
}

void QtUiPort::registerSheet(const QString &sheetId, SheetFactory factory) {
    m_sheetFactories.insert(sheetId, std::move(factory));
}

SheetFrame *QtUiPort::openedSheet(const QString &sheetId) const {
    return m_openSheets.value(sheetId).data();
}

// Opening an id that is already open raises and activates the existing frame instead of building a
// second one.
void QtUiPort::openSheet(const QString &sheetId) {
    if (SheetFrame *open = openedSheet(sheetId)) {
        open->raise();
        open->activateWindow();
        return;
    }
    const SheetFactory factory = m_sheetFactories.value(sheetId);
    if (!factory) {
        Logger::log(QStringLiteral("没有这个弹窗: ") + sheetId);
        return;
    }
    // The factory builds a fresh page on each open. A page that is not closable gets a close
    // action that does nothing, replacing any closeAction it had, and its close button is hidden.
    SheetPage page = factory();
    auto *frame = new SheetFrame(m_window, page.titleKey, page.content, page.bounds);
    if (page.closeAction)
        frame->setCloseAction(std::move(page.closeAction));
    if (!page.closable) {
        frame->setCloseAction([] {});
        frame->setCloseButtonVisible(false);
    }
    // The finished handler removes the map entry only if it still holds this same frame, so a
    // stale frame cannot remove another entry under the same id; the frame itself is always
    // deleted later.
    m_openSheets.insert(sheetId, frame);
    QObject::connect(frame, &QDialog::finished, frame, [this, sheetId, frame] {
        if (m_openSheets.value(sheetId) == frame)
            m_openSheets.remove(sheetId);
        frame->deleteLater();
    });
    frame->present();
    // Focus is given only when the content has a focus proxy, so setFocus passes it on to that
    // proxy.
    if (page.content && page.content->focusProxy())
        page.content->setFocus();
}

void QtUiPort::closeSheet(const QString &sheetId) {
    if (SheetFrame *open = openedSheet(sheetId))
        open->closeSheet();
}

bool QtUiPort::isSheetOpen(const QString &sheetId) const {
    return openedSheet(sheetId) != nullptr;
}

void QtUiPort::pickFile(const UiText &title, const QStringList &nameFilters,
                        std::function<void(const QString &)> done) {
    auto *dialog = new QFileDialog(dialogParent(), tr_(title));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    // A cancelled dialog reports an empty path; an accepted one reports the first selected file.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        if (done)
            done(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
    });
    dialog->open();
}

void QtUiPort::pickFolder(const UiText &title, std::function<void(const QString &)> done) {
    auto *dialog = new QFileDialog(dialogParent(), tr_(title));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        if (done)
            done(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
    });
    dialog->open();
}

bool QtUiPort::openUrl(const QUrl &url) {
    return openInBrowser(url);
}

bool QtUiPort::openLocalFile(const QString &path) {
    return openInBrowser(QUrl::fromLocalFile(path));
}

bool QtUiPort::openInBrowser(const QUrl &url) {
    // The desktop's own handler where no launcher of ours is found (it may know another way).
    if (BrowserLauncher::program().isEmpty())
        return QDesktopServices::openUrl(url);
    // What the operator and the log read: never a query (a console token carries a password's digest) or a login.
    const QString shown =
        url.isLocalFile() ? url.toLocalFile()
                          : url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
    // The failure callback can run up to watchMs later. The weak pointer tells it whether the port
    // still exists: the log line is always written, but the alert, which uses this port, is shown
    // only while the port is alive.
    const std::weak_ptr<bool> alive = m_alive;
    // The return value only tells whether a launcher could be found and started. A launcher that
    // fails later reaches the user only through the alert.
    return BrowserLauncher::open(url, [this, alive, shown](int exitStatus) {
        Logger::log(QStringLiteral("浏览器未能打开 ") + shown + QStringLiteral(", 退出码: ") +
                    QString::number(exitStatus));
        if (alive.lock())
            alert(QStringLiteral("提示"),
                  UiText(QStringLiteral("浏览器未能打开 @target (退出码 @code)"),
                         {{QStringLiteral("target"), shown}, {QStringLiteral("code"), QString::number(exitStatus)}}));
    });
}
