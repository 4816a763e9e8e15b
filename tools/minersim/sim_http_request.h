#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// A minimal HTTP/1.1 request reader for the miners' web servers: request line, headers,
// and a body by Content-Length or chunked encoding. One request per connection.
class SimHttpRequest {
public:
    enum class Progress { NeedMore, Complete, Invalid };

    static constexpr qsizetype maxBody = 64 * 1024 * 1024;

    Progress feed(const QByteArray &bytes);
    Progress progress() const { return m_progress; }

    QString method() const { return m_method; }
    QString path() const { return m_path; }
    QString query(const QString &key) const;         // percent-decoded query value
    QByteArray header(const QByteArray &name) const; // case-insensitive
    const QByteArray &body() const { return m_body; }
    QString formValue(const QString &key) const; // application/x-www-form-urlencoded body

    // The part named `name` of a multipart/form-data body, or nullopt-like empty with found = false.
    QByteArray multipartPart(const QByteArray &name, bool *found, QString *fileName = nullptr) const;

private:
    bool parseHead(qsizetype end);
    Progress parseChunked();

    Progress m_progress = Progress::NeedMore;
    QByteArray m_buffer;
    bool m_haveHead = false;
    qsizetype m_bodyStart = 0;
    QString m_method;
    QString m_path;
    QString m_queryText;
    QHash<QByteArray, QByteArray> m_headers;
    QByteArray m_body;
};

struct SimHttpResponse {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;

    // `extraHeaders`: whole header lines, each ending in CRLF ("Location: ...\r\n").
    QByteArray serialize(const QByteArray &extraHeaders = {}) const;
    // The status line, the headers and the body without a length: the body ends when the server closes.
    QByteArray serializeUnbounded() const;
};
