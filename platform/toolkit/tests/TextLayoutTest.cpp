// Where text lines break and where their glyphs land, against the box measured for them.
#include "CHorizontalLayoutUI.h"
#include "CLabelUI.h"
#include "CMarkupText.h"
#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "CTextUI.h"
#include "CVerticalLayoutUI.h"
#include "ToolkitTestEnv.h"
#include "detail/PaintManagerImpl.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Exposes the label's layout, which the tests read lines from.
class CProbeLabel : public CLabelUI {
public:
  using CLabelUI::Markup;
};

class TextLayoutTest : public ::testing::Test {
protected:
  void SetUp() override {
    toolkittest::EnsureApp();
    // A Latin font on purpose: Chinese glyphs then come from a fallback font, whose ascent
    // and descent are larger than the font asked for.
    m_pm.SetFont(0, TFontInfo{L"DejaVu Sans", 12});
  }
  int Advance(const wchar_t* text) const {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    return QFontMetrics(f).horizontalAdvance(QString::fromWCharArray(text));
  }
  std::vector<std::wstring> Lines(const std::wstring& text, bool markup, int width) {
    CMarkupText layout;
    if (markup)
      layout.SetText(text);
    else
      layout.SetPlainText(text);
    layout.Layout(&m_pm, width, 0);
    return layout.GetLineTexts();
  }
  // Rows [first, last] that hold any dark pixel, or {-1, -1}.
  static std::pair<int, int> InkRows(const QImage& image) {
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 160) {
          first = first < 0 ? y : first;
          last = y;
          break;
        }
    return {first, last};
  }
  CPaintManagerUI m_pm;
};

}  // namespace

TEST_F(TextLayoutTest, DrawnGlyphsStayInsideTheMeasuredBoxWithFallbackFonts) {
  const std::wstring chat = L"Teacher 老师: 请看第三页 gjpq<n>第二行 typography 句子";
  const std::wstring plain = L"第一行 gjpq typing\n第二行 descenders gjpq";
  for (bool markup : {true, false}) {
    SCOPED_TRACE(markup ? "markup" : "plain");
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    CRenderContext rc(painter, &m_pm);
    SIZE size;
    if (markup) {
      size = CMarkupText::Measure(&m_pm, chat, 380, 0);
      rc.DrawMarkup(chat, RECT{10, 50, 390, 200}, 0xFF000000, 0, DT_WORDBREAK);
    } else {
      size = rc.MeasureText(plain, 0, 380, DT_WORDBREAK);
      rc.DrawText(plain, RECT{10, 50, 390, 200}, 0xFF000000, 0, DT_WORDBREAK);
    }
    painter.end();
    auto [first, last] = InkRows(image);
    ASSERT_GE(first, 0);
    EXPECT_GE(first, 50) << "glyphs above the box";
    EXPECT_LT(last, 50 + size.cy) << "glyphs below the box: descenders of the last line are cut";
    // Descenders reach into the lower part of the last line rather than floating above it.
    EXPECT_GE(last, 50 + size.cy - 6);
  }
}

TEST_F(TextLayoutTest, LinesBreakAtWordBoundariesAndInsideOnlyWordsWiderThanTheLine) {
  struct Case {
    const char* name;
    std::wstring text;
    bool markup;
    int width;
    std::vector<std::wstring> lines;
  };
  const Case cases[] = {
      {"plain words", L"Read these sentences now", false, Advance(L"Read these sent") + 1,
       {L"Read these ", L"sentences now"}},
      {"plain hard break", L"one\ntwo", false, 300, {L"one", L"two"}},
      {"styled run late in a line", L"Read the <a doc>documentation</a> first", true,
       Advance(L"Read the document") + 1, {L"Read the ", L"documentation first"}},
      // The bold letters are a little wider; the slack keeps the word within the line.
      {"word across runs", L"go <b>to</b>gether again", true, Advance(L"together") + 8,
       {L"go ", L"together ", L"again"}},
      {"CJK between any two", L"中文句子很长", false, Advance(L"中文句") + 1, {L"中文句", L"子很长"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lines(c.text, c.markup, c.width), c.lines);
  }

  // A word alone wider than the line is cut where the line is full, and nothing is lost.
  int width = Advance(L"Supercali");
  std::vector<std::wstring> lines = Lines(L"a Supercalifragilistic b", false, width);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], L"a ");
  std::wstring joined;
  for (const auto& line : lines) {
    EXPECT_LE(Advance(line.c_str()), width) << std::string(line.begin(), line.end());
    joined += line;
  }
  EXPECT_EQ(joined, L"a Supercalifragilistic b");
}

