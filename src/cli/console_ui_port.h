#pragma once

#include "port/ui_port.h"

#include <QStringList>
#include <cstdio>

// The person behind the command line: alerts and messages go to the terminal, translated. A command typed on
// the command line is its own confirmation, unless it asks for confirmations on the terminal (batch commands
// without --yes).
class ConsoleUiPort : public UiPort {
public:
    enum class Confirmations {
        AnswerYes, // the command line said so
        Ask,       // a question on the terminal; "no" when standard input is not a terminal
    };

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
    // Confirmations answered "no" so far: a command that got one sent nothing and ends with a non-zero status.
    int declinedCount() const { return m_declined; }
    void setConfirmations(Confirmations mode) { m_confirmations = mode; }
    // Messages are kept until release, which prints them on `stream`: a batch's summary comes after its report,
    // and a JSON report keeps standard output to itself.
    void holdMessages() { m_holding = true; }
    void releaseMessages(std::FILE *stream);
    static QString render(const UiText &text);
    // The text as the terminal gets it: control characters escaped, line by line.
    static QString printable(const QString &text);

private:
    bool askOnTerminal(const QString &question);

    int m_alerts = 0;
    int m_declined = 0;
    Confirmations m_confirmations = Confirmations::AnswerYes;
    bool m_holding = false;
    QStringList m_heldMessages;
};
