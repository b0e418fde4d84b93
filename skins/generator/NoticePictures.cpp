// Pictures of the notice boxes.
#include "CPictureBook.h"
#include "Draw.h"
#include "Glyphs.h"
#include "Palette.h"

using namespace palette;

namespace {

void TipIcon(QPainter& p, const QSize& s) {
  draw::Circle(p, QPointF(s.width() / 2.0, s.height() / 2.0), s.width() / 2.0, kPrimary);
  glyph::Info(p, QRectF(0, 0, s.width(), s.height()), Qt::white);
}

// The same info mark as TipIcon on a disc in the warning colour; at 36 x 36 the disc has radius 18
// and reaches all four edges.
void WarnIcon(QPainter& p, const QSize& s) {
  draw::Circle(p, QPointF(s.width() / 2.0, s.height() / 2.0), s.width() / 2.0, kWarning);
  glyph::Info(p, QRectF(0, 0, s.width(), s.height()), Qt::white);
}

std::vector<PictureRecipe> All() {
  std::vector<PictureRecipe> all{{"tip.png", QSize(36, 36), TipIcon}, {"warn.png", QSize(36, 36), WarnIcon}};
  auto close = IconButton("dlg_close", 28, glyph::Close, kTextSecondary, kHover, kPressed, kDanger);
  all.insert(all.end(), close.begin(), close.end());
  return all;
}

// Built during static initialisation, after the palette colours that are defined earlier in this
// unit, so All() copies finished values.
const CPictureBook::Entry g_notices(All());

}  // namespace
