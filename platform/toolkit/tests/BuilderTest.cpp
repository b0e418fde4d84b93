// Loading skins: every class, fonts, defaults, includes, custom classes and bad input.
#include "CButtonUI.h"
#include "CDialogBuilder.h"
#include "CEditUI.h"
#include "CListUI.h"
#include "COptionUI.h"
#include "CPaintManagerUI.h"
#include "CResourceStore.h"
#include "CTabLayoutUI.h"
#include "CTileLayoutUI.h"
#include "CVerticalLayoutUI.h"
#include "TextConv.h"
#include "ToolkitTestEnv.h"

#include "EncodedPicture.h"
#include "TempDataDir.h"

#include <QImage>

#include <gtest/gtest.h>
#include <zip.h>

#include <memory>

namespace {

// A class the builder can get only from CCallback. It reports the name the skin uses, so the class
// table in the first test can check it like the others.
class CCustomBox : public CControlUI {
public:
  std::wstring GetClass() const override { return L"CustomBox"; }
};

// Supplies CustomBox and records every name it is asked for, which shows what the builder could
// not resolve by itself. Null for any other name leaves that class unknown.
class CCallback : public IDialogBuilderCallback {
public:
  CControlUI* CreateControl(const std::wstring& cls) override {
    asked.push_back(cls);
    return cls == L"CustomBox" ? new CCustomBox : nullptr;
  }
  std::vector<std::wstring> asked;
};

// Each test gets its own manager, callback and log catcher, but the resource path is static and
// outlives them.
class BuilderTest : public ::testing::Test {
protected:
  void SetUp() override {
    toolkittest::EnsureApp();
    CPaintManagerUI::SetResourcePath(toolkittest::SkinDir());
  }
  // Emptied so that a test which points the path at its temporary folder leaves nothing behind for
  // later ones.
  void TearDown() override { CPaintManagerUI::SetResourcePath(L""); }

  CControlUI* Find(const wchar_t* name) { return m_pm.FindControl(name); }
  // A missing control gives a rectangle of -1s, which no test expects, so the comparison fails
  // instead of a null pointer being followed.
  RECT Pos(const wchar_t* name) {
    CControlUI* c = Find(name);
    return c ? c->GetPos() : RECT{-1, -1, -1, -1};
  }

  // A root that is attached is left to the manager; a test that does not attach its root deletes
  // it or holds it in a unique_ptr.
  CPaintManagerUI m_pm;
  CCallback m_callback;
  toolkittest::CLogCatcher m_log;
};

RECT Rc(long l, long t, long r, long b) { return RECT{l, t, r, b}; }

}  // namespace

