// libFuzzer target: any bytes as a picture, through the toolkit's one decoder (the picture
// cache, the download check and pictures held in memory all use it), with every format
// Qt's readers here take. What decodes must keep within the sizes any screen needs; what
// claims more must be refused from its header, before a pixel is made.
#include "IsDecodablePicture.h"
#include "detail/DecodePicture.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Font and platform libraries keep process-wide caches that are never freed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libQt5\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  new QGuiApplication(*argc, *argv);  // the image format plugins load through it
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string picture(reinterpret_cast<const char*>(bytes), size);
  QImage image = DecodePictureBytes(picture);
  if (!image.isNull()) {
    long long width = image.width(), height = image.height();
    if (width > 16384 || height > 16384 || width * height > 64ll * 1000 * 1000)
      __builtin_trap();
  }
  if (IsDecodablePictureBytes(picture) != !image.isNull())
    __builtin_trap();
  return 0;
}
