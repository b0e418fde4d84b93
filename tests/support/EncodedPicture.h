#pragma once
// Picture files made in memory, for servers and folders that tests fill. Header only: the
// support library itself does not link Qt.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <string>

namespace testsupport {

// The bytes of `image` saved as a file in `format` ("PNG", "JPEG", "BMP", ...).
inline std::string EncodedPicture(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

// A picture of one colour.
inline std::string EncodedPicture(int width, int height, const char* format, QColor colour = Qt::red,
                                  QImage::Format pixels = QImage::Format_RGB32) {
  QImage image(width, height, pixels);
  image.fill(colour);
  return EncodedPicture(image, format);
}

}  // namespace testsupport
