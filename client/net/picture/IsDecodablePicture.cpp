/*
 * Decodes the file with Qt; a null image gives false.
 */
#include "IsDecodablePicture.h"

#include <QImageReader>
#include <QString>

bool IsDecodablePicture(const std::string& path) {
  QImageReader reader(QString::fromStdString(path));
  return !reader.read().isNull();
}
