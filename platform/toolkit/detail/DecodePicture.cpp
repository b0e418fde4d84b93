#include "detail/DecodePicture.h"

#include <QImageReader>

QImage DecodePictureFile(const QString& path) { return QImageReader(path).read(); }

QImage DecodePictureBytes(const std::string& bytes) {
  return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
}
