#include "detail/DecodePicture.h"

#include "UILog.h"
#include "detail/DecodePlainPng.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>

namespace {

// No screen needs more: a picture that claims more is refused from its header, before a byte
// of it is decoded, since a few compressed kilobytes can otherwise ask for gigabytes.
constexpr int kMaxSide = 16384;
constexpr qint64 kMaxPixels = 64LL * 1000 * 1000;

QByteArray FormatFromSignature(const QByteArray& head) {
  if (head.startsWith("\x89PNG\r\n\x1a\n"))
    return "png";
  if (head.startsWith("\xff\xd8\xff"))
    return "jpeg";
  if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
    return "gif";
  if (head.startsWith("BM"))
    return "bmp";
  return QByteArray();
}

// Guessing a format asks every picture plugin, loading each the first time (~5 ms, on the
// window's thread when a skin is built); the common formats are known from their first bytes,
// and only the others are left to the guess.
void TakeFormatFromSignature(QImageReader& reader) {
  QByteArray format = FormatFromSignature(reader.device()->peek(8));
  if (!format.isEmpty()) {
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
  }
}

bool OpenReader(QFile& file, QImageReader& reader) {
  if (!file.open(QIODevice::ReadOnly))
    return false;
  reader.setDevice(&file);
  TakeFormatFromSignature(reader);
  return true;
}

// The size a picture will take once decoded. A GIF is drawn onto its logical screen, which
// its reader does not report: a screen of 65535 x 65535 around a 1 x 1 frame asks for 17 GB.
QSize ClaimedSize(QImageReader& reader) {
  QSize size = reader.size();
  if (reader.format() == "gif" && reader.device()) {
    QByteArray head = reader.device()->peek(10);
    if (head.size() == 10) {
      auto byte = [&head](int at) { return static_cast<int>(static_cast<unsigned char>(head[at])); };
      size = size.expandedTo(QSize(byte(6) | byte(7) << 8, byte(8) | byte(9) << 8));
    }
  }
  return size;
}

bool WithinLimits(QSize size, const QString& name) {
  if (size.width() > kMaxSide || size.height() > kMaxSide ||
      static_cast<qint64>(size.width()) * size.height() > kMaxPixels) {
    UILog(2, "DecodePicture", "%s is %dx%d, larger than any screen needs: not a picture", name.toUtf8().constData(),
          size.width(), size.height());
    return false;
  }
  return true;
}

// A plain PNG through the fast path, anything else through Qt's reader.
QImage ReadFile(QImageReader& reader, const QString& path) {
  QFile file(path);
  // Page pictures are a few hundred kilobytes; a file far larger is left to the reader,
  // which streams it.
  constexpr qint64 kMostBytes = 64LL * 1024 * 1024;
  if (reader.format() == "png" && file.open(QIODevice::ReadOnly) && file.size() <= kMostBytes) {
    QByteArray bytes = file.readAll();
    QImage plain = DecodePlainPng(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    if (!plain.isNull())
      return plain;
  }
  return reader.read();
}

}  // namespace

QImage DecodePictureFile(const QString& path) {
  QFile file(path);
  QImageReader reader;
  if (!OpenReader(file, reader))
    return QImage();
  if (!WithinLimits(ClaimedSize(reader), path))
    return QImage();
  return ReadFile(reader, path);
}

QImage DecodePictureFile(const QString& path, QSize fit, QSize& natural) {
  QFile file(path);
  QImageReader reader;
  if (!OpenReader(file, reader))
    return QImage();
  natural = reader.size();
  if (!WithinLimits(ClaimedSize(reader), path))
    return QImage();
  QImage image;
  if (natural.isValid() && fit.isValid() && (natural.width() > fit.width() || natural.height() > fit.height())) {
    reader.setScaledSize(natural.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    image = reader.read();
  } else {
    image = ReadFile(reader, path);
  }
  if (!natural.isValid())
    natural = image.size();
  return image;
}

QSize PictureFileSize(const QString& path) {
  QFile file(path);
  QImageReader reader;
  if (!OpenReader(file, reader))
    return QSize();
  QSize size = reader.size();
  return size.isValid() && size.width() > 0 && size.height() > 0 && WithinLimits(ClaimedSize(reader), path) ? size
                                                                                                          : QSize();
}

QImage DecodePictureBytes(const std::string& bytes) {
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  TakeFormatFromSignature(reader);
  if (!WithinLimits(ClaimedSize(reader), QStringLiteral("a packed picture")))
    return QImage();
  QImage plain = DecodePlainPng(reinterpret_cast<const uchar*>(bytes.data()), static_cast<qint64>(bytes.size()));
  return plain.isNull() ? reader.read() : plain;
}