TEST_F(BuilderTest, TestSkinBuildsEveryClassWithItsAttributes) {
  CDialogBuilder builder;
  CControlUI* root = builder.Create(L"TestSkin.xml", &m_callback, &m_pm);
  ASSERT_NE(root, nullptr) << builder.GetLastError();
  m_pm.AttachDialog(root);

  // Control name and the class it must report. The assertion on null stops the test before
  // GetClass could be called through a missing control.
  const std::pair<const wchar_t*, const wchar_t*> classes[] = {
      {L"root", L"VerticalLayout"}, {L"titleLayout", L"HorizontalLayout"}, {L"lblTitle", L"Label"},
      {L"btnMin", L"Button"},       {L"optA", L"Option"},                 {L"chkC", L"CheckBox"},
      {L"spacer", L"Control"},      {L"cmbChoice", L"Combo"},             {L"lstItems", L"List"},
      {L"item0", L"ListContainerElement"}, {L"tabs", L"TabLayout"},       {L"txtInfo", L"Text"},
      {L"edtInput", L"Edit"},       {L"redChat", L"RichEdit"},            {L"sldVolume", L"Slider"},
      {L"prgLoad", L"Progress"},    {L"tiles", L"TileLayout"},            {L"floatHost", L"Container"},
      {L"ctrlCustom", L"CustomBox"}, {L"sbStandalone", L"ScrollBar"},
  };
  for (const auto& [name, cls] : classes) {
    CControlUI* c = Find(name);
    ASSERT_NE(c, nullptr) << testing::PrintToString(std::wstring(name));
    EXPECT_EQ(c->GetClass(), cls);
  }
  EXPECT_EQ(Find(L"ghost"), nullptr);
  // An unknown class costs one log line and its control, not the whole skin: the root was still
  // built.
  EXPECT_EQ(m_log.Count("unknown control class NoSuchClass"), 1);
  // The exact list also proves that the built-in classes never reach the callback.
  EXPECT_EQ(m_callback.asked, (std::vector<std::wstring>{L"CustomBox", L"NoSuchClass"}));

  EXPECT_EQ(m_pm.GetInitSize(), (SIZE{640, 480}));
  EXPECT_EQ(m_pm.GetMinInfo(), (SIZE{320, 240}));
  EXPECT_EQ(m_pm.GetCaptionRect(), Rc(0, 0, 0, 30));
  // An assertion, because the next lines follow the pointer for font 1.
  ASSERT_EQ(m_pm.GetFontCount(), 2);
  EXPECT_EQ(m_pm.GetFontInfo(1)->size, 20);
  EXPECT_TRUE(m_pm.GetFontInfo(1)->bold);
  // Every property has to match: size 20 finds font 1, while 21 finds nothing rather than the
  // nearest size.
  EXPECT_EQ(m_pm.FindFont(L"DejaVu Sans", 20, true, false, false), 1);
  EXPECT_EQ(m_pm.FindFont(L"DejaVu Sans", 21, true, false, false), -1);

  // The cast is unchecked and relies on the class table above having confirmed that btnMin is a
  // Button.
  auto* button = static_cast<CButtonUI*>(Find(L"btnMin"));
  EXPECT_EQ(button->GetTextColor(), 0xFF112233u) << "class default attributes apply";
  EXPECT_EQ(button->GetFixedHeight(), 24);
  EXPECT_EQ(Find(L"btnClose")->GetToolTip(), L"close");
  EXPECT_TRUE(static_cast<COptionUI*>(Find(L"optA"))->IsSelected());
  EXPECT_FALSE(static_cast<COptionUI*>(Find(L"optB"))->IsSelected());
  EXPECT_EQ(static_cast<CTabLayoutUI*>(Find(L"tabs"))->GetCurSel(), 1);
  EXPECT_EQ(static_cast<CListUI*>(Find(L"lstItems"))->GetCount(), 2);
}

TEST_F(BuilderTest, TestSkinLaysOutToTheExpectedRectangles) {
  CDialogBuilder builder;
  ASSERT_TRUE(m_pm.AttachDialog(builder.Create(L"TestSkin.xml", &m_callback, &m_pm)));
  // The rectangles below hold for this client size only, and only once UpdateLayout has run.
  m_pm.SetClientSize(SIZE{640, 480});
  m_pm.UpdateLayout();

  EXPECT_EQ(Pos(L"root"), Rc(0, 0, 640, 480));
  EXPECT_EQ(Pos(L"titleLayout"), Rc(10, 5, 630, 35));
  // The label gets what the buttons leave: of 620 pixels, two buttons of 30 and two gaps of 4 take
  // 68, so it is 552 wide and ends at 562.
  EXPECT_EQ(Pos(L"lblTitle"), Rc(10, 5, 562, 35));
  EXPECT_EQ(Pos(L"btnMin"), Rc(566, 5, 596, 29));
  EXPECT_EQ(Pos(L"btnClose"), Rc(600, 5, 630, 29));
  EXPECT_EQ(Pos(L"optionRow"), Rc(10, 41, 630, 65));
  EXPECT_EQ(Pos(L"middle"), Rc(10, 65, 630, 475));
  EXPECT_EQ(Pos(L"lstItems"), Rc(10, 65, 210, 475));
  EXPECT_EQ(Pos(L"item1"), Rc(10, 105, 210, 145));
  EXPECT_EQ(Pos(L"tabs"), Rc(218, 65, 630, 475));
  EXPECT_EQ(Pos(L"tiles"), Rc(218, 247, 630, 317));
  // Three tiles of 136 and two gaps of 2 fill the 412 pixels exactly, so tile2 starts at 218 + 2 *
  // 138 = 494. The next tile wraps to the left edge, 2 below the first row.
  EXPECT_EQ(Pos(L"tile2"), Rc(494, 247, 630, 277));
  EXPECT_EQ(Pos(L"tile3"), Rc(218, 279, 354, 309));
  EXPECT_EQ(Pos(L"floater"), Rc(223, 323, 243, 333));
  // Page 1 is the selected one, as the test above checks, so page 0 must be hidden.
  EXPECT_FALSE(Find(L"tabPage0")->IsVisible());
}

