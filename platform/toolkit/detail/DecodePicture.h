#pragma once
// The toolkit's one way from bytes to a picture: the picture cache draws what these
// return and IsDecodablePicture asks the same reader, so the two never disagree. Only
// QImage and QImageReader (reentrant, unlike QPixmap), so any thread may call them.
#include <QImage>
#include <QString>

#include <string>

// Null when the file is missing or does not decode, or when its header claims a size no
// screen needs (wider or taller than 16384, or more than 64 megapixels).
QImage DecodePictureFile(const QString& path);
QImage DecodePictureBytes(const std::string& bytes);
// The same, no larger than `fit` (proportions kept, never enlarged): a picture shown small
// never takes the memory of its full size. `natural` gets the size the picture has.
QImage DecodePictureFile(const QString& path, QSize fit, QSize& natural);
// The size its header claims, from the header alone; invalid when the file is no picture
// or claims more than any screen needs.
QSize PictureFileSize(const QString& path);
