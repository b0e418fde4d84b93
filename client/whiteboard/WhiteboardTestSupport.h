#pragma once
// Shared by the whiteboard tests: a window-less paint manager whose root container stands
// in for the board, rendered into a picture whose pixels the tests probe.
#include "CContainerUI.h"
#include "CPaintManagerUI.h"
#include "ShapeRecord.h"

#include <QImage>

#include <string>
#include <vector>

namespace wbtest {

class CPaintRig {
public:
  // A white board of `size` at the top-left of the window area.
  explicit CPaintRig(SIZE size);
  CPaintManagerUI& Manager() { return m_pm; }
  CContainerUI* Board() { return m_board; }
  void Resize(SIZE size);
  // Lays out and paints everything into a new picture.
  QImage Paint();

private:
  CPaintManagerUI m_pm;
  CContainerUI* m_board;
  SIZE m_size;
};

ShapeRecord Shape(unsigned type, float x, float y, float w, float h, std::vector<ShapeRecord::Point> points,
                  std::uint32_t color = 0xFF0000, int lineWidth = 1);
// Whether the pixel is (nearly) the colour 0xRRGGBB.
bool IsColor(const QImage& image, int x, int y, std::uint32_t rgb);
// How many pixels of the colour lie in the rectangle.
int CountColor(const QImage& image, const RECT& area, std::uint32_t rgb);

}  // namespace wbtest