TEST_F(BuilderTest, MalformedOrMissingSkinFailsWithOneLineNamingFileAndLine) {
  testsupport::TempDataDir dir;
  testsupport::WriteFile(dir.Root() / "Broken.xml", "<Window>\n<VerticalLayout>\n<Button name=\"a\"\n</Window>\n");
  CDialogBuilder builder;
  // An absolute path, so the file is found although the resource path points at the test skins.
  EXPECT_EQ(builder.Create((dir.Root() / "Broken.xml").wstring(), nullptr, &m_pm), nullptr);
  ASSERT_EQ(m_log.Lines().size(), 1u);
  EXPECT_NE(m_log.Lines()[0].text.find("Broken.xml"), std::string::npos);
  EXPECT_NE(m_log.Lines()[0].text.find("(line 3)"), std::string::npos) << m_log.Lines()[0].text;
  EXPECT_EQ(m_log.Lines()[0].level, 3);

  EXPECT_EQ(builder.Create(L"NoSuchSkin.xml", nullptr, &m_pm), nullptr);
  // The catcher keeps earlier lines, so a total of two means that this failure added exactly one.
  ASSERT_EQ(m_log.Lines().size(), 2u);
  EXPECT_NE(m_log.Lines()[1].text.find("NoSuchSkin.xml"), std::string::npos);

  // Well-formed XML, but a window with a font and no control has no root to return and counts as a
  // failure.
  EXPECT_EQ(builder.CreateFromString("<Window><Font id=\"0\" name=\"x\"/></Window>", nullptr, &m_pm), nullptr);
  EXPECT_NE(builder.GetLastError().find("holds no control"), std::string::npos);
  // Two roots are not an error: the first is returned and the second is dropped with a log line.
  std::unique_ptr<CControlUI> first(
      builder.CreateFromString("<Window><Label name=\"one\"/><Label name=\"two\"/></Window>", nullptr, &m_pm));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(), L"one");
  EXPECT_EQ(m_log.Count("second root control dropped"), 1);
}

TEST_F(BuilderTest, IncludesInsertTheirControlsAndStopAtTheDepthLimit) {
  testsupport::TempDataDir dir;
  testsupport::WriteFile(dir.Root() / "Row.xml", "<HorizontalLayout name=\"row\" height=\"20\"><Label name=\"inRow\"/></HorizontalLayout>");
  // Includes itself without end, so only the depth limit lets the load finish.
  testsupport::WriteFile(dir.Root() / "Self.xml", "<VerticalLayout><Include source=\"Self.xml\"/></VerticalLayout>");
  // The include sources are bare names, looked up under the resource path, so it must be set
  // before the builder runs.
  CPaintManagerUI::SetResourcePath(dir.Root().wstring());
  CDialogBuilder builder;
  CControlUI* root = builder.CreateFromString(
      "<Window><VerticalLayout name=\"top\"><Include source=\"Row.xml\" count=\"2\"/>"
      "<Include source=\"Self.xml\"/></VerticalLayout></Window>",
      nullptr, &m_pm);
  ASSERT_NE(root, nullptr);
  auto* top = static_cast<CContainerUI*>(root);
  // Two copies of the row from count="2", plus the outer layout of Self.xml, which stays although
  // its nesting was cut off.
  EXPECT_EQ(top->GetCount(), 3);
  EXPECT_EQ(top->GetItemAt(0)->GetName(), L"row");
  EXPECT_GE(m_log.Count("too deep"), 1);
  delete root;
}

