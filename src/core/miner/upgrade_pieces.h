#pragma once

#include "model/upgrade_header_model.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>

// Cuts a firmware image into the "ascset|0,upgrade," piece commands an ordinary board takes.
namespace UpgradePieces {

constexpr int kPieceBytes = 1300;
constexpr int kFirstCmdId = 2;
// The sequence number has 16 bits and starts at 2: a longer image would number its later pieces again from 0,
// and the board would put them in the wrong place.
constexpr qint64 kMaxPieces = 0xffff - kFirstCmdId + 1;
constexpr qint64 kMaxImageBytes = kMaxPieces * kPieceBytes;

// "YYMMDD01": the stamp of an image loaded on `date`.
QByteArray mmVersionFor(const QDate &date);
// The header of the piece at `offset` with sequence number `cmdId`.
UpgradeHeaderModel headerFor(qint64 imageSize, qint64 offset, int cmdId, quint32 uid, const QByteArray &mmVersion);
// One command per piece, in image order; none for an empty image. Throws std::length_error above kMaxImageBytes.
QStringList build(const QByteArray &image, quint32 uid, const QByteArray &mmVersion);

} // namespace UpgradePieces
