#include "IsDecodablePicture.h"

#include "detail/DecodePicture.h"

bool IsDecodablePicture(const std::string& path) { return !DecodePictureFile(QString::fromStdString(path)).isNull(); }
