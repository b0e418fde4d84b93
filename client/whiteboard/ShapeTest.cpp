// Shape records become controls that lie on the right spot of the page and paint the
// right pixels, at any scale, whatever the record holds.
#include "CDrawArrow.h"
#include "CDrawCircle.h"
#include "CDrawFactory.h"
#include "CDrawText.h"
#include "WhiteboardTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace wbtest;

namespace {

// Record coordinates count in pixels of this 800 by 600 picture, so a rig of the same size shows
// shapes at scale one and a rig of 400 by 300 halves them.
const RECT kImage{0, 0, 800, 600};
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

// A kind the factory refuses gives null and leaves the board as it was. Otherwise the returned
// pointer refers to the control now on the rig's board, so use it only while the rig lives.
CControlUI* AddShape(CPaintRig& rig, const ShapeRecord& record) {
  CControlUI* control = CDrawFactory::CreateDraw(record, kImage);
  if (control)
    rig.Board()->Add(control);
  return control;
}

}  // namespace

TEST(ShapeModel, PenWidthFollowsTheLineWidthBands) {
  // The pen does not simply grow with the line width: it is 3 up to 4, 5 for 5 and 6, 7 from 7 to
  // 10, and back to 5 from 11 on. The entries sit on the edges of these bands.
  const std::pair<int, int> table[] = {{0, 3}, {3, 3}, {4, 3}, {5, 5}, {6, 5}, {7, 7}, {10, 7}, {11, 5}, {15, 5}};
  for (auto [lineWidth, pen] : table)
    EXPECT_EQ(CDraw::PenWidthFor(lineWidth), pen) << lineWidth;
}

TEST(ShapeModel, FactoryTagsAndDisablesKnownKindsAndRefusesOthers) {
  for (unsigned type = 1; type <= 6; ++type) {
    // These controls never go to a board, so the test has to free them itself.
    std::unique_ptr<CControlUI> control(CDrawFactory::CreateDraw(Shape(type, 0, 0, 10, 10, {}), kImage));
    ASSERT_TRUE(control) << type;
    EXPECT_EQ(control->GetTag(), type);
    EXPECT_FALSE(control->IsEnabled());
    EXPECT_FALSE(control->IsMouseEnabled());
  }
  // 0 and 7 are the neighbours of the valid range 1 to 6.
  EXPECT_EQ(CDrawFactory::CreateDraw(Shape(0, 0, 0, 10, 10, {}), kImage), nullptr);
  EXPECT_EQ(CDrawFactory::CreateDraw(Shape(7, 0, 0, 10, 10, {}), kImage), nullptr);
}

TEST(ShapeModel, ArrowHeadStrokesRunBackAtFortyFiveDegrees) {
  POINT left, right;
  // Each stroke goes 12 back from the tip and 12 to the side, which makes the 45 degrees: 100 - 12
  // = 88, and y is 12 or -12.
  CDrawArrow::HeadEnds(POINT{0, 0}, POINT{100, 0}, left, right);
  EXPECT_EQ(left.x, 88);
  EXPECT_EQ(left.y, 12);
  EXPECT_EQ(right.x, 88);
  EXPECT_EQ(right.y, -12);
}

TEST(ShapeModel, CircleOfAWideBoxReachesBeyondItsShortSides) {
  // The longer side is the diameter and the centre stays. The box is 100 by 40 around y = 120, so
  // the circle runs from 120 - 50 = 70 to 120 + 50 = 170.
  RECT square = CDrawCircle::CircleSquare(RECT{0, 100, 100, 140});
  EXPECT_EQ(square.left, 0);
  EXPECT_EQ(square.right, 100);
  EXPECT_EQ(square.top, 70);
  EXPECT_EQ(square.bottom, 170);
}

