#pragma once

#include "port/ui_port.h"

#include <QStringList>

// The person behind the command line: alerts and messages go to the terminal, translated; a
// command typed on the command line is its own confirmation.
class ConsoleUiPort : public UiPort {
public:
    void alert(const UiText &title, const UiText &message) override;
    void confirm(const UiText &title, const UiText &message, bool destructive, std::function<void(bool)> done) override;
    void showMessage(const UiText &message, const UiText &actionLabel, std::function<void()> action,
                     std::function<void()> closed) override;
    void showLoading(const UiText &, int) override {}
    void loadingSuccess(const UiText &, int) override {}
    void loadingError(const UiText &text) override;
    void dismissLoading(int, std::function<void()> done) override;
    void openSheet(const QString &) override {}
    void closeSheet(const QString &) override {}
    bool isSheetOpen(const QString &) const override { return false; }
    void pickFile(const UiText &, const QStringList &, std::function<void(const QString &)> done) override;
    void pickFolder(const UiText &, std::function<void(const QString &)> done) override;
    bool openUrl(const QUrl &url) override;
    bool openLocalFile(const QString &path) override;

    // Alerts shown so far: a command that raised one ends with a non-zero status.
    int alertCount() const { return m_alerts; }
    static QString render(const UiText &text);

private:
    int m_alerts = 0;
};
