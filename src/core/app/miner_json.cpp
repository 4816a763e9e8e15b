#include "miner_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <stdexcept>

// Reads RFC 8259 JSON by recursive descent; nesting is bounded so a hostile reply cannot exhaust the stack.
class MinerJsonReader {
public:
    explicit MinerJsonReader(QStringView text) : m_text(text) {}

    // After the one value only blanks may remain: "1 2" reads 1, then stops at offset 2 and fails
    // there.
    MinerJson readDocument() {
        MinerJson value = readValue(0);
        skipBlanks();
        if (m_pos != m_text.size())
            fail("unexpected text after the value");
        return value;
    }

private:
    static constexpr int maxDepth = 128;

    [[noreturn]] void fail(const char *what) const {
        throw std::invalid_argument(std::string("FormatException: ") + what + " at offset " + std::to_string(m_pos));
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Past the end, peek gives u'\0', which matches no case, so every reader fails on truncated
    // text instead of reading out of range.
    char16_t peek() const { return atEnd() ? u'\0' : m_text[m_pos].unicode(); }

    // Only the four JSON blanks are skipped; any other whitespace, such as a form feed, stays in
    // place and makes the next read fail.
    void skipBlanks() {
        while (!atEnd()) {
            const char16_t c = peek();
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                break;
            ++m_pos;
        }
    }

    // The word is matched only as a prefix, so "trueX" consumes "true" and the X fails later, in
    // the caller or in readDocument.
    void expectWord(QLatin1StringView word) {
        if (!m_text.sliced(m_pos).startsWith(word))
            fail("unknown literal");
        m_pos += word.size();
    }

    // The document is depth 0 and each object or array adds one for its children, so 129 nested
    // arrays still pass (the innermost at depth 128) and 130 fail.
    MinerJson readValue(int depth) {
        if (depth > maxDepth)
            fail("nesting too deep");
        skipBlanks();
        MinerJson value;
        switch (peek()) {
        case u'{':
            readObject(value, depth);
            break;
        case u'[':
            readArray(value, depth);
            break;
        case u'"':
            value.m_kind = MinerJson::Kind::String;
            value.m_text = readString();
            break;
        case u't':
            expectWord(QLatin1StringView("true"));
            value.m_kind = MinerJson::Kind::Bool;
            value.m_text = QStringLiteral("true");
            break;
        case u'f':
            expectWord(QLatin1StringView("false"));
            value.m_kind = MinerJson::Kind::Bool;
            value.m_text = QStringLiteral("false");
            break;
        case u'n':
            expectWord(QLatin1StringView("null"));
            break;
        // Anything else is tried as a number, and readNumber fails on a character that no number
        // can start with.
        default:
            value.m_kind = MinerJson::Kind::Number;
            value.m_text = readNumber();
        }
        return value;
    }

    // An empty "{}" returns before any member is read, and a trailing comma as in {"a":1,} fails
    // because the loop then expects a member name.
    void readObject(MinerJson &value, int depth) {
        value.m_kind = MinerJson::Kind::Object;
        ++m_pos;
        skipBlanks();
        if (peek() == u'}') {
            ++m_pos;
            return;
        }
        for (;;) {
            skipBlanks();
            if (peek() != u'"')
                fail("expected a member name");
            QString name = readString();
            skipBlanks();
            if (peek() != u':')
                fail("expected ':'");
            ++m_pos;
            // The value is read one level deeper than its object, which is what bounds nesting
            // through objects.
            value.m_members.emplace_back(std::move(name), readValue(depth + 1));
            skipBlanks();
            if (peek() == u',') {
                ++m_pos;
                continue;
            }
            if (peek() != u'}')
                fail("expected ',' or '}'");
            ++m_pos;
            return;
        }
    }

    // Same shape as readObject: "[]" returns at once, and "[1,]" fails because the value after the
    // comma starts with ']', which readNumber rejects.
    void readArray(MinerJson &value, int depth) {
        value.m_kind = MinerJson::Kind::Array;
        ++m_pos;
        skipBlanks();
        if (peek() == u']') {
            ++m_pos;
            return;
        }
        for (;;) {
            value.m_items.push_back(readValue(depth + 1));
            skipBlanks();
            if (peek() == u',') {
                ++m_pos;
                continue;
            }
            if (peek() != u']')
                fail("expected ',' or ']'");
            ++m_pos;
            return;
        }
    }

    static int hexDigit(char16_t c) {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    // Called with m_pos on the opening quote; returns with m_pos just past the closing quote.
    QString readString() {
        ++m_pos; // opening quote
        QString out;
        for (;;) {
            if (atEnd())
                fail("unterminated string");
            const char16_t c = peek();
            ++m_pos;
            if (c == u'"')
                return out;
            // Raw characters below U+0020, such as a literal tab or newline, are refused; they
            // must arrive escaped.
            if (c < 0x20)
                fail("control character in string");
            if (c != u'\\') {
                out.append(QChar(c));
                continue;
            }
            if (atEnd())
                fail("unterminated escape");
            const char16_t e = peek();
            ++m_pos;
            switch (e) {
            case u'"':
                out.append(u'"');
                break;
            case u'\\':
                out.append(u'\\');
                break;
            case u'/':
                out.append(u'/');
                break;
            case u'b':
                out.append(u'\b');
                break;
            case u'f':
                out.append(u'\f');
                break;
            case u'n':
                out.append(u'\n');
                break;
            case u'r':
                out.append(u'\r');
                break;
            case u't':
                out.append(u'\t');
                break;
            case u'u': {
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = atEnd() ? -1 : hexDigit(peek());
                    if (digit < 0)
                        fail("bad \\u escape");
                    code = code * 16 + digit;
                    ++m_pos;
                }
                out.append(QChar(char16_t(code)));
                break;
            }
            default:
                fail("bad escape");
            }
        }
    }

    // Checks the number grammar without converting: an optional minus, then "0" alone or a run of
    // digits, an optional fraction and an optional exponent. A leading zero ends the integer part,
    // so "012" reads "0" and then fails on the rest; "1." and "1e" fail for want of digits.
    QString readNumber() {
        const qsizetype start = m_pos;
        auto digits = [this] {
            const qsizetype from = m_pos;
            while (!atEnd() && peek() >= u'0' && peek() <= u'9')
                ++m_pos;
            return m_pos - from;
        };
        if (peek() == u'-')
            ++m_pos;
        if (peek() == u'0')
            ++m_pos;
        else if (digits() == 0)
            fail("unexpected character");
        if (peek() == u'.') {
            ++m_pos;
            if (digits() == 0)
                fail("bad fraction");
        }
        if (peek() == u'e' || peek() == u'E') {
            ++m_pos;
            if (peek() == u'+' || peek() == u'-')
                ++m_pos;
            if (digits() == 0)
                fail("bad exponent");
        }
        // The slice is the exact source text, so "95000.50" keeps its trailing zero.
        return m_text.sliced(start, m_pos - start).toString();
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

// Each call uses a fresh reader whose view of the text lasts only while parsing; the result holds
// its own QStrings.
MinerJson MinerJson::parse(QStringView text) {
    return MinerJsonReader(text).readDocument();
}

// Text such as "1e3" gives 1000. Non-numbers give 0.0, which cannot be told apart from a written
// 0.
double MinerJson::toDouble() const {
    return m_kind == Kind::Number ? m_text.toDouble() : 0.0;
}

// Any '.', 'e' or 'E' rules the number out, so "95000.0" and "1e3" give nothing even though they
// are whole. "-0" gives 0, and digits beyond the qint64 range make toLongLong fail and give
// nothing.
std::optional<qint64> MinerJson::toWholeNumber() const {
    if (m_kind != Kind::Number || m_text.contains(u'.') || m_text.contains(u'e') || m_text.contains(u'E'))
        return std::nullopt;
    bool ok = false;
    const qint64 value = m_text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

namespace {

// QJsonDocument escapes the string inside a one-element array, and mid drops the brackets: the
// text a"b becomes ["a\"b"], then "a\"b" with its quotes.
QString quoted(const QString &s) {
    const QByteArray array = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact); // ["..."]
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

// A top-level string comes back bare, but strings inside arrays and objects, and every member
// name, are quoted and escaped, so nested output is compact JSON. Numbers keep their written form
// throughout.
QString MinerJson::textForm() const {
    switch (m_kind) {
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Bool:
    case Kind::Number:
    case Kind::String:
        return m_text;
    case Kind::Array: {
        QStringList parts;
        for (const MinerJson &item : m_items)
            parts << (item.isString() ? quoted(item.m_text) : item.textForm());
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case Kind::Object: {
        QStringList parts;
        for (const auto &[name, item] : m_members)
            parts << quoted(name) + QLatin1Char(':') + (item.isString() ? quoted(item.m_text) : item.textForm());
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    }
    return {};
}

// Walking from the back makes the last of repeated names win; a value that is not an object has no
// members and so yields nullptr.
const MinerJson *MinerJson::member(QStringView name) const {
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it)
        if (it->first == name)
            return &it->second;
    return nullptr;
}
