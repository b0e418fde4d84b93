// A window on a screen that scales by 1.25 (QT_SCALE_FACTOR=1.25 for this program), as a
// 120 dpi monitor does: double-resolution pictures are kept at the screen's pixels.
#include "CPaintManagerUI.h"
#include "SplitPictures.h"
#include "ToolkitTestEnv.h"
#include "UITestDriver.h"
#include "WindowImplBase.h"
#include "detail/PaintManagerImpl.h"

#include "TempDataDir.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class CPictureWnd : public WindowImplBase {
public:
  std::wstring GetWindowClassName() const override { return L"PictureWnd"; }
  std::wstring GetSkinFile() override { return L"Pictures.xml"; }
};

}  // namespace

TEST(FractionalScaleTest, ADoubleResolutionPictureIsKeptAtTheScreensPixelsAndStillShowsSharp) {
  toolkittest::EnsureApp();
  testsupport::TempDataDir dir;
  toolkittest::WriteHalfPictures(dir.Root());
  CPaintManagerUI::SetResourcePath(dir.Root().wstring());
  CPictureWnd wnd;
  ASSERT_NE(wnd.Create(nullptr, L"pictures", UI_WNDSTYLE_FRAME, 0, 0, 0, 200, 40), nullptr);
  wnd.ShowWindow(true);
  ASSERT_TRUE(uitest::PumpUntil([&] { return wnd.FindControl(L"root") != nullptr; }));

  const TCachedImage* cached = wnd.GetPaintManager()->GetImpl().Image(L"half.png");
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->info.width, 20) << "logical size, as the skin counts";
  EXPECT_EQ(cached->info.height, 10);
  EXPECT_EQ(cached->image.size(), QSize(25, 13)) << "the screen's pixels, not twice the logical ones";

  std::string path = (dir.Root() / "shot.png").string();
  ASSERT_TRUE(uitest::SaveWindowPng(wnd, path));
  QImage shot(QString::fromStdString(path));
  auto* widget = static_cast<QWidget*>(wnd.GetNativeWidget());
  ASSERT_EQ(shot.width(), widget->width() * 5 / 4);
  // Inside each half, away from where the halves meet: the sharp picture's colours.
  EXPECT_EQ(shot.pixel(3, 5), 0xFF0000FFu);
  EXPECT_EQ(shot.pixel(21, 5), 0xFF00FF00u);
  // A source rectangle counts logical pixels: the right half.
  EXPECT_EQ(shot.pixel(28, 5), 0xFF00FF00u);
  EXPECT_EQ(shot.pixel(36, 5), 0xFF00FF00u);
}
