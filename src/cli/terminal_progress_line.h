#pragma once

#include "port/ui_port.h"

#include <QString>

// A line on standard error that a long command rewrites in place ("\r") to say how far it is. Only for a person
// at a terminal: when standard output or standard error goes to a file or a pipe, nothing of it is written, so
// logs and scripts never see carriage returns.
class TerminalProgressLine {
public:
    TerminalProgressLine();
    ~TerminalProgressLine() { clear(); }
    TerminalProgressLine(const TerminalProgressLine &) = delete;
    TerminalProgressLine &operator=(const TerminalProgressLine &) = delete;

    bool enabled() const { return m_enabled; }
    // Replaces the line with `text`, cut to the terminal's width.
    void show(const QString &text);
    // Blanks the line and puts the cursor back at its start, so that what is printed next starts clean.
    void clear();

private:
    bool m_enabled = false;
    int m_shownColumns = 0;
};

// Hands every call to `target`, and blanks the progress line before anything is said to the person, so that an
// alert or a message never runs into the line.
class ProgressLineUiPort : public UiPort {
public:
    ProgressLineUiPort(UiPort &target, TerminalProgressLine &line) : m_target(target), m_line(line) {}

    void alert(const UiText &title, const UiText &message) override {
        m_line.clear();
        m_target.alert(title, message);
    }
    void confirm(const UiText &title, const UiText &message, bool destructive,
                 std::function<void(bool)> done) override {
        m_line.clear();
        m_target.confirm(title, message, destructive, std::move(done));
    }
    void showMessage(const UiText &message, const UiText &actionLabel, std::function<void()> action,
                     std::function<void()> closed) override {
        m_line.clear();
        m_target.showMessage(message, actionLabel, std::move(action), std::move(closed));
    }
    void showLoading(const UiText &text, int delayMs) override { m_target.showLoading(text, delayMs); }
    void loadingSuccess(const UiText &text, int delayMs) override { m_target.loadingSuccess(text, delayMs); }
    void loadingError(const UiText &text) override {
        m_line.clear();
        m_target.loadingError(text);
    }
    void dismissLoading(int delayMs, std::function<void()> done) override {
        m_target.dismissLoading(delayMs, std::move(done));
    }
    void openSheet(const QString &sheetId) override { m_target.openSheet(sheetId); }
    void closeSheet(const QString &sheetId) override { m_target.closeSheet(sheetId); }
    bool isSheetOpen(const QString &sheetId) const override { return m_target.isSheetOpen(sheetId); }
    void pickFile(const UiText &title, const QStringList &nameFilters,
                  std::function<void(const QString &)> done) override {
        m_target.pickFile(title, nameFilters, std::move(done));
    }
    void pickFolder(const UiText &title, std::function<void(const QString &)> done) override {
        m_target.pickFolder(title, std::move(done));
    }
    bool openUrl(const QUrl &url) override { return m_target.openUrl(url); }
    bool openLocalFile(const QString &path) override { return m_target.openLocalFile(path); }

private:
    UiPort &m_target;
    TerminalProgressLine &m_line;
};
