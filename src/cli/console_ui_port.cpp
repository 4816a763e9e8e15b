#include "console_ui_port.h"

#include "app/translation_library.h"

#include <cstdio>

QString ConsoleUiPort::render(const UiText &text) {
    QVariantMap parameters;
    for (const auto &[name, value] : text.params)
        parameters.insert(name, value);
    QString shown = Translate::text(text.key, parameters);
    for (const UiText &line : text.nextLines)
        shown += QLatin1Char('\n') + render(line);
    return shown;
}

void ConsoleUiPort::alert(const UiText &title, const UiText &message) {
    ++m_alerts;
    QString line = render(title);
    if (!message.isEmpty())
        line += QStringLiteral(": ") + render(message);
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

void ConsoleUiPort::confirm(const UiText &, const UiText &, bool, std::function<void(bool)> done) {
    if (done)
        done(true);
}

void ConsoleUiPort::showMessage(const UiText &message, const UiText &, std::function<void()>,
                                std::function<void()> closed) {
    std::printf("%s\n", qPrintable(render(message)));
    if (closed)
        closed();
}

void ConsoleUiPort::loadingError(const UiText &text) {
    ++m_alerts;
    std::fprintf(stderr, "%s\n", qPrintable(render(text)));
}

void ConsoleUiPort::dismissLoading(int, std::function<void()> done) {
    if (done)
        done();
}

void ConsoleUiPort::pickFile(const UiText &, const QStringList &, std::function<void(const QString &)> done) {
    if (done)
        done(QString());
}

void ConsoleUiPort::pickFolder(const UiText &, std::function<void(const QString &)> done) {
    if (done)
        done(QString());
}

bool ConsoleUiPort::openUrl(const QUrl &url) {
    std::printf("%s\n", qPrintable(url.toString()));
    return true;
}

bool ConsoleUiPort::openLocalFile(const QString &path) {
    std::printf("%s\n", qPrintable(path));
    return true;
}
