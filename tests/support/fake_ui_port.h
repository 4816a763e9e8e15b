/*
 * A UiPort test double that records each request as a short tagged string in `calls` and answers
 * at once with prepared values: confirmations take confirmAnswers first and then confirmAnswer,
 * both pickers get pickedPath, and the open calls return openUrlSucceeds or openLocalFileSucceeds.
 * Callbacks are invoked synchronously, inside the controller's own call. Sheets opened and closed
 * are tracked in `open`, so isSheetOpen follows the call history. Nothing resets itself, so a test
 * clears what it inspects.
 */
#pragma once

#include "port/ui_port.h"

#include <QStringList>

// Records what a controller asked of the person and answers with prepared values.
class FakeUiPort : public UiPort {
public:
    QStringList calls; // "alert:title|message", "confirm:title", "loading", "dismiss", ...
    bool confirmAnswer = true;
    QList<bool> confirmAnswers; // answers for the next confirmations, in order; confirmAnswer once they are used
    bool openUrlSucceeds = true;
    QString pickedPath;
    QList<QPair<QString, QString>> confirmations; // title and message keys, in order
    QList<QUrl> openedUrls;
    bool openLocalFileSucceeds = true;
    QStringList openedFiles;

    void alert(const UiText &title, const UiText &message) override {
        calls << QStringLiteral("alert:") + title.key + QLatin1Char('|') + message.key;
    }
    void confirm(const UiText &title, const UiText &message, bool, std::function<void(bool)> done) override {
        calls << QStringLiteral("confirm:") + title.key;
        confirmations.append({title.key, message.key});
        const bool answer = confirmAnswers.isEmpty() ? confirmAnswer : confirmAnswers.takeFirst();
        // done runs before confirm returns, so the controller's continuation runs inside its own
        // call to confirm.
        if (done)
            done(answer);
    }
    void showMessage(const UiText &message, const UiText &actionLabel, std::function<void()> action,
                     std::function<void()> closed) override {
        // Only keys are recorded, never translated text; with key A and a next line B the entry is
        // "message:A\nB".
        QString text = message.key;
        for (const UiText &line : message.nextLines)
            text += QLatin1Char('\n') + line.key;
        calls << QStringLiteral("message:") + text;
        messages.append(message);
        // An action is kept only when a label was given, and each message replaces the previous
        // one's action.
        lastAction = actionLabel.isEmpty() ? std::function<void()>() : std::move(action);
        lastActionLabel = actionLabel.key;
        // closed runs at once, as if the message were dismissed immediately; lastAction stays
        // callable so a test can press it afterwards.
        if (closed)
            closed();
    }
    void showLoading(const UiText &, int) override { calls << QStringLiteral("loading"); }
    void loadingSuccess(const UiText &text, int) override { calls << QStringLiteral("success:") + text.key; }
    void loadingError(const UiText &text) override { calls << QStringLiteral("error:") + text.key; }
    void dismissLoading(int, std::function<void()> done) override {
        calls << QStringLiteral("dismiss");
        if (done)
            done();
    }
    void openSheet(const QString &id) override {
        calls << QStringLiteral("open:") + id;
        // Opening the same id twice stores it twice; closeSheet removes every copy.
        open << id;
    }
    void closeSheet(const QString &id) override {
        calls << QStringLiteral("close:") + id;
        open.removeAll(id);
    }
    bool isSheetOpen(const QString &id) const override { return open.contains(id); }
    void pickFile(const UiText &, const QStringList &, std::function<void(const QString &)> done) override {
        // Both pickers ignore the title and filters and answer synchronously with the same
        // pickedPath.
        if (done)
            done(pickedPath);
    }
    void pickFolder(const UiText &, std::function<void(const QString &)> done) override {
        if (done)
            done(pickedPath);
    }
    bool openUrl(const QUrl &url) override {
        calls << QStringLiteral("url:") + url.toString();
        openedUrls.append(url);
        // The URL is recorded even when openUrlSucceeds is false, so a test can check what was
        // attempted.
        return openUrlSucceeds;
    }
    bool openLocalFile(const QString &path) override {
        calls << QStringLiteral("file:") + path;
        openedFiles.append(path);
        return openLocalFileSucceeds;
    }

    QStringList open;
    QList<UiText> messages;  // every message shown, with its parameters
    QString lastActionLabel; // the action of the latest message, if it had one
    std::function<void()> lastAction;
};
