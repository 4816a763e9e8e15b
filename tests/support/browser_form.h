#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QXmlStreamReader>

namespace rigwell::test {

// What a browser makes of an auto-login page: the form and its hidden inputs, read by Qt's XML parser (not the
// code that wrote the page), and the body it would post.
struct BrowserForm {
    QString id, method, action;
    QList<QPair<QString, QString>> inputs;
    bool submitsItself = false; // the script submits the form 50 ms after loading
    QString error;

    static BrowserForm read(const QString &html) {
        BrowserForm form;
        QXmlStreamReader xml(html);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("form")) {
                form.id = a.value("id").toString();
                form.method = a.value("method").toString();
                form.action = a.value("action").toString();
            } else if (xml.name() == QLatin1String("input") && a.value("type") == QLatin1String("hidden")) {
                form.inputs.append({a.value("name").toString(), a.value("value").toString()});
            } else if (xml.name() == QLatin1String("script")) {
                form.submitsItself = xml.readElementText().contains(QLatin1String("autoLoginForm\").submit(); }, 50)"));
            }
        }
        if (xml.hasError())
            form.error = xml.errorString();
        return form;
    }

    // application/x-www-form-urlencoded
    QByteArray body() const {
        QByteArray text;
        for (const auto &[name, value] : inputs)
            text += (text.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        return text;
    }
};

} // namespace rigwell::test
