// Pictures of the classroom window, its tray menu and its animations.
#include "CPictureBook.h"
#include "Draw.h"
#include "Glyphs.h"
#include "Palette.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>

using namespace palette;

namespace {

// Pads to two digits, 7 to "07" and 12 to "12", for the frame numbers in file names. n must not be
// negative.
std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Takes more by value and moves its recipes out, so a temporary list is handed over without
// copying names or paint functions.
void Append(std::vector<PictureRecipe>& to, std::vector<PictureRecipe> more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// Title bar buttons: white glyphs on the dark bar.
std::vector<PictureRecipe> TitleButtons() {
  std::vector<PictureRecipe> all;
  const QColor ink(0xFF, 0xFF, 0xFF, 0xDD);
  Append(all, IconButton("min", 32, glyph::Minimise, ink, kTitleHover, kTitlePressed));
  Append(all, IconButton("max", 32, glyph::Maximise, ink, kTitleHover, kTitlePressed));
  Append(all, IconButton("restore", 32, glyph::Restore, ink, kTitleHover, kTitlePressed));
  // Close turns red instead of the bar's own hover colour; darker(115) divides the brightness by
  // 1.15 for the pressed state.
  Append(all, IconButton("close", 32, glyph::Close, ink, kDanger, kDanger.darker(115)));
  Append(all, IconButton("help", 32, glyph::Help, ink, kTitleHover, kTitlePressed));
  Append(all, IconButton("update", 32, glyph::Update, ink, kTitleHover, kTitlePressed));
  Append(all, IconButton("netline", 32, glyph::Signal, ink, kTitleHover, kTitlePressed));
  return all;
}

// Light panel buttons: grey glyphs that turn blue under the mouse.
std::vector<PictureRecipe> PanelButtons() {
  std::vector<PictureRecipe> all;
  // Gives these buttons one colour set. The trailing kPrimary is the extra glyph colour that the
  // title buttons leave out.
  auto add = [&](const std::string& stem, int size, Glyph g) {
    Append(all, IconButton(stem, size, g, kTextSecondary, kHover, kPressed, kPrimary));
  };
  add("face", 28, glyph::Smile);
  add("voiceinput", 28, glyph::Microphone);
  add("textinput", 28, glyph::Keyboard);
  add("micselect", 28, glyph::Gear);
  add("teacherinfo", 28, glyph::Info);
  add("prevpage", 28, glyph::ChevronLeft);
  add("nextpage", 28, glyph::ChevronRight);
  // The arrow follows the side named in the stem, not the action: contract_left and expand_left
  // both point left.
  add("contract_left", 24, glyph::ChevronLeft);
  add("expand_right", 24, glyph::ChevronRight);
  add("contract_right", 24, glyph::ChevronRight);
  add("expand_left", 24, glyph::ChevronLeft);
  add("fullscreen", 28, glyph::FullScreen);
  add("switchdesk", 28, glyph::Monitor);
  add("whiteboard", 28, glyph::Board);
  add("mydoc", 28, glyph::Document);
  add("uploaddoc", 28, glyph::Upload);
  add("playvideo", 28, glyph::Film);
  add("search", 24, glyph::Search);
  add("closesearch", 24, glyph::Close);
  add("speaker", 24, glyph::Speaker);
  add("speaker_muted", 24, glyph::SpeakerMuted);
  add("play", 24, glyph::Play);
  add("pause", 24, glyph::Pause);
  add("stop", 24, glyph::Stop);
  Append(all, IconButton("praise", 28, glyph::ThumbUp, kWarning, kHover, kPressed));
  // Uses the same two reds and the same 28 px as btn_hangup in TextButtons; change them together
  // or the two buttons stop matching.
  Append(all, IconButton("hangup", 28, glyph::HangUp, Qt::white, kDanger.lighter(110), kDanger.darker(110)));
  return all;
}

std::vector<PictureRecipe> TextButtons() {
  std::vector<PictureRecipe> all;
  Append(all, FilledButton("btn_primary", 72, 32, kPrimary, kPrimaryHover, kPrimaryPressed));
  Append(all, FilledButton("btn_primary_wide", 120, 32, kPrimary, kPrimaryHover, kPrimaryPressed));
  // The plain buttons pass a border colour as well, which the filled ones do without.
  Append(all, FilledButton("btn_plain", 72, 32, kPanel, kHover, kPressed, kBorder));
  Append(all, FilledButton("btn_plain_wide", 120, 32, kPanel, kHover, kPressed, kBorder));
  Append(all, FilledButton("btn_hangup", 28, 28, kDanger, kDanger.lighter(110), kDanger.darker(110)));
  return all;
}

// The live lamp: grey when off, green with a soft halo when on.
std::vector<PictureRecipe> ClassStateLamps() {
  return {
      {"class_state_0.png", QSize(14, 14),
       [](QPainter& p, const QSize&) { draw::Circle(p, QPointF(7, 7), 4.5, QColor(0x9A, 0xA4, 0xB1)); }},
      {"class_state_1.png", QSize(14, 14),
       [](QPainter& p, const QSize&) {
         // The halo comes first, or it would tint the lamp. Its radius of 7 just fills the 14 px
         // picture, and the colour is rebuilt from its channels to give it an alpha of 70.
         draw::Circle(p, QPointF(7, 7), 7, QColor(kSuccess.red(), kSuccess.green(), kSuccess.blue(), 70));
         draw::Circle(p, QPointF(7, 7), 4.5, kSuccess);
       }},
  };
}

// A note whose three bars rise and fall: frame `frame` of 20.
void MusicFrame(QPainter& p, const QSize& s, int frame) {
  glyph::Note(p, QRectF(0, 0, s.width() * 0.62, s.height()), kPrimary);
  for (int bar = 0; bar < 3; ++bar) {
    // The bars run a third of a turn apart, and 20 frames make one full turn, so frame 19 leads
    // smoothly back to frame 0.
    double phase = (frame / 20.0 + bar / 3.0) * 2 * M_PI;
    // The height swings between 0.25 and 0.65 of the picture. The first bar has 0.45 * 28 = 12.6
    // px at frame 0 and reaches its peak of 18.2 px at frame 5.
    double h = s.height() * (0.25 + 0.2 * (1 + std::sin(phase)));
    double x = s.width() * (0.66 + bar * 0.11);
    // Bars stand on a common line at 0.8 of the height and grow upward, so the tallest starts at
    // 0.15.
    draw::RoundRect(p, QRectF(x, s.height() * 0.8 - h, s.width() * 0.07, h), 1, kPrimary);
  }
}

std::vector<PictureRecipe> MusicFrames() {
  std::vector<PictureRecipe> all;
  // The count must match the 20.0 in MusicFrame, or the animation jumps when it repeats.
  for (int frame = 0; frame < 20; ++frame)
    all.push_back({"btn_playmusic_" + Two(frame) + ".png", QSize(28, 28),
                   [frame](QPainter& p, const QSize& s) { MusicFrame(p, s, frame); }});
  return all;
}

// The talking-level graph beside the microphone: "audio_graph.png" is quiet, 1 to 6 louder.
void AudioGraph(QPainter& p, const QSize& s, int level) {
  static const double kShape[5] = {0.5, 0.8, 1.0, 0.8, 0.5};
  for (int bar = 0; bar < 5; ++bar) {
    // Level 0 leaves 0.15 * 20 = 3 px, so with a width of 3 and a radius of 1.5 each bar becomes a
    // dot. At level 6 the middle bar has 0.85 * 20 = 17 px and the outer ones 10.
    double h = s.height() * (0.15 + 0.7 * kShape[bar] * level / 6.0);
    double x = 2 + bar * (s.width() - 4) / 5.0;
    draw::RoundRect(p, QRectF(x, (s.height() - h) / 2, 3, h), 1.5, level ? kSuccess : kTextHint);
  }
}

std::vector<PictureRecipe> AudioGraphs() {
  std::vector<PictureRecipe> all{
      {"audio_graph.png", QSize(28, 20), [](QPainter& p, const QSize& s) { AudioGraph(p, s, 0); }}};
  for (int level = 1; level <= 6; ++level)
    all.push_back({"audio_graph" + std::to_string(level) + ".png", QSize(28, 20),
                   [level](QPainter& p, const QSize& s) { AudioGraph(p, s, level); }});
  return all;
}

// Teacher video area placeholders: the desktop share background and a teacher silhouette.
void VideoBack(QPainter& p, const QSize& s) {
  // The backdrop of all the placeholders below. It fills the whole picture, which the .jpg ones
  // need because that format has no transparency.
  QLinearGradient fill(0, 0, 0, s.height());
  fill.setColorAt(0, kVideoBack.lighter(115));
  fill.setColorAt(1, kVideoBack);
  p.fillRect(QRect(QPoint(0, 0), s), fill);
}

void TeacherSilhouette(QPainter& p, const QSize& s) {
  VideoBack(p, s);
  QColor figure(0xFF, 0xFF, 0xFF, 0x38);
  double cx = s.width() / 2.0;
  draw::Circle(p, QPointF(cx, s.height() * 0.4), s.height() * 0.14, figure);
  QPainterPath body;
  // The ellipse reaches 0.86 + 0.24 = 1.1 of the height, so the lower edge cuts it into shoulders.
  // Its top at 0.62 stays clear of the head, which ends at 0.54; overlapping translucent shapes
  // would show a brighter patch.
  body.addEllipse(QPointF(cx, s.height() * 0.86), s.width() * 0.2, s.height() * 0.24);
  p.fillPath(body, figure);
}

void DeskBack(QPainter& p, const QSize& s) {
  VideoBack(p, s);
  QColor line(0xFF, 0xFF, 0xFF, 0x30);
  p.setPen(draw::Stroke(line, 4));
  // The frame ends at 0.28 + 0.32 = 0.6 of the height; the stand runs from there to the foot at
  // 0.7.
  QRectF screen(s.width() * 0.3, s.height() * 0.28, s.width() * 0.4, s.height() * 0.32);
  p.drawRoundedRect(screen, 6, 6);
  p.drawLine(QPointF(s.width() * 0.5, screen.bottom()), QPointF(s.width() * 0.5, s.height() * 0.7));
  p.drawLine(QPointF(s.width() * 0.42, s.height() * 0.7), QPointF(s.width() * 0.58, s.height() * 0.7));
}

// Voice-only lesson: a microphone with rings that grow over four frames.
void VoiceFrame(QPainter& p, const QSize& s, int frame) {
  VideoBack(p, s);
  double side = s.height() * 0.36;
  QRectF box((s.width() - side) / 2, (s.height() - side) / 2, side, side);
  glyph::Microphone(p, box, QColor(0xFF, 0xFF, 0xFF, 0xCC));
  // Frame 0 has no ring and frame 3 has three. At 240 px height side is 86.4, so the radii are
  // about 62, 77 and 92, still inside the half height of 120, while the alpha falls from 78 to 60
  // to 42.
  for (int ring = 1; ring <= frame; ++ring) {
    double r = side * (0.55 + 0.17 * ring);
    p.setPen(draw::Stroke(QColor(0xFF, 0xFF, 0xFF, 0x60 - ring * 0x12), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box.center(), r, r);
  }
}

std::vector<PictureRecipe> VideoPlaceholders() {
  std::vector<PictureRecipe> all{{"deskbk.jpg", QSize(320, 240), DeskBack},
                                 {"teacher.jpg", QSize(320, 240), TeacherSilhouette}};
  for (int frame = 0; frame < 4; ++frame)
    all.push_back({"voice_" + std::to_string(frame) + ".png", QSize(320, 240),
                   [frame](QPainter& p, const QSize& s) { VoiceFrame(p, s, frame); }});
  return all;
}

// A ring of eight dots, one of them bright: frame `frame` of 4 of a loading spinner.
void SpinnerFrame(QPainter& p, const QSize& s, int frame, const QColor& color) {
  QPointF c(s.width() / 2.0, s.height() / 2.0);
  double radius = std::min(s.width(), s.height()) * 0.36;
  for (int dot = 0; dot < 8; ++dot) {
    // Subtracting a quarter turn puts dot 0 at the top; as y grows downward, the following dots go
    // clockwise.
    double angle = dot * M_PI / 4 - M_PI / 2;
    // The brightest dot, age 0, is number frame * 2, so each frame moves it a quarter turn. Adding
    // 16 keeps the left side of % positive, since C++ would give a negative remainder: dot 0 in
    // frame 3 gives 10 % 8 = 2.
    int age = (dot - frame * 2 + 16) % 8;
    QColor ink = color;
    // The oldest dot, age 7, still has an alpha of 255 - 182 = 73 and a size factor of 0.136, so
    // no dot vanishes.
    ink.setAlpha(255 - age * 26);
    draw::Circle(p, c + QPointF(std::cos(angle), std::sin(angle)) * radius, radius * (0.22 - age * 0.012), ink);
  }
}

std::vector<PictureRecipe> Spinners() {
  std::vector<PictureRecipe> all;
  // Four frames of a quarter turn each close the circle. Both spinners share the drawing and
  // differ only in colour.
  for (int frame = 0; frame < 4; ++frame) {
    all.push_back({"LoginLoading" + std::to_string(frame) + ".png", QSize(64, 64),
                   [frame](QPainter& p, const QSize& s) { SpinnerFrame(p, s, frame, kPrimary); }});
    all.push_back({"Relogin" + std::to_string(frame) + ".png", QSize(64, 64),
                   [frame](QPainter& p, const QSize& s) { SpinnerFrame(p, s, frame, kWarning); }});
  }
  return all;
}

std::vector<PictureRecipe> Badges() {
  // Returns a painter for the given dot colour. dot is captured by value because the inner lambda
  // outlives this call.
  auto teacherBadge = [](QColor dot) {
    return [dot](QPainter& p, const QSize& s) {
      glyph::Person(p, QRectF(0, 0, s.width(), s.height()), kTextSecondary);
      // The white disc goes under the dot and shows as a rim: at 20 px the radii are 4 and 2.8,
      // which leaves 1.2 px between the dot and the figure.
      draw::Circle(p, QPointF(s.width() * 0.78, s.height() * 0.76), s.width() * 0.2, Qt::white);
      draw::Circle(p, QPointF(s.width() * 0.78, s.height() * 0.76), s.width() * 0.14, dot);
    };
  };
  return {
      {"teacher_online.png", QSize(20, 20), teacherBadge(kSuccess)},
      {"teacher_leave.png", QSize(20, 20), teacherBadge(QColor(0x9A, 0xA4, 0xB1))},
      {"praise.png", QSize(18, 18),
       [](QPainter& p, const QSize& s) { glyph::ThumbUp(p, QRectF(0, 0, s.width(), s.height()), kWarning); }},
      // The collapsed bar offers to expand, the expanded one to collapse.
      {"hideTopMsg.png", QSize(27, 24),
       [](QPainter& p, const QSize& s) {
         // The box uses the height for both sides, so the arrow keeps its shape in a picture wider
         // than it is high: 24 px from x 2 to 26 of 27.
         glyph::ChevronDown(p, QRectF(2, 0, s.height(), s.height()), kTextSecondary);
       }},
      {"showTopMsg.png", QSize(27, 24),
       [](QPainter& p, const QSize& s) { glyph::ChevronUp(p, QRectF(2, 0, s.height(), s.height()), kTextSecondary); }},
      {"mic_level.png", QSize(51, 8),
       [](QPainter& p, const QSize& s) { draw::RoundRect(p, QRectF(0, 1, s.width(), s.height() - 2), 3, kSuccess); }},
      {"switch_tip.png", QSize(180, 40),
       [](QPainter& p, const QSize& s) {
         // The box starts at y 6 to leave room for the pointer, whose tip touches the top edge 20
         // px from the right.
         QPainterPath bubble;
         bubble.addRoundedRect(QRectF(0, 6, s.width(), s.height() - 6), 4, 4);
         bubble.moveTo(s.width() - 26, 7);
         bubble.lineTo(s.width() - 20, 0);
         bubble.lineTo(s.width() - 14, 7);
         p.fillPath(bubble.simplified(), QColor(0x1F, 0x2D, 0x3D, 0xE6));
       }},
  };
}

// The product mark: a rounded blue square with an open book; window and tray icon.
void Logo(QPainter& p, const QSize& s) {
  // All measures are fractions of the size, so one painter serves both icons: the stroke is 4 px
  // at 64 and about 1.4 px at 22.
  draw::RoundRect(p, QRectF(0, 0, s.width(), s.height()), s.width() * 0.22, kPrimary);
  p.setPen(draw::Stroke(Qt::white, s.width() / 16.0));
  p.setBrush(Qt::NoBrush);
  double w = s.width(), h = s.height();
  QPainterPath book;
  // One continuous line: from the top of the spine around the left page to its foot, around the
  // right page, mirrored about the middle, back to the top, and last down the spine itself.
  book.moveTo(w * 0.5, h * 0.34);
  book.cubicTo(w * 0.42, h * 0.28, w * 0.3, h * 0.27, w * 0.2, h * 0.3);
  book.lineTo(w * 0.2, h * 0.72);
  book.cubicTo(w * 0.3, h * 0.69, w * 0.42, h * 0.7, w * 0.5, h * 0.76);
  book.cubicTo(w * 0.58, h * 0.7, w * 0.7, h * 0.69, w * 0.8, h * 0.72);
  book.lineTo(w * 0.8, h * 0.3);
  book.cubicTo(w * 0.7, h * 0.27, w * 0.58, h * 0.28, w * 0.5, h * 0.34);
  book.lineTo(w * 0.5, h * 0.76);
  p.drawPath(book);
}

std::vector<PictureRecipe> Logos() {
  return {{"logo.png", QSize(64, 64), Logo}, {"logo_small.png", QSize(22, 22), Logo}};
}

std::vector<PictureRecipe> All() {
  std::vector<PictureRecipe> all;
  // An initializer list hands out const elements, so auto makes a copy that may be moved from;
  // with a reference, std::move would quietly copy instead.
  for (auto part : {TitleButtons(), PanelButtons(), TextButtons(), ClassStateLamps(), MusicFrames(), AudioGraphs(),
                    VideoPlaceholders(), Spinners(), Badges(), Logos()})
    Append(all, std::move(part));
  return all;
}

// Entries of one source are constructed from top to bottom, so these recipes come before the
// sliders and the tabs.
const CPictureBook::Entry g_classroom(All());

}  // namespace

namespace {

// Sliders: a thin track, its filled part and a round knob.
void Track(QPainter& p, const QSize& s, const QColor& color) {
  // A 4 px bar in the middle of the height, y 6 to 10 of 16. Track and fill have the same size, so
  // they line up when laid over each other.
  draw::RoundRect(p, QRectF(0, s.height() / 2.0 - 2, s.width(), 4), 2, color);
}

const CPictureBook::Entry g_sliders({
    {"slider_track.png", QSize(200, 16), [](QPainter& p, const QSize& s) { Track(p, s, kBorder); }},
    {"slider_fill.png", QSize(200, 16), [](QPainter& p, const QSize& s) { Track(p, s, kPrimary); }},
    {"slider_thumb.png", QSize(14, 14),
     [](QPainter& p, const QSize& s) {
       draw::Circle(p, QPointF(s.width() / 2.0, s.height() / 2.0), 6.5, Qt::white);
       // The 2 px pen on a radius of 5.5 covers 4.5 to 6.5 and so ends flush with the white disc.
       p.setPen(QPen(kPrimary, 2));
       p.setBrush(Qt::NoBrush);
       p.drawEllipse(QPointF(s.width() / 2.0, s.height() / 2.0), 5.5, 5.5);
     }},
});

}  // namespace

namespace {

// Tabs: the selected one is underlined in the primary colour.
void TabUnderline(QPainter& p, const QSize& s) {
  // Centred, so in a 70 px tab the line runs from x 23 to 47, in the last three rows.
  double width = 24;
  draw::RoundRect(p, QRectF((s.width() - width) / 2, s.height() - 3, width, 3), 1.5, kPrimary);
}

// Small toggles under the chat: a pill, light blue when on.
std::vector<PictureRecipe> Pills() {
  std::vector<PictureRecipe> all;
  // Each width gets three state pictures. The painters read the width from s and need no capture;
  // the radius of 12, half the 24 px height, makes the ends full half circles.
  for (int width : {72, 90}) {
    std::string size = std::to_string(width);
    all.push_back({"pill_" + size + "_normal.png", QSize(width, 24),
                   [](QPainter& p, const QSize& s) { draw::RoundRect(p, QRectF(0, 0, s.width(), s.height()), 12, kBackground); }});
    all.push_back({"pill_" + size + "_over.png", QSize(width, 24),
                   [](QPainter& p, const QSize& s) { draw::RoundRect(p, QRectF(0, 0, s.width(), s.height()), 12, kHover); }});
    all.push_back({"pill_" + size + "_selected.png", QSize(width, 24),
                   [](QPainter& p, const QSize& s) { draw::RoundRect(p, QRectF(0, 0, s.width(), s.height()), 12, kPressed); }});
  }
  all.push_back({"tab_underline.png", QSize(70, 36), TabUnderline});
  return all;
}

const CPictureBook::Entry g_tabs(Pills());

}  // namespace