TEST_F(TextLayoutTest, TextLaidOutAtItsOwnMeasuredWidthKeepsItsLines) {
  // A label sized to its text lays it out again at that width to paint it; each word's
  // advance is rounded apart from the line's, so a last word may not fit by a pixel.
  for (int pixels = 8; pixels <= 30; ++pixels) {
    m_pm.SetFont(1, TFontInfo{L"宋体", pixels});
    for (const wchar_t* text : {L"例题 6", L"例题 10", L"第 1 页", L"go to it", L"a 中文 b"}) {
      SCOPED_TRACE(testing::Message() << QString::fromWCharArray(text).toStdString() << " at " << pixels << " px");
      SIZE wide = CMarkupText::Measure(&m_pm, text, 10000, 1);
      EXPECT_EQ(CMarkupText::Measure(&m_pm, text, wide.cx, 1).cy, wide.cy);
    }
  }
}

TEST_F(TextLayoutTest, PlainMultiLineLabelMeasuresTheLinesItDraws) {
  auto* root = new CVerticalLayoutUI;
  auto* label = new CProbeLabel;
  label->SetMultiLine(true);
  label->SetText(L"Read these sentences now");
  root->Add(label);
  m_pm.AttachDialog(root);
  int width = Advance(L"Read these sent") + 1;
  m_pm.SetClientSize(SIZE{width, 300});
  m_pm.UpdateLayout();
  EXPECT_EQ(label->Markup().GetLineTexts(), (std::vector<std::wstring>{L"Read these ", L"sentences now"}));
  EXPECT_EQ(label->GetHeight(), CMarkupText::Measure(&m_pm, L"Read these<n>sentences now", 0, 0).cy);
}

TEST_F(TextLayoutTest, EndEllipsisCutsOneLineLabelsWithAndWithoutMarkup) {
  for (bool html : {true, false}) {
    SCOPED_TRACE(html ? "showhtml" : "plain");
    CPaintManagerUI pm;
    pm.SetFont(0, TFontInfo{L"DejaVu Sans", 12});
    auto* root = new CVerticalLayoutUI;
    auto* bar = new CProbeLabel;
    bar->SetAttribute(L"showhtml", html ? L"true" : L"false");
    bar->SetAttribute(L"endellipsis", L"true");
    bar->SetFixedHeight(20);
    bar->SetText(html ? L"<c #FF0000>公告:</c> the class starts at nine, please be on time" : L"公告: the class starts at nine, please be on time");
    root->Add(bar);
    pm.AttachDialog(root);
    pm.SetClientSize(SIZE{150, 40});
    pm.UpdateLayout();
    QImage image(150, 40, QImage::Format_ARGB32);
    QPainter painter(&image);
    CRenderContext rc(painter, &pm);
    pm.Paint(rc, RECT{0, 0, 150, 40});
    std::vector<std::wstring> lines = bar->Markup().GetLineTexts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].back(), L'…');
    EXPECT_LE(Advance(lines[0].c_str()), 150);
    EXPECT_GT(Advance(lines[0].c_str()), 150 - Advance(L"MM…")) << "the cut leaves no large gap";
  }
}

