#pragma once

#include <QString>
#include <optional>

// What the change-IP sheet's inputs hold: the target range, and the mask, gateway and DNS servers that are used
// (and checked) only while the manual settings are on.
struct ChangeIpForm {
    QString segment;
    QString mask;
    QString gateway;
    QString dns1;
    QString dns2;

    // The message of one field, absent when its text is valid. The range is one address or a range in the last
    // number; the other fields one address each.
    static std::optional<QString> segmentError(const QString &text);
    static std::optional<QString> addressError(const QString &text);

    // Every field's message, in the sheet's order; the manual fields have none while the manual settings are off.
    struct Errors {
        std::optional<QString> segment;
        std::optional<QString> mask;
        std::optional<QString> gateway;
        std::optional<QString> dns1;
        std::optional<QString> dns2;
    };
    Errors errors(bool manual) const;
    bool isValid(bool manual) const;
    void clear() { *this = ChangeIpForm(); }
};
