/*
 * Reads one HTTP/1.1 request incrementally and writes responses for the simulated miners' web
 * servers. feed() gathers bytes until the blank line that ends the head, parses the request line
 * and headers once, and then waits for a body delimited by chunked encoding or by Content-Length.
 * It returns NeedMore, Complete or Invalid, and once the result is not NeedMore it sticks. The
 * accessors then decode query values, form bodies and multipart parts from the stored target and
 * body. SimHttpResponse turns a status, content type and body into bytes, either with a length or
 * ending at close.
 */
#include "sim_http_request.h"

#include <QUrlQuery>

namespace {

// Reason phrases for the statuses the miners send. Any other code, for example 500, gets "Error".
QString reasonPhrase(int status) {
    switch (status) {
    case 200:
        return QStringLiteral("OK");
    case 301:
        return QStringLiteral("Moved Permanently");
    case 302:
        return QStringLiteral("Found");
    case 303:
        return QStringLiteral("See Other");
    case 307:
        return QStringLiteral("Temporary Redirect");
    case 308:
        return QStringLiteral("Permanent Redirect");
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 405:
        return QStringLiteral("Method Not Allowed");
    case 413:
        return QStringLiteral("Payload Too Large");
    default:
        return QStringLiteral("Error");
    }
}

QString decodeFormValue(const QString &query, const QString &key) {
    QString text = query;
    // Form encoding writes a space as '+'. The replacement runs before percent-decoding, so an
    // encoded plus (%2B) still decodes to '+'.
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrlQuery(text).queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

// Bytes fed after Complete or Invalid are ignored and the same result is returned.
SimHttpRequest::Progress SimHttpRequest::feed(const QByteArray &bytes) {
    if (m_progress != Progress::NeedMore)
        return m_progress;
    m_buffer += bytes;
    if (!m_haveHead) {
        // Until the blank line arrives, the head is not parsed. If more than 64 KiB piles up
        // without one, the request becomes Invalid.
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > 64 * 1024)
                m_progress = Progress::Invalid;
            return m_progress;
        }
        // The head is parsed only once. Later feeds go straight to the body checks below.
        if (!parseHead(end))
            return m_progress = Progress::Invalid;
    }
    // Chunked encoding takes precedence over Content-Length.
    if (header("transfer-encoding").toLower().contains("chunked"))
        return m_progress = parseChunked();
    bool ok = true;
    const QByteArray lengthText = header("content-length");
    // A missing Content-Length means an empty body. Text that does not parse as a number, a
    // negative length or one above maxBody makes the request Invalid.
    const qsizetype length = lengthText.isEmpty() ? 0 : lengthText.trimmed().toLongLong(&ok);
    if (!ok || length < 0 || length > maxBody)
        return m_progress = Progress::Invalid;
    if (m_buffer.size() - m_bodyStart < length)
        return m_progress;
    // Bytes past the declared length are dropped, since a connection carries only one request.
    m_body = m_buffer.mid(m_bodyStart, length);
    m_buffer.clear();
    return m_progress = Progress::Complete;
}

