// Pictures of the chat: membership badges, device icons, the voice bubble and its speaker
// frames, and the emoticons listed in face/list.txt.
#include "CPictureBook.h"
#include "Draw.h"
#include "Glyphs.h"
#include "Palette.h"

#include <QPainterPath>

#include <cstring>

#include <cmath>

using namespace palette;

namespace {

// File names run from 1 to this count, while Face gets n from 0 to 31.
constexpr int kFaceCount = 32;
const QColor kGold{0xFB, 0xCD, 0x00};
const QColor kVoiceBubble{0x3A, 0x4A, 0x5C};

// A rounded badge with one or two letters, for the membership levels.
PictureRecipe Badge(const char* name, QColor fill, const char* letters) {
  // letters is captured as a bare pointer, so it must outlive the recipe, as the string literals
  // passed by All do. Two letters get the smaller font to fit the 18 px badge.
  return {name, QSize(18, 18), [fill, letters](QPainter& p, const QSize& s) {
            draw::RoundRect(p, draw::Inner(s, 1), 4, fill);
            QFont font("Noto Sans", std::strlen(letters) > 1 ? 6 : 8, QFont::Bold);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRectF(0, 0, s.width(), s.height()), Qt::AlignCenter, letters);
          }};
}

// The body is centred by its width: in an 18 px picture a width of 9 starts at x 4.5 and a width
// of 14 at x 2.
void Phone(QPainter& p, const QSize& s, double width, QColor body) {
  QRectF rc((s.width() - width) / 2.0, 1.5, width, s.height() - 3.0);
  draw::RoundRect(p, rc, 2.5, body);
  // The screen stops 3.5 px above the lower edge, which leaves room for the round button centred
  // 1.8 px above that edge.
  draw::RoundRect(p, rc.adjusted(1.5, 2.5, -1.5, -3.5), 1, kVideoBack);
  draw::Circle(p, QPointF(rc.center().x(), rc.bottom() - 1.8), 0.9, Qt::white);
}

// The size is ignored: the coordinates are fixed for the 18 by 18 picture All asks for.
void Android(QPainter& p, const QSize&) {
  QColor green{0x3D, 0xDC, 0x84};
  p.setPen(Qt::NoPen);
  p.setBrush(green);
  // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock, so 0 to 180
  // * 16 is the upper half: a dome whose flat side lies at y 8.5, just above the body at 9.
  p.drawPie(QRectF(3, 3, 12, 11), 0, 180 * 16);
  p.drawRoundedRect(QRectF(3, 9, 12, 7), 1.5, 1.5);
  draw::Circle(p, QPointF(6.5, 6.5), 0.9, kVideoBack);
  draw::Circle(p, QPointF(11.5, 6.5), 0.9, kVideoBack);
  p.setPen(draw::Stroke(green, 1.2));
  p.drawLine(QPointF(5, 3), QPointF(4, 1.5));
  p.drawLine(QPointF(13, 3), QPointF(14, 1.5));
}

// Also fixed to 18 by 18. The pale bubble is painted after the green one and covers its lower
// right part.
void Weixin(QPainter& p, const QSize&) {
  QColor green{0x2D, 0xC1, 0x00};
  p.setPen(Qt::NoPen);
  p.setBrush(green);
  p.drawEllipse(QRectF(1, 2, 11, 9));
  p.setBrush(QColor(0xE8, 0xF8, 0xE1));
  p.drawEllipse(QRectF(6, 7, 11, 9));
  draw::Circle(p, QPointF(4.5, 6), 0.9, Qt::white);
  draw::Circle(p, QPointF(8.5, 6), 0.9, Qt::white);
  draw::Circle(p, QPointF(9.7, 11.3), 0.8, green);
  draw::Circle(p, QPointF(13.3, 11.3), 0.8, green);
}

// Only the bubble stretches with the width, so one painter serves both the 110 and the 160 px
// picture. The tail reaches x 7 while the bubble starts at 6; the overlap lets united() join them
// into one outline without a seam.
void VoiceBack(QPainter& p, const QSize& s) {
  QPainterPath bubble;
  bubble.addRoundedRect(QRectF(6, 1, s.width() - 7, s.height() - 2), 8, 8);
  QPainterPath tail;
  tail.moveTo(7, s.height() / 2.0 - 5);
  tail.lineTo(0.5, s.height() / 2.0);
  tail.lineTo(7, s.height() / 2.0 + 5);
  p.setPen(Qt::NoPen);
  p.setBrush(kVoiceBubble);
  p.drawPath(bubble.united(tail));
}