TEST_F(TextLayoutTest, SkinFontNamesResolveToTheNotoCjkFonts) {
  const struct {
    const char* skinName;
    const char* family;
  } cases[] = {{"宋体", "Noto Serif CJK SC"},
               {"SimSun", "Noto Serif CJK SC"},
               {"微软雅黑", "Noto Sans CJK SC"},
               {"Microsoft YaHei", "Noto Sans CJK SC"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skinName);
    QFont font(QString::fromUtf8(c.skinName));
    font.setPixelSize(12);
    EXPECT_EQ(QFontInfo(font).family().toStdString(), c.family);
  }
}

TEST_F(TextLayoutTest, AutoHeightEntriesFollowTheirTextWhenTheWidthChanges) {
  // A chat list: each entry an avatar beside a text, as tall as whichever is taller.
  auto* list = new CVerticalLayoutUI;
  list->SetChildPadding(2);
  const std::wstring message = L"老师: please open the document on page three and read the first paragraph aloud";
  std::vector<CHorizontalLayoutUI*> entries;
  std::vector<CTextUI*> texts;
  for (const std::wstring& body : {std::wstring(L"hi"), message}) {
    auto* entry = new CHorizontalLayoutUI;
    entry->SetAttribute(L"autoheight", L"true");
    entry->SetInset(RECT{4, 3, 4, 3});
    auto* avatar = new CControlUI;
    avatar->SetFixedWidth(30);
    avatar->SetFixedHeight(30);
    auto* text = new CTextUI;
    text->SetText(body);
    entry->Add(avatar);
    entry->Add(text);
    list->Add(entry);
    entries.push_back(entry);
    texts.push_back(text);
  }
  m_pm.AttachDialog(list);
  for (long width : {400L, 160L}) {
    SCOPED_TRACE(width);
    m_pm.SetClientSize(SIZE{width, 600});
    m_pm.UpdateLayout();
    long textWidth = width - 8 - 30;
    long textHeight = CMarkupText::Measure(&m_pm, message, static_cast<int>(textWidth), -1).cy;
    EXPECT_EQ(entries[0]->GetHeight(), 30 + 6) << "the avatar is the taller one";
    EXPECT_EQ(entries[1]->GetHeight(), std::max(30L, textHeight) + 6);
    EXPECT_EQ(texts[1]->GetWidth(), textWidth);
    EXPECT_EQ(entries[1]->GetY(), entries[0]->GetPos().bottom + 2);
  }
  EXPECT_GT(entries[1]->GetHeight(), 60) << "at 160 pixels the message takes several lines";

  texts[0]->SetText(message);
  m_pm.UpdateLayout();
  EXPECT_EQ(entries[0]->GetHeight(), entries[1]->GetHeight()) << "new text, new height";
}

// Widths are remembered per font of the table and style: each must be what a fresh measure
// of that very font gives, also after the table of them has started over.
TEST_F(TextLayoutTest, RememberedWidthsAreThoseOfAFreshMeasure) {
  m_pm.SetFont(1, TFontInfo{L"DejaVu Sans", 20, true});
  CPaintManagerUI::Impl& impl = m_pm.GetImpl();
  const QString texts[] = {QString(), QStringLiteral("a"), QStringLiteral("Aa"), QStringLiteral("ffi"),
                           QStringLiteral("中文"), QStringLiteral("Mixed 中文 text"), QStringLiteral("🙂"),
                           QString(300, QLatin1Char('W')), QStringLiteral("a\tb")};
  const std::pair<int, unsigned> fonts[] = {{0, 0}, {0, kFontBold}, {0, kFontUnderline}, {1, 0}};
  auto check = [&] {
    for (const auto& [index, style] : fonts)
      for (const QString& text : texts) {
        const TQtFont& f = impl.Font(m_pm, index, style);
        EXPECT_EQ(f.Advance(text), QFontMetrics(f.font).horizontalAdvance(text))
            << "font " << index << " style " << style << ": " << text.toStdString();
      }
  };
  check();
  check();
  const TQtFont& base = impl.Font(m_pm, 0, 0);
  for (int i = 0; i < 20000; ++i)
    base.Advance(QStringLiteral("word ") + QString::number(i));
  check();
}
