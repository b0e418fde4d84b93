#pragma once
// Page pictures are mostly plain PNGs (8-bit RGB or RGBA, not interlaced), and zlib's
// inflate alone spends some 10 ms on a 1600 x 900 page: too long for a page to turn within
// a frame. This decodes that kind with libdeflate (several times faster) into the same
// pixels and format Qt's reader gives. Anything else, or anything it doubts (a bad CRC, a
// short stream, transparency by colour), it leaves to Qt's reader, so that what decodes and
// what fails stays as before.
#include <QImage>

// Null when the bytes are not such a PNG or when it doubts them; the caller then reads them
// with Qt. The caller has checked the size the header claims.
QImage DecodePlainPng(const uchar* data, qint64 size);