// The speaker with `waves` arcs (1 to 3), pointing right.
void Speaker(QPainter& p, const QSize& s, int waves) {
  p.setPen(Qt::NoPen);
  p.setBrush(kGold);
  draw::Circle(p, QPointF(2.5, s.height() / 2.0), 2, kGold);
  p.setPen(draw::Stroke(kGold, 1.6));
  p.setBrush(Qt::NoBrush);
  // Draws at most two arcs, with radii 3.5 and 7, each spanning 50 degrees to either side of three
  // o'clock.
  for (int wave = 1; wave < waves + 1 && wave <= 2; ++wave) {
    double r = 3.5 * wave;
    p.drawArc(QRectF(2.5 - r, s.height() / 2.0 - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
  }
  // A radius of 3.5 * 3 = 10.5 would reach x 13 in a picture 12 px wide; 9.5 ends exactly at the
  // edge. The narrower 45 degrees keep the arc's ends and their stroke inside the 16 px height.
  if (waves >= 3) {
    double r = 9.5;
    p.drawArc(QRectF(2.5 - r, s.height() / 2.0 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
  }
}

// At 12 by 16 the disc covers y 2.5 to 13.5, so the exclamation mark's line (4 to 9.5) and its dot
// (centred at 12.2) stay inside.
void SpeakerFailed(QPainter& p, const QSize& s) {
  draw::Circle(p, QPointF(s.width() / 2.0, s.height() / 2.0), s.width() / 2.0 - 0.5, kDanger);
  p.setPen(draw::Stroke(Qt::white, 1.6));
  p.drawLine(QPointF(s.width() / 2.0, 4), QPointF(s.width() / 2.0, s.height() / 2.0 + 1.5));
  draw::Circle(p, QPointF(s.width() / 2.0, s.height() / 2.0 + 4.2), 0.9, Qt::white);
}

// Emoticon n: a round face whose colour, eyes and mouth vary with n.
void Face(QPainter& p, const QSize& s, int n) {
  static const QColor kSkins[] = {{0xFF, 0xD2, 0x4D}, {0xFF, 0xC1, 0x4D}, {0xFF, 0xB3, 0x80}, {0xA8, 0xE0, 0x63}};
  // The colour changes every eight faces, the eyes with each face and the mouth every four, so the
  // 32 faces all differ. For n = 29: colour 3, eyes 1, mouth 1 + 3 * 2 = 7, which the switch folds
  // to 7 % 6 = 1, the open mouth.
  QColor skin = kSkins[(n / 8) % 4];
  QColor ink{0x5A, 0x3A, 0x1E};
  QPointF c(s.width() / 2.0, s.height() / 2.0);
  double r = s.width() / 2.0 - 2;
  p.setPen(draw::Stroke(skin.darker(125), 1.2));
  p.setBrush(skin);
  p.drawEllipse(c, r, r);
  // y grows downward, so the negative ey puts the eyes above the centre; the loop mirrors them
  // with side.
  double ex = r * 0.38, ey = -r * 0.2;
  int eyes = n % 4;
  p.setBrush(ink);
  p.setPen(draw::Stroke(ink, 1.6));
  for (int side : {-1, 1}) {
    QPointF e = c + QPointF(side * ex, ey);
    if (eyes == 0)
      p.drawEllipse(e, 1.6, 2.2);
    else if (eyes == 1)
      p.drawArc(QRectF(e.x() - 2.5, e.y() - 1.5, 5, 4), 20 * 16, 140 * 16);
    else if (eyes == 2)
      p.drawLine(e - QPointF(2.2, 0), e + QPointF(2.2, 0));
    else
      p.drawEllipse(e, 2.4, 2.4);
  }
  p.setBrush(Qt::NoBrush);
  int mouth = (n / 4) % 2 + ((n / 8) % 4) * 2;
  QRectF m(c.x() - r * 0.45, c.y() + r * 0.05, r * 0.9, r * 0.6);
  switch (mouth % 6) {
    // 200 to 340 degrees is the lower part of the ellipse, a smile. Case 3 takes the upper part,
    // 20 to 160, for a frown and moves it down, since that arc lies at the top of the box.
    case 0: p.drawArc(m, 200 * 16, 140 * 16); break;
    case 1:
      p.setBrush(QColor(0xC0, 0x39, 0x2B));
      p.drawChord(m, 180 * 16, 180 * 16);
      break;
    case 2: p.drawLine(QPointF(m.left() + 2, m.center().y()), QPointF(m.right() - 2, m.center().y())); break;
    case 3: p.drawArc(m.translated(0, r * 0.35), 20 * 16, 140 * 16); break;
    case 4: p.drawEllipse(QPointF(m.center().x(), m.center().y()), 2.5, 3); break;
    // Reached for mouth 5: the smile of case 0 with two half-transparent cheeks.
    default:
      p.drawArc(m, 200 * 16, 140 * 16);
      p.setBrush(QColor(0xFF, 0x7A, 0x8A, 160));
      p.setPen(Qt::NoPen);
      p.drawEllipse(c + QPointF(-r * 0.62, r * 0.15), 2.6, 1.8);
      p.drawEllipse(c + QPointF(r * 0.62, r * 0.15), 2.6, 1.8);
      break;
  }
}

// A raised hand: palm and four fingers, for the member list.
void RaisedHand(QPainter& p, const QSize& s) {
  p.setPen(Qt::NoPen);
  p.setBrush(kWarning);
  double w = s.width(), h = s.height();
  p.drawRoundedRect(QRectF(w * 0.22, h * 0.45, w * 0.56, h * 0.45), 3, 3);
  // The fingers reach down into the palm, so no gap shows. The last one ends at 0.22 + 3 * 0.145 +
  // 0.12 = 0.775 of the width, just inside the palm's right edge at 0.78; the outer two start
  // lower and look shorter.
  for (int finger = 0; finger < 4; ++finger)
    p.drawRoundedRect(QRectF(w * (0.22 + finger * 0.145), h * (finger == 0 || finger == 3 ? 0.2 : 0.08), w * 0.12,
                             h * 0.5),
                      1.5, 1.5);
  p.drawRoundedRect(QRectF(w * 0.05, h * 0.5, w * 0.3, h * 0.14), 1.5, 1.5);  // thumb
}

std::vector<PictureRecipe> All() {
  std::vector<PictureRecipe> all{
      Badge("vip_icon.png", kWarning, "V"),
      Badge("svip_icon.png", kDanger, "S"),
      Badge("vipsvip_icon.png", QColor(0x8E, 0x44, 0xAD), "SV"),
      {"ios_icon.png", QSize(18, 18), [](QPainter& p, const QSize& s) { Phone(p, s, 9, QColor(0xC8, 0xCE, 0xD6)); }},
      {"ipad_icon.png", QSize(18, 18), [](QPainter& p, const QSize& s) { Phone(p, s, 14, QColor(0xC8, 0xCE, 0xD6)); }},
      {"android_icon.png", QSize(18, 18), Android},
      {"weixin.png", QSize(18, 18), Weixin},
      {"Mp3Back1.png", QSize(110, 30), VoiceBack},
      {"Mp3Back2.png", QSize(160, 30), VoiceBack},
      {"Mp3Tip.png", QSize(10, 10), [](QPainter& p, const QSize& s) {
         draw::Circle(p, QPointF(s.width() / 2.0, s.height() / 2.0), 4, kDanger);
       }},
      {"mp3PlayFail.png", QSize(12, 16), SpeakerFailed},
      {"member_hand.png", QSize(18, 18), RaisedHand},
      {"member_mic_on.png", QSize(18, 18),
       [](QPainter& p, const QSize& s) { glyph::Microphone(p, QRectF(0, 0, s.width(), s.height()), kSuccess); }},
      {"member_mic_off.png", QSize(18, 18),
       [](QPainter& p, const QSize& s) { glyph::Microphone(p, QRectF(0, 0, s.width(), s.height()), kBorder); }},
  };
  for (int frame = 1; frame <= 3; ++frame)
    all.push_back({"mp3Play" + std::to_string(frame) + ".png", QSize(12, 16),
                   [frame](QPainter& p, const QSize& s) { Speaker(p, s, frame); }});
  // The loop variable is captured by value, as the recipe is painted long after the loop has
  // ended.
  for (int n = 1; n <= kFaceCount; ++n)
    all.push_back({"face/" + std::to_string(n) + ".png", QSize(28, 28),
                   [n](QPainter& p, const QSize& s) { Face(p, s, n - 1); }});
  return all;
}

// Its constructor registers the recipes during static initialisation, so nothing has to call this
// source; it only has to be linked in.
const CPictureBook::Entry g_chat(All());

}  // namespace
