/*
 * Walks the chunks of a PNG held in memory, joins its IDAT bodies into one zlib stream, inflates
 * that in a single call and undoes the row filters while writing the pixels. ReadHeader fixes
 * width, height and channels first, and every later size follows from them. Each row is unfiltered
 * against the one above it, so rows go strictly from top to bottom. A failed check ends in a null
 * image; no partly decoded picture is returned.
 */
#include "detail/DecodePlainPng.h"

#include <libdeflate.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uchar kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The casts come before the shifts: a plain uchar would become an int, and a first byte of 0x80 or
// more would be shifted into its sign bit.
quint32 BigEndian(const uchar* p) {
  return static_cast<quint32>(p[0]) << 24 | static_cast<quint32>(p[1]) << 16 | static_cast<quint32>(p[2]) << 8 | p[3];
}

// Lets the unique_ptr release the decompressor on every way out of DecodePlainPng.
struct TFreeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

struct THeader {
  int width = 0;
  int height = 0;
  int channels = 0;  // 3 (RGB) or 4 (RGBA)
};

// IHDR of the kind taken here; false for any other.
bool ReadHeader(const uchar* p, quint32 length, THeader& header) {
  if (length != 13)
    return false;
  // Unsigned, so a huge claim cannot turn negative and slip under the limits. The side limits are
  // tested before the product, which is then at most 16384 * 16384 = 268435456 and fits 32 bits.
  quint32 width = BigEndian(p), height = BigEndian(p + 4);
  int depth = p[8], colour = p[9], compression = p[10], filter = p[11], interlace = p[12];
  // The caller refuses larger claims from the header already; no claim reaches an allocation
  // unchecked all the same.
  if (width == 0 || height == 0 || width > 16384 || height > 16384 || width * height > 64000000u || depth != 8 ||
      (colour != 2 && colour != 6) || compression != 0 || filter != 0 || interlace != 0)
    return false;
  header = THeader{static_cast<int>(width), static_cast<int>(height), colour == 6 ? 4 : 3};
  return true;
}

// Picks whichever of left (a), above (b) and above left (c) lies nearest to a + b - c. Ties go to
// a, then b, and that order is part of the format. With a = 10, b = 20, c = 15 the estimate is 15,
// the distances are 5, 5 and 0, and c is taken.
int Paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc)
    return a;
  return pb <= pc ? b : c;
}

// Undoes one row's filter in place; `prior` is the row above, already undone (zeros for the
// first). False for a filter PNG does not define.
bool Unfilter(int filter, uchar* row, const uchar* prior, qsizetype bytes, int step) {
  switch (filter) {
  case 0:
    return true;
  case 1:
    // The first pixel has no left neighbour, so its bytes stand as they are. Sums wrap at 256: 200
    // + 100 gives 44.
    for (qsizetype i = step; i < bytes; ++i)
      row[i] = static_cast<uchar>(row[i] + row[i - step]);
    return true;
  case 2:
    for (qsizetype i = 0; i < bytes; ++i)
      row[i] = static_cast<uchar>(row[i] + prior[i]);
    return true;
  case 3:
    for (qsizetype i = 0; i < step; ++i)
      row[i] = static_cast<uchar>(row[i] + (prior[i] >> 1));
    // The sum is an int, so no carry is lost before halving: (200 + 100) >> 1 is 150.
    for (qsizetype i = step; i < bytes; ++i)
      row[i] = static_cast<uchar>(row[i] + ((row[i - step] + prior[i]) >> 1));
    return true;
  case 4:
    // With nothing to the left, a and c count as 0 and Paeth would return the byte above, so it is
    // added directly.
    for (qsizetype i = 0; i < step; ++i)
      row[i] = static_cast<uchar>(row[i] + prior[i]);
    for (qsizetype i = step; i < bytes; ++i)
      row[i] = static_cast<uchar>(row[i] + Paeth(row[i - step], prior[i], prior[i - step]));
    return true;
  default:
    return false;
  }
}

}  // namespace

