// The markup parser, its layout and link hit-testing.
#include "CMarkupText.h"
#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "ToolkitTestEnv.h"

#include "TempDataDir.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using Kind = CMarkupText::TokenKind;

namespace {

// Gives each test its own manager with two fonts of one family, font 1 at twice the size of font
// 0, so that a change of font shows in the measured sizes.
class MarkupTest : public ::testing::Test {
protected:
  void SetUp() override {
    toolkittest::EnsureApp();
    m_pm.SetFont(0, TFontInfo{L"DejaVu Sans", 12});
    m_pm.SetFont(1, TFontInfo{L"DejaVu Sans", 24});
  }
  CPaintManagerUI m_pm;
};

}  // namespace

// A link token holds an index into GetLinks, not the address; a link without an address still
// takes an index, with an empty string. Opening and closing a paragraph each give a token, so
// "para" stands between two. Colour, font and link hold until their closing tag.
TEST_F(MarkupTest, ParsesEveryTagIntoStyledTokens) {
  CMarkupText text;
  text.SetText(L"plain <c #FF0000>red <b>bold</b></c><n><f 1>big</f><p>para</p><u>u</u><a http://x/>go</a>"
               L"<i face/1.png><a>empty</a>");
  const auto& t = text.GetTokens();
  ASSERT_EQ(t.size(), 12u);
  EXPECT_EQ(t[0].text, L"plain ");
  EXPECT_EQ(t[1].color, 0xFFFF0000u);
  EXPECT_EQ(t[2].text, L"bold");
  EXPECT_EQ(t[2].color, 0xFFFF0000u) << "bold keeps the colour around it";
  EXPECT_NE(t[2].style, 0u);
  EXPECT_EQ(t[3].kind, Kind::LineBreak);
  EXPECT_EQ(t[4].font, 1);
  EXPECT_EQ(t[5].kind, Kind::Paragraph);
  EXPECT_EQ(t[6].text, L"para");
  EXPECT_EQ(t[6].font, -1) << "</f> closed the font";
  EXPECT_EQ(t[7].kind, Kind::Paragraph);
  EXPECT_EQ(t[9].link, 0);
  EXPECT_EQ(t[10].kind, Kind::Image);
  EXPECT_EQ(t[10].text, L"face/1.png");
  EXPECT_EQ(t[11].link, 1);
  EXPECT_EQ(text.GetLinks(), (std::vector<std::wstring>{L"http://x/", L""}));
}

// An opening tag that cannot be read stays as text, while a closing tag with nothing to close is
// dropped. Entities are decoded once: "&amp;amp;" gives "&amp;", and an escaped tag does not
// become a tag. &quot; is not among those decoded and stays as written.
TEST_F(MarkupTest, MalformedTagsShowAsTextAndNeverBreakTheRest) {
  struct Case {
    const wchar_t* markup;
    const wchar_t* plain;
  };
  const Case cases[] = {
      {L"a<b", L"a<b"},
      {L"x<zz>y", L"x<zz>y"},
      {L"<c red>r</c>", L"<c red>r"},
      {L"<f x>t", L"<f x>t"},
      {L"</a></c>ok", L"ok"},
      {L"<>", L"<>"},
      {L"<c #12345>z", L"<c #12345>z"},
      {L"<i >", L"<i >"},
      {L"a &lt;b&gt; &amp;amp; &quot; &", L"a <b> &amp; &quot; &"},
      {L"&lt;c #FF0000&gt;x", L"<c #FF0000>x"},
  };
  for (const Case& c : cases) {
    CMarkupText text;
    text.SetText(c.markup);
    std::wstring plain;
    for (const auto& token : text.GetTokens())
      if (token.kind == Kind::Text)
        plain += token.text;
    EXPECT_EQ(plain, c.plain) << "markup " << testing::PrintToString(std::wstring(c.markup));
    // Laid out as well, in a narrow width, so that odd tokens are also put through the line
    // breaking.
    text.Layout(&m_pm, 50, 0);
  }
}

// A width of 0 sets no limit, so lines then break only at the markup's own breaks.
TEST_F(MarkupTest, LayoutWrapsAtTheWidthAndBreaksLines) {
  SIZE one = CMarkupText::Measure(&m_pm, L"word", 0, 0);
  ASSERT_GT(one.cx, 0);
  ASSERT_GT(one.cy, 0);
  SIZE two = CMarkupText::Measure(&m_pm, L"word<n>word", 0, 0);
  EXPECT_EQ(two.cy, 2 * one.cy);
  EXPECT_EQ(two.cx, one.cx);

  std::wstring many = L"word word word word word word word word";
  SIZE wide = CMarkupText::Measure(&m_pm, many, 10000, 0);
  SIZE narrow = CMarkupText::Measure(&m_pm, many, one.cx * 3, 0);
  EXPECT_EQ(wide.cy, one.cy);
  // Three words and the two spaces between them are wider than three words alone, so at most two
  // fit on a line and eight words need more than two lines.
  EXPECT_GT(narrow.cy, 2 * one.cy);
  EXPECT_LE(narrow.cx, one.cx * 3);

  SIZE big = CMarkupText::Measure(&m_pm, L"<f 1>word</f>", 0, 0);
  EXPECT_GT(big.cy, one.cy);
  EXPECT_GT(big.cx, one.cx);
  EXPECT_EQ(CMarkupText::Measure(&m_pm, L"", 100, 0).cy, 0);
}

