#include "detail/DecodePicture.h"

#include "UILog.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace {

// No screen needs more: a picture that claims more is refused from its header, before a byte
// of it is decoded, since a few compressed kilobytes can otherwise ask for gigabytes.
constexpr int kMaxSide = 16384;
constexpr qint64 kMaxPixels = 64LL * 1000 * 1000;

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

QImage Read(QImageReader& reader, const QString& name) {
  QSize size = ClaimedSize(reader);
  if (size.width() > kMaxSide || size.height() > kMaxSide ||
      static_cast<qint64>(size.width()) * size.height() > kMaxPixels) {
    UILog(2, "DecodePicture", "%s is %dx%d, larger than any screen needs: not a picture", name.toUtf8().constData(),
          size.width(), size.height());
    return QImage();
  }
  return reader.read();
}

}  // namespace

QImage DecodePictureFile(const QString& path) {
  QImageReader reader(path);
  return Read(reader, path);
}

QImage DecodePictureBytes(const std::string& bytes) {
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return Read(reader, QStringLiteral("a packed picture"));
}