QImage DecodePlainPng(const uchar* data, qint64 size) {
  if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0)
    return QImage();
  THeader header;
  std::vector<uchar> joined;  // the stream when it comes in several IDAT chunks
  const uchar* stream = nullptr;
  qint64 streamSize = 0;
  bool ended = false, afterData = false;
  for (qint64 at = 8; !ended;) {
    // A chunk takes at least 12 bytes: length, type and CRC, 4 each. Data that runs out before
    // IEND is refused here.
    if (size - at < 12)
      return QImage();
    quint32 length = BigEndian(data + at);
    // Compared by subtraction, which cannot go below zero after the check above.
    if (length > 0x7FFFFFFF || static_cast<qint64>(length) > size - at - 12)
      return QImage();
    const uchar* type = data + at + 4;
    const uchar* body = type + 4;
    // The CRC covers the type and the body but not the length, hence length + 4.
    if (libdeflate_crc32(0, type, length + 4) != BigEndian(body + length))
      return QImage();
    bool first = at == 8;
    at += 12 + static_cast<qint64>(length);
    // IHDR must be the first chunk and may not appear again.
    if (first != (std::memcmp(type, "IHDR", 4) == 0))
      return QImage();
    if (first) {
      if (!ReadHeader(body, length, header))
        return QImage();
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      if (afterData)  // IDAT chunks come one after another, or the file is not a PNG
        return QImage();
      // A single IDAT chunk is read where it lies; copying starts with the second.
      if (!stream) {
        stream = body;
        streamSize = length;
      } else {
        if (joined.empty())
          joined.assign(stream, stream + streamSize);
        joined.insert(joined.end(), body, body + length);
        // The insert may have moved the buffer, so the pointer is taken anew.
        stream = joined.data();
        streamSize = static_cast<qint64>(joined.size());
      }
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      ended = true;
    } else if (std::memcmp(type, "tRNS", 4) == 0 || !(type[0] & 0x20)) {
      // Bit 0x20 marks a lower-case first letter, a chunk that readers may skip: tEXt passes, PLTE
      // does not.
      return QImage();  // transparency by colour, or a critical chunk this does not know
    }
    if (stream && std::memcmp(type, "IDAT", 4) != 0)
      afterData = true;
  }
  if (!stream)
    return QImage();

  const int step = header.channels;
  const qsizetype rowBytes = static_cast<qsizetype>(header.width) * step;
  // Every row is preceded by its filter byte: 1600 x 900 in RGB makes (4800 + 1) * 900 = 4320900
  // bytes. The stream must inflate to exactly this size.
  const qsizetype rawSize = (rowBytes + 1) * header.height;
  std::unique_ptr<uchar[]> raw(new (std::nothrow) uchar[static_cast<size_t>(rawSize)]);
  std::unique_ptr<libdeflate_decompressor, TFreeDecompressor> inflater(libdeflate_alloc_decompressor());
  if (!raw || !inflater)
    return QImage();
  size_t produced = 0;
  if (libdeflate_zlib_decompress(inflater.get(), stream, static_cast<size_t>(streamSize), raw.get(),
                                 static_cast<size_t>(rawSize), &produced) != LIBDEFLATE_SUCCESS ||
      produced != static_cast<size_t>(rawSize))
    return QImage();

  // Qt's reader gives RGB32 for RGB and (straight) ARGB32 for RGBA.
  QImage image(header.width, header.height, step == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull())
    return QImage();
  std::vector<uchar> zeros(static_cast<size_t>(rowBytes), 0);
  const uchar* prior = zeros.data();
  for (int y = 0; y < header.height; ++y) {
    uchar* row = raw.get() + y * (rowBytes + 1);
    if (!Unfilter(row[0], row + 1, prior, rowBytes, step))
      return QImage();
    const uchar* in = row + 1;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    if (step == 4) {
      for (int x = 0; x < header.width; ++x, in += 4)
        out[x] = qRgba(in[0], in[1], in[2], in[3]);
    } else {
      for (int x = 0; x < header.width; ++x, in += 3)
        out[x] = qRgb(in[0], in[1], in[2]);
    }
    // Points into `raw`, where the row is now unfiltered, as the next row needs it.
    prior = row + 1;
  }
  return image;
}
