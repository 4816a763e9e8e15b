#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// What the targets share: the input as the text a miner or an operator would send, the rule that the
// parsers fail only with std::invalid_argument (anything else escapes and ends the run), and a check
// that ends the run with a message when a property does not hold.
namespace fuzz {

inline QString text(const uint8_t *data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

template <typename Call> void allowingInvalid(Call call) {
    try {
        call();
    } catch (const std::invalid_argument &) {
    }
}

inline void check(bool holds, const char *property, const QString &detail = QString()) {
    if (holds)
        return;
    std::fprintf(stderr, "property failed: %s %s\n", property, qPrintable(detail));
    std::abort();
}

} // namespace fuzz