TEST(ShapePainting, EachKindPaintsItsStrokeAndNothingElse) {
  CPaintRig rig(SIZE{800, 600});
  AddShape(rig, Shape(1, 100, 100, 100, 100, {{0, 0}, {1, 1}}, kRed));              // line
  AddShape(rig, Shape(2, 300, 100, 100, 60, {}, kBlue, 10));                         // rectangle, pen 7
  AddShape(rig, Shape(3, 500, 100, 100, 100, {{0, 0}, {1, 0}, {1, 1}}, kRed));       // path
  AddShape(rig, Shape(5, 100, 300, 100, 0, {{0, 0}, {1, 0}}, kBlue));                // flat arrow
  AddShape(rig, Shape(6, 300, 300, 100, 40, {{0, 0}, {1, 1}}, kRed));                // circle
  QImage image = rig.Paint();

  EXPECT_TRUE(IsColor(image, 150, 150, kRed));  // on the diagonal
  EXPECT_FALSE(IsColor(image, 180, 120, kRed));
  // A line width of 10 gives pen 7, drawn inward from the left edge at 300. Columns 302 and 306
  // are therefore blue, while 298 lies outside.
  EXPECT_TRUE(IsColor(image, 302, 130, kBlue));  // inside-frame band of 7
  EXPECT_TRUE(IsColor(image, 306, 130, kBlue));
  EXPECT_FALSE(IsColor(image, 298, 130, kBlue));
  EXPECT_FALSE(IsColor(image, 350, 130, kBlue));  // never filled
  EXPECT_TRUE(IsColor(image, 550, 100, kRed));   // top edge of the path
  EXPECT_TRUE(IsColor(image, 600, 150, kRed));   // right edge
  EXPECT_FALSE(IsColor(image, 550, 150, kRed));
  EXPECT_TRUE(IsColor(image, 150, 300, kBlue));  // shaft of a box without height
  // The tip is at (200, 300) and the strokes end at (188, 312) and (188, 288), so these probes are
  // the middles of both strokes.
  EXPECT_TRUE(IsColor(image, 194, 306, kBlue));  // head strokes
  EXPECT_TRUE(IsColor(image, 194, 294, kBlue));
  // The box is centred on y = 320 and its width of 100 gives a radius of 50, so the circle spans
  // 270 to 370. The probes sit just inside both ends.
  EXPECT_TRUE(IsColor(image, 350, 271, kRed));   // circle top, 30 above the box
  EXPECT_TRUE(IsColor(image, 350, 368, kRed));   // circle bottom
  EXPECT_FALSE(IsColor(image, 350, 320, kRed));  // hollow
}

// A single point must not keep the control from being created; only its painting is left out.
TEST(ShapePainting, LineArrowAndCircleWithoutTwoPointsPaintNothing) {
  CPaintRig rig(SIZE{400, 300});
  for (unsigned type : {1u, 5u, 6u})
    ASSERT_TRUE(AddShape(rig, Shape(type, 50, 50, 200, 200, {{0.5f, 0.5f}}, kRed)));
  EXPECT_EQ(CountColor(rig.Paint(), RECT{0, 0, 400, 300}, kRed), 0);
}

TEST(ShapePainting, ShapesFollowThePictureScaleOnBothAxes) {
  // The factors are 400 / 800 = 0.5 and 150 / 600 = 0.25, so the box from (200, 200) to (400, 400)
  // lands on (100, 50) to (200, 100).
  CPaintRig rig(SIZE{400, 150});  // half the width, a quarter of the height
  CControlUI* rect = AddShape(rig, Shape(2, 200, 200, 200, 200, {}, kBlue));
  QImage image = rig.Paint();
  EXPECT_EQ(rect->GetPos().left, 100);
  EXPECT_EQ(rect->GetPos().top, 50);
  EXPECT_EQ(rect->GetPos().right, 200);
  EXPECT_EQ(rect->GetPos().bottom, 100);
  EXPECT_TRUE(IsColor(image, 101, 75, kBlue));
  EXPECT_FALSE(IsColor(image, 150, 75, kBlue));

  // The control already on the board must follow the new size without being created again. Both
  // factors are now 2, so left is 400 and bottom is 800. Positions are read after Paint, which
  // does the layout.
  rig.Resize(SIZE{1600, 1200});
  image = rig.Paint();
  EXPECT_EQ(rect->GetPos().left, 400);
  EXPECT_EQ(rect->GetPos().bottom, 800);
  EXPECT_TRUE(IsColor(image, 401, 600, kBlue));
}

TEST(ShapePainting, AnAreaTooSmallForThePictureFallsBackToScaleOne) {
  // A width of 5 would give a horizontal scale of 5 / 800, about 0.006, at which a shape vanishes.
  CPaintRig rig(SIZE{5, 600});
  auto* line = static_cast<CDraw*>(static_cast<CDrawControl*>(AddShape(rig, Shape(1, 1, 2, 3, 4, {{0, 0}, {1, 1}}))));
  rig.Paint();
  EXPECT_FLOAT_EQ(line->ScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(line->ScaleY(), 1.0f);
}

TEST(ShapePainting, AbsurdRecordsNeitherCrashNorPaintOutsideReason) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  CPaintRig rig(SIZE{400, 300});
  // Converting NaN, infinity or 1e30 to an integer is undefined in C++, so such values must be
  // dealt with before they become pixel positions. The records also cover negative sizes and a
  // broken point among good ones.
  const ShapeRecord absurd[] = {
      Shape(1, nan, nan, nan, nan, {{nan, nan}, {inf, -inf}}),
      Shape(2, 1e30f, -1e30f, 1e30f, 1e30f, {}),
      Shape(6, 10, 10, -500, -500, {{0, 0}, {1, 1}}),
      Shape(5, -inf, inf, inf, 1, {{0, 0}, {1e30f, 1e30f}}),
      Shape(6, 0, 0, 1e30f, 1e30f, {{0, 0}, {1, 1}}),
      Shape(3, 0, 0, inf, nan, {{0, 0}, {1, 1}, {nan, 2}}),
  };
  for (const ShapeRecord& record : absurd)
    ASSERT_TRUE(AddShape(rig, record));
  rig.Paint();

  // The points form 1000 sweeps from left to right that slowly move down the box; point 500500
  // lies at x = 0.5, y = 0.5005. The control may keep only kMaxPoints of them, yet the thinned
  // path must still cover a good part of the area.
  std::vector<ShapeRecord::Point> many(1000000);
  for (size_t i = 0; i < many.size(); ++i)
    many[i] = {static_cast<float>(i % 1000) / 1000.0f, static_cast<float>(i) / 1e6f};
  auto* path = static_cast<CDrawControl*>(AddShape(rig, Shape(3, 0, 0, 400, 300, std::move(many), kRed)));
  EXPECT_LE(path->Record().points.size(), CDraw::kMaxPoints);
  EXPECT_GT(CountColor(rig.Paint(), RECT{0, 0, 400, 300}, kRed), 1000);
}

