#pragma once

#include <QString>

// Whether a file can be the program's INI settings file before anything reads or rewrites it: the store would
// otherwise take a file of another kind for an empty one and replace it with defaults.
namespace IniFileCheck {

// Empty when the file is absent or reads as INI text (sections, key=value lines, comments and blank lines in
// UTF-8); otherwise why it cannot be the settings file.
QString problem(const QString &path);

} // namespace IniFileCheck
