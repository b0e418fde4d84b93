// A window on a screen that scales by 2 (QT_SCALE_FACTOR=2 for this program): it is laid out
// in logical pixels and painted with twice as many, from the double-resolution pictures.
#include "CControlUI.h"
#include "CPaintLayer.h"
#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "CTextSprite.h"
#include "CTrayIcon.h"
#include "SplitPictures.h"
#include "ToolkitTestEnv.h"
#include "UITestDriver.h"
#include "WindowImplBase.h"

#include "TempDataDir.h"

#include <QIcon>
#include <QImage>
#include <QSystemTrayIcon>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Paints a disc through a cached layer and an outlined text sprite beside it.
class CLayeredBox : public CControlUI {
public:
  std::wstring GetClass() const override { return L"LayeredBox"; }
  void DoPaint(CRenderContext& rc, const RECT&) override {
    RECT disc{m_rcItem.left, m_rcItem.top, m_rcItem.left + 30, m_rcItem.top + 30};
    m_layer.Paint(rc, disc, [&disc](CRenderContext& layer, const RECT&) { layer.FillEllipse(disc, 0xFF000000); });
    rc.DrawSprite(m_sprite, POINT{m_rcItem.left + 40, m_rcItem.top});
  }
  SIZE SpriteSize() const { return m_sprite.GetSize(); }

private:
  CPaintLayer m_layer;
  CTextSprite m_sprite{L"Ag", L"Noto Sans CJK SC", 20, 0xFF000000, 0xFFFFFFFF};
};

class CPictureWnd : public WindowImplBase {
public:
  std::wstring GetWindowClassName() const override { return L"PictureWnd"; }
  std::wstring GetSkinFile() override { return L"Pictures.xml"; }
  CControlUI* CreateControl(const std::wstring& cls) override {
    return cls == L"LayeredBox" ? new CLayeredBox : nullptr;
  }
};

// Aligned 2x2 squares holding more than one colour: what was drawn at half the pixels and
// stretched has none.
int SquaresWithDetail(const QImage& image, const QRect& area) {
  int squares = 0;
  for (int y = area.top(); y + 1 <= area.bottom(); y += 2)
    for (int x = area.left(); x + 1 <= area.right(); x += 2) {
      QRgb p = image.pixel(x, y);
      squares += image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p;
    }
  return squares;
}

TEST(HighDpiTest, DoubleResolutionPicturesFillTheirLogicalPlace) {
  using namespace toolkittest;
  EnsureApp();
  testsupport::TempDataDir dir;
  SavePicture(dir.Root() / "plain.png", 1, 0xFFFFFF00, 0xFFFFFF00);
  WriteHalfPictures(dir.Root(), "<Control name=\"plain\" width=\"20\" height=\"10\" bkimage=\"plain.png\"/>"
                                "<LayeredBox name=\"layered\" width=\"90\" height=\"30\"/>");
  CPaintManagerUI::SetResourcePath(dir.Root().wstring());
  CPictureWnd wnd;
  ASSERT_NE(wnd.Create(nullptr, L"pictures", UI_WNDSTYLE_FRAME, 0, 0, 0, 200, 40), nullptr);
  wnd.ShowWindow(true);
  ASSERT_TRUE(uitest::PumpUntil([&] { return wnd.FindControl(L"root") != nullptr; }));

  const TImageInfo* info = wnd.GetPaintManager()->GetImageEx(L"half.png");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->width, 20) << "logical size, as the skin counts";
  EXPECT_EQ(info->height, 10);

  std::string path = (dir.Root() / "shot.png").string();
  ASSERT_TRUE(uitest::SaveWindowPng(wnd, path));
  QImage shot(QString::fromStdString(path));
  auto* widget = static_cast<QWidget*>(wnd.GetNativeWidget());
  ASSERT_EQ(shot.size(), widget->size() * 2) << "twice the logical size in pixels";
  // Every device pixel of the control comes from the sharp picture, none from the plain one.
  EXPECT_EQ(shot.pixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(shot.pixel(18, 18), 0xFF0000FFu);
  EXPECT_EQ(shot.pixel(21, 1), 0xFF00FF00u);
  EXPECT_EQ(shot.pixel(38, 18), 0xFF00FF00u);
  // A source rectangle counts logical pixels: the right half, whatever the resolution.
  EXPECT_EQ(shot.pixel(41, 1), 0xFF00FF00u);
  EXPECT_EQ(shot.pixel(58, 18), 0xFF00FF00u);
  // A picture without a sharp variant is stretched, not lost.
  EXPECT_EQ(shot.pixel(61, 1), 0xFFFFFF00u);
  EXPECT_EQ(shot.pixel(98, 18), 0xFFFFFF00u);

  // What controls draw for themselves (a cached layer, a text sprite) has the screen's pixels too.
  auto* layered = static_cast<CLayeredBox*>(wnd.FindControl(L"layered"));
  const RECT& box = layered->GetPos();
  QRect disc(2 * box.left, 2 * box.top, 60, 60);
  QRect sprite(2 * (box.left + 40), 2 * box.top, 2 * layered->SpriteSize().cx, 2 * layered->SpriteSize().cy);
  EXPECT_GT(SquaresWithDetail(shot, disc), 10) << "the disc's edge is drawn at device pixels";
  EXPECT_GT(SquaresWithDetail(shot, sprite), 10) << "the sprite's outline is drawn at device pixels";
  EXPECT_LT(layered->SpriteSize().cx, 40) << "a sprite's size stays logical";

  // The tray icon takes the sharp variant beside its file as well.
  toolkittest::SavePicture(dir.Root() / "tray.png", 1, 0xFF00FF00, 0xFF00FF00);
  toolkittest::SavePicture(dir.Root() / "tray@2x.png", 2, 0xFF0000FF, 0xFF0000FF);
  CTrayIcon tray;
  ASSERT_TRUE(tray.Create(wnd.GetHWND(), L"tray.png", L"Lumora"));
  QIcon icon = static_cast<QSystemTrayIcon*>(tray.GetNativeIcon())->icon();
  QImage trayShown = icon.pixmap(QSize(20, 10)).toImage();
  EXPECT_EQ(trayShown.size(), QSize(40, 20));
  EXPECT_EQ(trayShown.pixel(30, 15), 0xFF0000FFu);

  wnd.DestroyWindow();
  uitest::PumpPending();
  CPaintManagerUI::SetResourcePath(L"");
}

}  // namespace