bool SimHttpRequest::parseHead(qsizetype end) {
    // Splitting on '\n' and trimming each line drops the '\r' of every CRLF.
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // The request line must have exactly three space-separated parts, the last an HTTP/1.x
    // version.
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return false;
    m_method = QString::fromLatin1(requestLine[0]);
    const QByteArray target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    // The path is taken as raw text and is not percent-decoded.
    m_path = QString::fromUtf8(question < 0 ? target : target.left(question));
    m_queryText = question < 0 ? QString() : QString::fromUtf8(target.mid(question + 1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or with the colon first, makes the whole head invalid.
        if (colon <= 0)
            return false;
        // Names are stored in lower case so header() can match them case-insensitively. A repeated
        // header keeps its last value.
        m_headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    m_haveHead = true;
    // The body starts past the four bytes of the CRLFCRLF that ends the head.
    m_bodyStart = end + 4;
    return true;
}

// Scans the whole body from m_bodyStart on each call, so a chunk split across reads is simply
// re-read next time. Example: "5\r\nhello\r\n0\r\n\r\n" gives the body "hello".
SimHttpRequest::Progress SimHttpRequest::parseChunked() {
    QByteArray body;
    qsizetype at = m_bodyStart;
    for (;;) {
        const qsizetype lineEnd = m_buffer.indexOf("\r\n", at);
        if (lineEnd < 0)
            return Progress::NeedMore;
        bool ok = false;
        // The size is hex, and any chunk extension after ';' is ignored.
        const qsizetype size = m_buffer.mid(at, lineEnd - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
        // The limit applies to the running total, so many small chunks cannot exceed maxBody
        // together.
        if (!ok || size < 0 || body.size() + size > maxBody)
            return Progress::Invalid;
        at = lineEnd + 2;
        if (size == 0) {
            m_body = body;
            m_buffer.clear();
            return Progress::Complete; // trailers, if any, are not read
        }
        // Waits for the chunk's data and the CRLF after it. That CRLF is skipped, not checked.
        if (m_buffer.size() < at + size + 2)
            return Progress::NeedMore;
        body += m_buffer.mid(at, size);
        at += size + 2;
    }
}

QString SimHttpRequest::query(const QString &key) const {
    return decodeFormValue(m_queryText, key);
}

QByteArray SimHttpRequest::header(const QByteArray &name) const {
    return m_headers.value(name.toLower());
}

QString SimHttpRequest::formValue(const QString &key) const {
    return decodeFormValue(QString::fromUtf8(m_body), key);
}

// Requires a multipart/form-data content type with a boundary. Otherwise it returns empty with
// *found false.
QByteArray SimHttpRequest::multipartPart(const QByteArray &name, bool *found, QString *fileName) const {
    *found = false;
    const QByteArray type = header("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (!type.toLower().startsWith("multipart/form-data") || at < 0)
        return {};
    QByteArray boundary = type.mid(at + 9).split(';').value(0).trimmed();
    // Quotes around the boundary are removed. The size check keeps a lone '"' from being treated
    // as a quoted pair.
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    qsizetype partStart = m_body.indexOf(delimiter);
    while (partStart >= 0) {
        // Assumes a CRLF right after each delimiter line.
        const qsizetype headStart = partStart + delimiter.size() + 2; // past the CRLF
        const qsizetype headEnd = m_body.indexOf("\r\n\r\n", headStart);
        const qsizetype next = m_body.indexOf("\r\n" + delimiter, headStart);
        // A part whose header block does not end before the next delimiter stops the search. So
        // does the closing "--boundary--", which has no header block after it.
        if (headEnd < 0 || next < 0 || headEnd > next)
            return {};
        const QByteArray head = m_body.mid(headStart, headEnd - headStart);
        // " name=" and ";name=" never match inside "filename=".
        const QByteArray wanted = "name=\"" + name + "\"";
        const bool named = head.contains(" " + wanted) || head.contains(";" + wanted);
        if (head.toLower().contains("content-disposition") && named) {
            *found = true;
            if (fileName) {
                // The file name is read as the quoted text after filename=. *fileName is left
                // empty when there is none.
                const qsizetype fileAt = head.indexOf("filename=\"");
                *fileName =
                    fileAt < 0 ? QString()
                               : QString::fromUtf8(head.mid(fileAt + 10, head.indexOf('"', fileAt + 10) - fileAt - 10));
            }
            // The part's data runs from after its blank line up to the CRLF before the next
            // delimiter.
            return m_body.mid(headEnd + 4, next - headEnd - 4);
        }
        // Skips the CRLF, so partStart points at the next delimiter.
        partStart = next + 2;
    }
    return {};
}

// The Content-Length is the body's exact size, and Connection: close is always sent.
// `extraHeaders` goes between the length and the connection line.
QByteArray SimHttpResponse::serialize(const QByteArray &extraHeaders) const {
    return "HTTP/1.1 " + QByteArray::number(status) + " " + reasonPhrase(status).toLatin1() +
           "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" +
           extraHeaders + "Connection: close\r\n\r\n" + body;
}

// Sends no Content-Length, so a client reads the body until the connection closes. This suits
// bodies that keep growing.
QByteArray SimHttpResponse::serializeUnbounded() const {
    return "HTTP/1.1 " + QByteArray::number(status) + " " + reasonPhrase(status).toLatin1() +
           "\r\nContent-Type: " + contentType + "\r\nConnection: close\r\n\r\n" + body;
}
