// Pictures of the classroom's dialogs: quiz options, network lines, the diagnostics tabs
// and buttons, the statistics' hide button and the teacher's default photo.
#include "CPictureBook.h"
#include "Draw.h"
#include "Glyphs.h"
#include "Palette.h"

using namespace palette;

namespace {

void Append(std::vector<PictureRecipe>& to, std::vector<PictureRecipe> more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// A quiz option: a bordered tile that fills with the primary colour once chosen.
std::vector<PictureRecipe> QuizOptions() {
  const QSize size(50, 40);
  auto tile = [](QColor fill, QColor border) {
    return [fill, border](QPainter& p, const QSize& s) {
      draw::RoundRect(p, QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 4, fill, border);
    };
  };
  return {{"quiz_option_normal.png", size, tile(kPanel, kBorder)},
          {"quiz_option_over.png", size, tile(kHover, kPrimaryHover)},
          {"quiz_option_selected.png", size, tile(kPrimary, kPrimary)}};
}

// A network line: the signal glyph at the left, a light band under the mouse and a
// pressed band with a blue glyph for the line in use.
std::vector<PictureRecipe> LineOptions() {
  const QSize size(196, 32);
  auto line = [](QColor band, QColor ink) {
    return [band, ink](QPainter& p, const QSize& s) {
      if (band.alpha())
        draw::RoundRect(p, QRectF(0, 0, s.width(), s.height()), 4, band);
      glyph::Signal(p, QRectF(6, 4, 24, 24), ink);
    };
  };
  return {{"line_option_normal.png", size, line(Qt::transparent, kTextHint)},
          {"line_option_over.png", size, line(kHover, kTextSecondary)},
          {"line_option_selected.png", size, line(kPressed, kPrimary)}};
}

// Diagnostics page tabs: a light band under the mouse, a blue underline when selected.
std::vector<PictureRecipe> DebugTabs() {
  const QSize size(96, 36);
  return {{"debug_tab_over.png", size,
           [](QPainter& p, const QSize& s) { draw::RoundRect(p, QRectF(0, 2, s.width(), s.height() - 4), 4, kHover); }},
          {"debug_tab_selected.png", size, [](QPainter& p, const QSize& s) {
             draw::RoundRect(p, QRectF(12, s.height() - 3, s.width() - 24, 3), 1.5, kPrimary);
           }}};
}

// The teacher's photo until the real one is there: a person on the video colour.
void DefaultPhoto(QPainter& p, const QSize& s) {
  p.fillRect(QRectF(0, 0, s.width(), s.height()), kVideoBack);
  double side = s.width() * 0.6;
  glyph::Person(p, QRectF((s.width() - side) / 2, (s.height() - side) / 2, side, side), QColor(0x9A, 0xA4, 0xB1));
}

std::vector<PictureRecipe> All() {
  std::vector<PictureRecipe> all;
  Append(all, QuizOptions());
  Append(all, LineOptions());
  Append(all, DebugTabs());
  Append(all, FilledButton("dlg_btn_plain", 88, 30, kPanel, kHover, kPressed, kBorder));
  Append(all, IconButton("dlg_hide", 28, glyph::Minimise, kTextSecondary, kHover, kPressed, kPrimary));
  all.push_back({"teacher_default.png", QSize(112, 140), DefaultPhoto});
  return all;
}

const CPictureBook::Entry g_dialogs(All());

}  // namespace
