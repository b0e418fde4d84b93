#pragma once
// Pictures for the scaling tests: a plain picture and its double-resolution variant in other
// colours, so a window picture tells which one was drawn.
#include "TempDataDir.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace toolkittest {

// Two halves in two colours, `scale` pixels for each logical one (20 × 10).
inline void SavePicture(const std::filesystem::path& path, int scale, QRgb left, QRgb right) {
  QImage image(20 * scale, 10 * scale, QImage::Format_ARGB32);
  image.fill(left);
  for (int y = 0; y < image.height(); ++y)
    for (int x = image.width() / 2; x < image.width(); ++x)
      image.setPixel(x, y, right);
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

// "half.png" all red, "half@2x.png" blue and green; and "Pictures.xml", a 200 × 40 window
// whose first controls show it whole ("whole") and its right half ("right"), then `more`.
inline void WriteHalfPictures(const std::filesystem::path& dir, const std::string& more = "") {
  SavePicture(dir / "half.png", 1, 0xFFFF0000, 0xFFFF0000);
  SavePicture(dir / "half@2x.png", 2, 0xFF0000FF, 0xFF00FF00);
  testsupport::WriteFile(dir / "Pictures.xml",
                         "<Window size=\"200,40\"><HorizontalLayout name=\"root\" bkcolor=\"#FFFFFFFF\">"
                         "<Control name=\"whole\" width=\"20\" height=\"10\" bkimage=\"half.png\"/>"
                         "<Control name=\"right\" width=\"10\" height=\"10\" "
                         "bkimage=\"file='half.png' source='10,0,20,10'\"/>" +
                             more + "</HorizontalLayout></Window>");
}

}  // namespace toolkittest