TEST_F(BuilderTest, SkinsAndPicturesFallBackToThePackedArchive) {
  testsupport::TempDataDir dir;
  std::string png = testsupport::EncodedPicture(7, 9, "PNG", Qt::red, QImage::Format_ARGB32);
  std::string skin = "<Window><Label name=\"packed\" bkimage=\"face/pic.png\"/></Window>";
  std::string zipPath = (dir.Root() / "DlgRes.zip").string();
  zip_t* zip = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  ASSERT_NE(zip, nullptr);
  // The last argument 0 leaves the buffer with the caller. libzip reads it only in zip_close, so
  // `skin` and `png` must live and stay unchanged until then.
  zip_file_add(zip, "Packed.xml", zip_source_buffer(zip, skin.data(), skin.size(), 0), ZIP_FL_OVERWRITE);
  zip_file_add(zip, "face/pic.png", zip_source_buffer(zip, png.data(), png.size(), 0), ZIP_FL_OVERWRITE);
  ASSERT_EQ(zip_close(zip), 0);

  // The folder exists but is empty, so whatever loads below can only come from the archive.
  std::filesystem::create_directories(dir.Root() / "DlgRes");
  CPaintManagerUI::SetResourcePath((dir.Root() / "DlgRes").wstring());
  // Cleared first to show that the skin cannot be found without an archive; the same name loads
  // once it is set.
  CResourceStore::SetArchive(L"");
  CDialogBuilder builder;
  EXPECT_EQ(builder.Create(L"Packed.xml", nullptr, &m_pm), nullptr) << "no archive, no skin";

  CResourceStore::SetArchive(Utf8ToWide(zipPath));
  CControlUI* root = builder.Create(L"Packed.xml", nullptr, &m_pm);
  ASSERT_NE(root, nullptr) << builder.GetLastError();
  m_pm.AttachDialog(root);
  const TImageInfo* info = m_pm.GetImageEx(L"face/pic.png");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->width, 7);
  std::string data;
  // The entry was stored with a forward slash, so this checks that a backslash in the name finds
  // it too.
  EXPECT_TRUE(CResourceStore::ReadFromArchive(L"face\\pic.png", data));
  EXPECT_EQ(data.size(), static_cast<size_t>(png.size()));
  // A file in the folder wins over the archive.
  testsupport::WriteFile(dir.Root() / "DlgRes" / "Packed.xml", "<Window><Label name=\"loose\"/></Window>");
  std::unique_ptr<CControlUI> loose(builder.Create(L"Packed.xml", nullptr, &m_pm));
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->GetName(), L"loose");
  // The archive is static like the resource path, but TearDown does not reset it.
  CResourceStore::SetArchive(L"");
}

TEST_F(BuilderTest, AttributeOrderDoesNotMatter) {
  using Attrs = std::vector<std::pair<std::wstring, std::wstring>>;
  // Applies the attributes once as written and once reversed, and runs the same check after each
  // pass.
  auto both = [](const Attrs& attrs, const std::function<CControlUI*()>& make,
                 const std::function<void(CControlUI*)>& check) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(reversed ? "reversed" : "as written");
      // A new control for each pass, so nothing set in the first can make the second succeed.
      std::unique_ptr<CControlUI> c(make());
      Attrs order = attrs;
      if (reversed)
        std::reverse(order.begin(), order.end());
      for (const auto& [name, value] : order)
        c->SetAttribute(name, value);
      check(c.get());
    }
  };
  // As written, the style arrives before there is a scroll bar to take it, so it has to be kept
  // until the bar is made.
  both({{L"vscrollbarstyle", L"width=\"20\" linesize=\"7\""}, {L"vscrollbar", L"true"}},
       [] { return new CVerticalLayoutUI; },
       [](CControlUI* c) {
         CScrollBarUI* bar = static_cast<CContainerUI*>(c)->GetVerticalScrollBar();
         ASSERT_NE(bar, nullptr);
         EXPECT_EQ(bar->GetThickness(), 20);
         EXPECT_EQ(bar->GetLineSize(), 7);
       });
  // As written, the limit must cut text already set; reversed, it must cut text as it comes in.
  both({{L"text", L"abcdef"}, {L"maxchar", L"3"}}, [] { return new CEditUI; },
       [](CControlUI* c) { EXPECT_EQ(c->GetText(), L"abc"); });
}
