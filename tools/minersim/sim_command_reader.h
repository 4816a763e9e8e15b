#pragma once

#include <QByteArray>

// The API has no terminator: a command is complete when it parses as a JSON object or matches the
// full form of a known plain command. Anything else is taken as complete after a short pause.
namespace SimCommandReader {
bool isComplete(const QByteArray &input);
} // namespace SimCommandReader
