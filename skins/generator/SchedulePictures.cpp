// Pictures of the login window, the class list window with its calendar, and the about,
// exit and settings dialogs.
#include "CPictureBook.h"
#include "Draw.h"
#include "Glyphs.h"
#include "Palette.h"

#include <QPainterPath>

using namespace palette;

namespace {

// Takes `more` by value, so a temporary list is moved in and its recipes are then moved on one by
// one.
void Append(std::vector<PictureRecipe>& to, std::vector<PictureRecipe> more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// The windows of this family name their three button states "<stem>.png", "<stem>2.png"
// and "<stem>3.png" rather than _normal/_over/_down.
std::vector<PictureRecipe> Numbered(std::vector<PictureRecipe> trio, const std::string& stem) {
  const char* suffixes[] = {".png", "2.png", "3.png"};
  // Overwrites the names by position, so the trio must arrive as normal, over, down: stem
  // "greyMax" gives "greyMax.png", "greyMax2.png", "greyMax3.png". A shorter list is renamed as
  // far as it goes, and recipes after the third keep their names.
  for (size_t k = 0; k < trio.size() && k < 3; ++k)
    trio[k].name = stem + suffixes[k];
  return trio;
}

QRectF Whole(const QSize& s) { return QRectF(0, 0, s.width(), s.height()); }

// A day marker: a dot under the top edge of the 20 x 30 marker button.
PictureRecipe DayMarker(const std::string& name, QColor color) {
  // The colour is captured by value because the recipe is painted long after this call returns.
  // The dot spans x 4.5 to 11.5 and y 9.5 to 16.5.
  return {name, QSize(20, 30), [color](QPainter& p, const QSize&) { draw::Circle(p, QPointF(8, 13), 3.5, color); }};
}

void Clock(QPainter& p, const QSize& s, QColor color) {
  // The inset keeps the outer half of the 1.5 wide stroke inside the picture. At 14 x 14 the face
  // runs from 1.5 to 12.5 around (7, 7), with one hand up to y 4.5 and one right to x 9. The face
  // stays hollow because each recipe gets a new painter, whose brush is empty.
  QRectF box = Whole(s).adjusted(1.5, 1.5, -1.5, -1.5);
  p.setPen(draw::Stroke(color, 1.5));
  p.drawEllipse(box);
  QPointF c = box.center();
  p.drawLine(c, QPointF(c.x(), box.top() + 3));
  p.drawLine(c, QPointF(box.right() - 3.5, c.y()));
}

void Tick(QPainter& p, const QSize& s, QColor color) {
  draw::Circle(p, QPointF(s.width() / 2.0, s.height() / 2.0), s.width() / 2.0 - 0.5, color);
  p.setPen(draw::Stroke(Qt::white, 1.6));
  // These points are fixed for a 14 x 14 picture and do not follow `s`, unlike the disc behind
  // them.
  p.drawPolyline(QPolygonF({QPointF(3.8, 7.2), QPointF(6, 9.4), QPointF(10.4, 4.8)}));
}

void LiveDot(QPainter& p, const QSize& s) {
  QPointF c(s.width() / 2.0, s.height() / 2.0);
  // At 14 x 14 the halo has radius 6.5 and the core 3.5; alpha 70 of 255 makes the halo about 27%
  // opaque.
  draw::Circle(p, c, s.width() / 2.0 - 0.5, QColor(kDanger.red(), kDanger.green(), kDanger.blue(), 70));
  draw::Circle(p, c, s.width() / 4.0, kDanger);
}

// Has the parameters of a glyph, so Login can pass it where a Glyph is expected. All measures are
// fractions of `box`, and the painter's state is restored at the end.
void Lock(QPainter& p, const QRectF& box, const QColor& color) {
  p.save();
  // The stroke grows with the box but never falls below 1.5: a box 20 wide gets about 1.67, and
  // the floor applies under 18.
  p.setPen(draw::Stroke(color, std::max(1.5, box.width() / 12.0)));
  // With a brush left over from earlier drawing, the body and the open shackle path would be
  // filled.
  p.setBrush(Qt::NoBrush);
  double w = box.width(), h = box.height();
  p.drawRoundedRect(QRectF(box.left() + w * 0.2, box.top() + h * 0.45, w * 0.6, h * 0.42), 2, 2);
  QPainterPath shackle;
  shackle.moveTo(box.left() + w * 0.32, box.top() + h * 0.45);
  shackle.lineTo(box.left() + w * 0.32, box.top() + h * 0.32);
  // Starts at the left end of the ellipse (180 degrees) and sweeps -180, which is clockwise in Qt,
  // so the bow passes over the top and ends at 0.68 of the width, above the right leg. A positive
  // sweep would hang it downwards.
  shackle.arcTo(QRectF(box.left() + w * 0.32, box.top() + h * 0.12, w * 0.36, h * 0.36), 180, -180);
  shackle.lineTo(box.left() + w * 0.68, box.top() + h * 0.45);
  p.drawPath(shackle);
  p.restore();
}

void Calendar(QPainter& p, const QRectF& box, const QColor& color) {
  p.save();
  // The 96 wide picture gets a stroke of 4; boxes under 36 wide stay at 1.5.
  p.setPen(draw::Stroke(color, std::max(1.5, box.width() / 24.0)));
  p.setBrush(Qt::NoBrush);
  double w = box.width(), h = box.height();
  QRectF page(box.left() + w * 0.15, box.top() + h * 0.2, w * 0.7, h * 0.65);
  p.drawRoundedRect(page, 4, 4);
  // The offset is a fraction of the whole box, not of the page: at 96 x 96 the page starts at y
  // 19.2 and this header line lies at 34.56.
  p.drawLine(QPointF(page.left(), page.top() + h * 0.16), QPointF(page.right(), page.top() + h * 0.16));
  // The two binding rings run from 0.12 to 0.28 of the height, so they cross the page's top edge
  // at 0.2.
  for (double x : {0.35, 0.65})
    p.drawLine(QPointF(box.left() + w * x, box.top() + h * 0.12), QPointF(box.left() + w * x, box.top() + h * 0.28));
  // Six day dots below the header line. Columns lie 0.17, 0.35 and 0.53 of the box width from the
  // page's left edge, which centres them on a page 0.7 wide; rows lie 0.30 and 0.46 of the height
  // below its top.
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col)
      draw::Circle(p, QPointF(page.left() + w * (0.17 + col * 0.18), page.top() + h * (0.3 + row * 0.16)),
                   w * 0.025, color);
  p.restore();
}

// Check box and radio button marks, 16 x 16.
void CheckMark(QPainter& p, const QSize& s, bool on) {
  // Half a pixel of inset puts the outline on the centres of the edge pixels instead of between
  // pixels.
  QRectF box = Whole(s).adjusted(0.5, 0.5, -0.5, -0.5);
  draw::RoundRect(p, box, 3, on ? kPrimary : kPanel, on ? kPrimary : QColor(0xC4, 0xCA, 0xD3));
  if (!on)
    return;
  p.setPen(draw::Stroke(Qt::white, 1.8));
  // Fixed points for the 16 x 16 box; a different picture size needs new ones.
  p.drawPolyline(QPolygonF({QPointF(4, 8.2), QPointF(6.8, 11), QPointF(12, 5.2)}));
}

void RadioMark(QPainter& p, const QSize& s, bool on) {
  QPointF c(s.width() / 2.0, s.height() / 2.0);
  // The ring is made of two filled discs, so the order matters: the panel disc of radius 6.3
  // covers the coloured one of 7.5 and leaves a rim 1.2 wide. When on, the dot of 3.8 leaves a gap
  // of 2.5 inside the rim.
  draw::Circle(p, c, 7.5, on ? kPrimary : QColor(0xC4, 0xCA, 0xD3));
  draw::Circle(p, c, 6.3, kPanel);
  if (on)
    draw::Circle(p, c, 3.8, kPrimary);
}

std::vector<PictureRecipe> Markers() {
  return {DayMarker("daytip1.png", kTextHint),
          DayMarker("daytip2.png", kDanger),
          DayMarker("daytip3.png", kPrimary),
          {"daytip4.png", QSize(14, 14), [](QPainter& p, const QSize& s) { Tick(p, s, kTextHint); }},
          {"daytip5.png", QSize(14, 14), LiveDot},
          {"daytip6.png", QSize(14, 14), [](QPainter& p, const QSize& s) { Clock(p, s, kPrimary); }}};
}

std::vector<PictureRecipe> ClassItem() {
  std::vector<PictureRecipe> all{
      {"classDefalut.png", QSize(80, 50),
       [](QPainter& p, const QSize& s) {
         draw::RoundRect(p, Whole(s), 4, kHover);
         glyph::Board(p, QRectF(s.width() / 2.0 - 14, s.height() / 2.0 - 14, 28, 28), kPrimary);
       }},
      {"timebk.png", QSize(90, 40), [](QPainter& p, const QSize& s) { draw::RoundRect(p, Whole(s), 4, kPrimary); }},
      {"noclass.png", QSize(96, 96), [](QPainter& p, const QSize& s) { Calendar(p, Whole(s), kTextHint); }},
      {"headerDefalut.png", QSize(32, 32),
       [](QPainter& p, const QSize& s) {
         draw::Circle(p, QPointF(s.width() / 2.0, s.height() / 2.0), s.width() / 2.0, kTitleHover);
         glyph::Person(p, QRectF(4, 4, s.width() - 8, s.height() - 8), QColor(0xB8, 0xC2, 0xCE));
       }},
      {"bluebutton4.png", QSize(100, 30),
       [](QPainter& p, const QSize& s) { draw::RoundRect(p, Whole(s), 4, QColor(0xB5, 0xCF, 0xF5)); }},
  };
  // Numbered covers only three states, which is why "bluebutton4.png" has its own recipe in the
  // list above.
  Append(all, Numbered(FilledButton("bluebutton", 100, 30, kPrimary, kPrimaryHover, kPrimaryPressed), "bluebutton"));
  return all;
}

std::vector<PictureRecipe> TitleBar() {
  const QColor ink(0xB8, 0xC2, 0xCE);
  std::vector<PictureRecipe> all;
  // Only the two buttons that pass through Numbered get numbered file names; the others below keep
  // the names that IconButton gives them.
  Append(all, Numbered(IconButton("greyMax", 32, glyph::Maximise, ink, kTitleHover, kTitlePressed, Qt::white),
                       "greyMax"));
  Append(all, Numbered(IconButton("greyRestore", 32, glyph::Restore, ink, kTitleHover, kTitlePressed, Qt::white),
                       "greyRestore"));
  Append(all, IconButton("cl_menu", 24, glyph::ChevronDown, ink, kTitleHover, kTitlePressed, Qt::white));
  Append(all, IconButton("cl_refresh", 32, glyph::Update, ink, kTitleHover, kTitlePressed, Qt::white));
  Append(all, IconButton("cal_left", 28, glyph::ChevronLeft, kTextSecondary, kHover, kPressed, kPrimary));
  Append(all, IconButton("cal_right", 28, glyph::ChevronRight, kTextSecondary, kHover, kPressed, kPrimary));
  // The month arrows at the ends of the year: the glyph greyed out, no background.
  for (const auto& [name, g] : {std::pair<const char*, Glyph>{"cal_left_disabled.png", glyph::ChevronLeft},
                                std::pair<const char*, Glyph>{"cal_right_disabled.png", glyph::ChevronRight}})
    all.push_back(PictureRecipe{name, QSize(28, 28), [g = g](QPainter& p, const QSize& s) {
                                  // `g = g` copies the glyph out of the structured binding, which
                                  // a C++17 lambda cannot capture by its plain name, and keeps it
                                  // after the loop has ended.
                                  g(p, QRectF(0, 0, s.width(), s.height()), kBorder);
                                }});
  return all;
}

std::vector<PictureRecipe> Login() {
  // Makes one 20 x 20 recipe from any function with a glyph's parameters. Glyph and colour are
  // copied into the paint function, since `icon` and its arguments are gone when it runs.
  auto icon = [](const std::string& name, Glyph g, QColor color) {
    return PictureRecipe{name, QSize(20, 20), [g, color](QPainter& p, const QSize& s) { g(p, Whole(s), color); }};
  };
  std::vector<PictureRecipe> all{icon("username.png", glyph::Person, kTextHint),
                                 icon("username2.png", glyph::Person, QColor(0x2F, 0x8C, 0xFD)),
                                 icon("userpassword.png", Lock, kTextHint),
                                 icon("userpassword2.png", Lock, QColor(0x2F, 0x8C, 0xFD))};
  Append(all, FilledButton("loginbtn", 320, 40, kPrimary, kPrimaryHover, kPrimaryPressed));
  Append(all, IconButton("dlg_min", 28, glyph::Minimise, kTextSecondary, kHover, kPressed));
  return all;
}

// A date box: the input background with a chevron at its right end.
PictureRecipe DateBox(const std::string& name, int width) {
  return {name, QSize(width, 30), [](QPainter& p, const QSize& s) {
            draw::RoundRect(p, Whole(s).adjusted(0.5, 0.5, -0.5, -0.5), 4, kBackground, kBorder);
            // The chevron's 16 x 16 box ends 6 short of the right edge and is centred in the
            // height of 30: for a width of 96 it spans x 74 to 90 and y 7 to 23.
            glyph::ChevronDown(p, QRectF(s.width() - 22, 7, 16, 16), kTextSecondary);
          }};
}

std::vector<PictureRecipe> Marks() {
  return {DateBox("cmb_year.png", 96), DateBox("cmb_month.png", 80),
          {"chk_off.png", QSize(16, 16), [](QPainter& p, const QSize& s) { CheckMark(p, s, false); }},
          {"chk_on.png", QSize(16, 16), [](QPainter& p, const QSize& s) { CheckMark(p, s, true); }},
          {"radio_off.png", QSize(16, 16), [](QPainter& p, const QSize& s) { RadioMark(p, s, false); }},
          {"radio_on.png", QSize(16, 16), [](QPainter& p, const QSize& s) { RadioMark(p, s, true); }}};
}

std::vector<PictureRecipe> All() {
  std::vector<PictureRecipe> all;
  // Elements of an initializer list are const, so `part` is a copy of each list, and that copy can
  // be moved from. File names must differ across all registered lists, because main stops with an
  // error on a repeated one.
  for (auto part : {Markers(), ClassItem(), TitleBar(), Login(), Marks()})
    Append(all, std::move(part));
  return all;
}

// Static initialisation runs All() before main walks the recipes; a new group of pictures has to
// be added to All() to be drawn.
const CPictureBook::Entry g_schedule(All());

}  // namespace