// A text measured at one width and shown at another (its own size, say) may keep its lines
// only where they would come out the same: it looks as a text laid out there afresh.
TEST_F(MarkupTest, ATextLaidOutAgainAtAnotherWidthLooksAsOneLaidOutThereAfresh) {
  // Returns the size along with the pixels, since lines kept wrongly may show in either one. The
  // painter is ended before the image is handed out.
  auto picture = [this](CMarkupText& text, int width, bool wrap) {
    SIZE size = text.Layout(&m_pm, width, 0, wrap);
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    CRenderContext rc(painter, &m_pm);
    text.Paint(rc, POINT{0, 0}, 0xFF000000, 0xFF0000FF, 0xFF0000FF, -1);
    painter.end();
    return std::make_pair(size, image);
  };
  int word = CMarkupText::Measure(&m_pm, L"word", 0, 0).cx;
  struct Case {
    const wchar_t* markup;
    int width;
    bool wrap;
    bool ellipsis;
  };
  // The cases cover mixed line heights with a forced break, a single word wider than the line, a
  // cut line with an ellipsis, and a line that neither wraps nor is cut.
  const Case cases[] = {
      {L"word word <f 1>word</f> word word<n>word word word word", word * 4, true, false},
      {L"wordwordwordwordwordwordwordword and more", word * 3, true, false},
      {L"word word word word word word word word", word * 3, false, true},
      {L"word word word", word * 3, false, false},
  };
  for (const Case& c : cases) {
    CMarkupText measured;
    measured.SetText(c.markup);
    measured.SetEndEllipsis(c.ellipsis);
    SIZE natural = measured.Layout(&m_pm, c.width, 0, c.wrap);
    // Widths around the points where lines may change: the text's own width and one more, halfway
    // to the measured width, half a word too narrow, a word wider, and the measured width itself.
    for (int width : {static_cast<int>(natural.cx), static_cast<int>(natural.cx) + 1,
                      static_cast<int>(natural.cx + c.width) / 2, static_cast<int>(natural.cx) - word / 2,
                      c.width + word, c.width}) {
      SCOPED_TRACE(QString::fromWCharArray(c.markup).toStdString() + " at " + std::to_string(width));
      // Measured again at the first width for each round, so that the lines being reused come from
      // there and not from the round before.
      measured.Layout(&m_pm, c.width, 0, c.wrap);
      auto [size, shown] = picture(measured, width, c.wrap);
      // The yardstick: a text that has not been laid out at another width and so has no earlier
      // lines to keep.
      CMarkupText fresh;
      fresh.SetText(c.markup);
      fresh.SetEndEllipsis(c.ellipsis);
      auto [freshSize, freshShown] = picture(fresh, width, c.wrap);
      EXPECT_EQ(size.cx, freshSize.cx);
      EXPECT_EQ(size.cy, freshSize.cy);
      EXPECT_TRUE(shown == freshShown);
    }
  }
}

TEST_F(MarkupTest, PicturesTakeTheirSizeAndMissingOnesTakeNone) {
  testsupport::TempDataDir dir;
  QImage picture(30, 40, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  std::filesystem::create_directories(dir.Root() / "face");
  ASSERT_TRUE(picture.save(QString::fromStdString((dir.Root() / "face" / "1.png").string())));
  // The resource path is shared by all managers, so it is put back at the end of the test; the
  // directory it names goes away with dir.
  CPaintManagerUI::SetResourcePath(dir.Root().wstring());

  SIZE withPicture = CMarkupText::Measure(&m_pm, L"<i face/1.png>", 0, 0);
  EXPECT_EQ(withPicture.cx, 30);
  EXPECT_EQ(withPicture.cy, 40);
  // Created after the good picture has been measured, so that the count is for the missing one
  // alone.
  toolkittest::CLogCatcher log;
  SIZE missing = CMarkupText::Measure(&m_pm, L"<i face/2.png>", 0, 0);
  EXPECT_EQ(missing.cx, 0);
  EXPECT_TRUE(m_pm.IsImageFailed(L"face/2.png"));
  EXPECT_EQ(log.Count("load failed"), 1);
  CPaintManagerUI::SetResourcePath(L"");
}

// The width of the text before the first link tells where that link begins, as everything stands
// on one line in one font. Links are numbered in the order they appear, and -1 means none, also
// just past the end of a line that closes with a link.
TEST_F(MarkupTest, LinkHitTestFindsTheLinkTextOnly) {
  CMarkupText text;
  text.SetText(L"see <a https://a.example/>here</a> and <a https://b.example/>there</a>");
  SIZE size = text.Layout(&m_pm, 0, 0);
  SIZE prefix = CMarkupText::Measure(&m_pm, L"see ", 0, 0);
  SIZE here = CMarkupText::Measure(&m_pm, L"here", 0, 0);
  long midY = size.cy / 2;
  EXPECT_EQ(text.HitTestLink(POINT{prefix.cx / 2, midY}), -1);
  EXPECT_EQ(text.HitTestLink(POINT{prefix.cx + here.cx / 2, midY}), 0);
  EXPECT_EQ(text.HitTestLink(POINT{size.cx - 2, midY}), 1);
  EXPECT_EQ(text.HitTestLink(POINT{size.cx + 5, midY}), -1);
}