TEST(TextShape, MarkupIsTakenApart) {
  // The FONT wrapper gives the size and colour and then disappears, and the paragraph tags come
  // out in lower case. The colour is kept both as its text and as a number.
  CDrawText::TParts parts = CDrawText::ParseMarkup(
      "<FONT FACE=\"宋体\" SIZE=\"40\" COLOR=\"#ff0000\" > <P>ab</P><P>cd</P></FONT>");
  EXPECT_EQ(parts.size, L"40");
  EXPECT_EQ(parts.colour, L"#ff0000");
  EXPECT_EQ(parts.color, 0xFF0000u);
  EXPECT_EQ(parts.body, L"<p>ab</p><p>cd</p>");

  // Single quotes work like double ones, and escaped characters in the text are turned back into
  // plain ones.
  parts = CDrawText::ParseMarkup("<FONT SIZE='20' COLOR=\"#00ff00\" ><P>&lt;b&gt;x&lt;/b&gt;</P></FONT>");
  EXPECT_EQ(parts.color, 0x00FF00u);
  EXPECT_EQ(parts.size, L"20");
  EXPECT_EQ(parts.body, L"<p><b>x</b></p>");

  // Without a FONT tag the size falls back to 40 and the colour to none. Words outside a paragraph
  // are dropped, which leaves one empty paragraph.
  parts = CDrawText::ParseMarkup("plain words");
  EXPECT_EQ(parts.size, L"40");
  EXPECT_EQ(parts.colour, L"");
  EXPECT_EQ(parts.color, 0u);
  EXPECT_EQ(parts.body, L"<p></p>");
}

TEST(TextShape, FontFollowsThePageScale) {
  // The number at the front is multiplied by the scale, 20 * 0.5 = 10, and a unit behind it is
  // ignored. Text without a number gives 1 and a number too long to hold gives 1000.
  EXPECT_EQ(CDrawText::FontPixelSize(L"20", 0.5f, 0.5f), 10);
  EXPECT_EQ(CDrawText::FontPixelSize(L"40px", 1.0f, 1.0f), 40);
  EXPECT_EQ(CDrawText::FontPixelSize(L"x", 1.0f, 1.0f), 1);
  EXPECT_EQ(CDrawText::FontPixelSize(L"99999999999999", 1.0f, 1.0f), 1000);
}

TEST(TextShape, TextIsLaidOutAtItsCornerInItsColourAndSize) {
  CPaintRig rig(SIZE{400, 300});
  // The record's own colour is 0 and its box has no size, so the green and the extent checked
  // below can only come from the markup and the laid out text. At half scale size 40 becomes 20
  // and the corner moves to (50, 50).
  ShapeRecord record = Shape(4, 100, 100, 0, 0, {}, 0);
  record.textMarkup = "<FONT FACE=\"宋体\" SIZE=\"40\" COLOR=\"#00aa00\" > <P>例题 1</P></FONT>";
  auto* text = static_cast<CDrawText*>(AddShape(rig, record));
  QImage image = rig.Paint();
  EXPECT_EQ(text->FontSize(), 20);
  EXPECT_NE(text->GetText().find(L"<c #00aa00>"), std::wstring::npos);
  EXPECT_EQ(text->GetText().find(L"<p>"), std::wstring::npos);
  const RECT& pos = text->GetPos();
  EXPECT_EQ(pos.left, 50);
  EXPECT_EQ(pos.top, 50);
  EXPECT_GT(pos.right - pos.left, 30);
  EXPECT_GE(pos.bottom - pos.top, 18);
  EXPECT_GT(CountColor(image, pos, 0x00AA00), 10);
  EXPECT_EQ(CountColor(image, RECT{0, 0, 50, 300}, 0x00AA00), 0);
}
