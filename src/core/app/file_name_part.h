#pragma once

#include <QString>

// A piece of a file name made from outside text (a miner's chip id or model, a farm's name): it must stay one name
// inside its folder and be accepted by every file system the program runs on.
namespace FileNamePart {

// The text with each path separator, control character and character a file system refuses (< > : " / \ | ? *)
// replaced by "_"; a part that is "." or "..", or ends in a dot or a space, gets "_" in place of that; an empty
// part becomes "_". Ordinary text comes back unchanged.
QString safe(const QString &text);

// The text in at most `maxBytes` bytes of UTF-8 (a file system's name limit counts bytes). Text that fits comes back
// unchanged; longer text keeps its beginning, cut between characters, followed by "~" and 8 hexadecimal digits of a
// hash of the whole text, so two long texts that differ only further on still give two names. `maxBytes` is at least
// 9, the length of that suffix.
QString fitted(const QString &text, int maxBytes);

} // namespace FileNamePart
