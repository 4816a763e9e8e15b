#pragma once

#include <QString>

// A piece of a file name made from outside text (a miner's chip id or model, a farm's name): it must stay one name
// inside its folder and be accepted by every file system the program runs on.
namespace FileNamePart {

// The text with each path separator, control character and character a file system refuses (< > : " / \ | ? *)
// replaced by "_"; a part that is "." or "..", or ends in a dot or a space, gets "_" in place of that; an empty
// part becomes "_". Ordinary text comes back unchanged.
QString safe(const QString &text);

} // namespace FileNamePart
