#pragma once
// Pictures of the pages of a document from the local disk, for the whiteboard's preview.
// Plain C++ over Qt and poppler: PDF pages are rendered with poppler; Office files are
// converted once to PDF with LibreOffice (`soffice` on PATH) when it is installed, else
// shown as their freedesktop thumbnail or, failing that, the file type's icon; pictures
// (png, jpg, gif, bmp) are shown as they are.
//
// Rendering blocks: call RenderPage on a worker thread, or use RenderPageAsync, whose
// completion runs on its own detached thread. Nothing here touches a window.
#include <functional>
#include <string>

struct TDocPage {
  bool ok = false;
  int pageCount = 0;     // pages of the document (1 for pictures, thumbnails and icons)
  int width = 0;         // size of the picture in pixels
  int height = 0;
  std::string picture;   // the file to show
  std::string error;     // why it failed
};

class CDocPreview {
public:
  // Page `index` (0-based) of `path`, whose kind `ext` names (any case), as a picture
  // `width` pixels wide written to `outFile` (PNG; pictures, thumbnails and existing
  // files are passed through). `workFolder` keeps the PDF of an Office file, made once.
  static TDocPage RenderPage(const std::string& path, const std::string& ext, int index, int width,
                             const std::string& outFile, const std::string& workFolder);
  static void RenderPageAsync(const std::string& path, const std::string& ext, int index, int width,
                              const std::string& outFile, const std::string& workFolder,
                              std::function<void(const TDocPage&)> done);
  // Whether `soffice` is on PATH.
  static bool HasOfficeConverter();
  // Seconds an Office conversion may take before it is given up.
  static constexpr int kConvertTimeoutSeconds = 120;
};
