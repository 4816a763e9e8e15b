#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <utility>
#include <vector>

// A JSON value read from a miner's reply that keeps every number as the miner wrote it:
// records store "95000" and "95000.50" exactly as sent, which QJsonValue cannot tell apart.
class MinerJson {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    // Throws std::invalid_argument when the text is not exactly one JSON value.
    static MinerJson parse(QStringView text);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isBool() const { return m_kind == Kind::Bool; }
    bool isNumber() const { return m_kind == Kind::Number; }
    bool isString() const { return m_kind == Kind::String; }
    bool isArray() const { return m_kind == Kind::Array; }
    bool isObject() const { return m_kind == Kind::Object; }

    // The string's content, the number as written, or "true"/"false".
    const QString &text() const { return m_text; }
    bool toBool() const { return m_kind == Kind::Bool && m_text == QLatin1String("true"); }
    double toDouble() const; // numbers only; 0 otherwise
    // A number written as a whole number (no fraction, no exponent) that fits 64 bits.
    std::optional<qint64> toWholeNumber() const;
    // The value as text: numbers as written, strings as they are, "null" for null,
    // arrays and objects as compact JSON.
    QString textForm() const;

    const std::vector<MinerJson> &items() const { return m_items; }
    const std::vector<std::pair<QString, MinerJson>> &members() const { return m_members; }
    // The member of that name (the last one when repeated), or nullptr when absent or not an object.
    const MinerJson *member(QStringView name) const;

private:
    friend class MinerJsonReader;
    Kind m_kind = Kind::Null;
    QString m_text;
    std::vector<MinerJson> m_items;
    std::vector<std::pair<QString, MinerJson>> m_members;
};
