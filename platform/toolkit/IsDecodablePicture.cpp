/*
 * Decodes the whole picture, throws the result away and reports only whether it was non-null.
 */
#include "IsDecodablePicture.h"

#include "detail/DecodePicture.h"

bool IsDecodablePicture(const std::string& path) { return !DecodePictureFile(QString::fromStdString(path)).isNull(); }

bool IsDecodablePictureBytes(const std::string& bytes) { return !DecodePictureBytes(bytes).isNull(); }
