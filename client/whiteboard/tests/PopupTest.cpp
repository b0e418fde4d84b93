// The course file popups over a real parent window: placement, what they list in which
// class, picking an attachment, opening a local document and closing on deactivation.
#include "BoardTestHome.h"
#include "BoardTestWindow.h"
#include "CData.h"
#include "CUploadFileDlg.h"
#include "CUploadFileList.h"
#include "UITestDriver.h"
#include "WinMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Holds a parent window and one popup of each kind. Tests call Open to prepare a popup, add files,
// and then call Show.
class PopupTest : public ::testing::Test {
protected:
  void SetUp() override {
    home.Home();
    ASSERT_TRUE(window.Open());
    // CData outlives a single test and some tests switch to the local class, so the mode is set
    // anew each time.
    CData::Instance().SetLiveMode(1);
  }
  void TearDown() override { window.DestroyWindow(); }

  // Shows nothing yet: it empties the chosen popup and sends its message texts to `boxes`, where a
  // test can read them.
  CUploadFileDlg* Open(bool attachments) {
    auto* popup = attachments ? &attachmentPopup : &documentPopup;
    popup->ClearFiles();
    popup->SetMessageBox([this](const std::wstring& text) { boxes.push_back(text); });
    return popup;
  }
  void Show(CUploadFileDlg& popup) {
    popup.ShowPopup(window.GetHWND(), RECT{300, 600, 328, 628}, RECT{290, 592, 800, 636});
    uitest::PumpPending();
  }
  CControlUI* Find(CUploadFileDlg& popup, const wchar_t* name) { return popup.FindControl(name); }
  // Gives null for an unknown number; otherwise the entry's first child, which shows the name and
  // takes the clicks.
  CControlUI* NameOf(CUploadFileDlg& popup, int number) {
    auto* entry = static_cast<CContainerUI*>(popup.GetList()->FindEntry(number));
    return entry ? entry->GetItemAt(0) : nullptr;
  }

  CBoardTestHome& home = CBoardTestHome::Get();
  CBoardTestWindow window;
  CUploadFileDlg documentPopup{false, L"上传课件"};
  CUploadFileDlg attachmentPopup{true};
  std::vector<std::wstring> boxes;
};

}  // namespace

TEST(PopupPlacement, CentredOnTheButtonAboveTheToolbar) {
  RECT rc = CUploadFileDlg::PopupRect(RECT{100, 500, 128, 528}, RECT{90, 492, 400, 536});
  // The button is 28 wide and the popup 280, so left is 100 - 252 / 2 = -26. Both centres are then
  // at 114. The negative edge is expected as it is: the rectangle is not pushed back onto the
  // screen.
  EXPECT_EQ(rc.left, 100 - (100 - 128 + 280) / 2);
  EXPECT_EQ(rc.right - rc.left, 280);
  // Top is 275 and bottom 477, which makes the popup 202 high and leaves 15 between it and the
  // toolbar.
  EXPECT_EQ(rc.top, 492 - 217);
  EXPECT_EQ(rc.bottom, 492 - 15);
}

TEST_F(PopupTest, DocumentPopupListsTheWhiteboardFirstAndLocalDocumentsOnlyInLocalClasses) {
  CUploadFileDlg* popup = Open(false);
  DocRecord local;
  // A name of its own: the data folder lives as long as the process, and a second copy of a
  // name within the same second is refused, so a name another test opens would fail by chance.
  fs::path pdf = home.Home().Root() / "listed.pdf";
  std::ofstream(pdf) << "%PDF";
  // Fills `local` with the number given to the document, which then serves as its id in the popup.
  // The four bytes "%PDF" are enough for the file to be accepted here.
  ASSERT_TRUE(CData::Instance().AddLocalDocFile(pdf.string(), local));
  popup->AddFile(2, L"分数的加减.pdf");
  popup->AddFile(std::atoi(local.number.c_str()), L"listed.pdf");
  Show(*popup);
  ASSERT_TRUE(popup->GetHWND());
  // Two files were added; the third entry is the whiteboard, which the document popup brings along
  // itself.
  ASSERT_EQ(popup->GetList()->GetCount(), 3);
  EXPECT_EQ(NameOf(*popup, 1)->GetText(), L"白板");
  EXPECT_TRUE(popup->GetList()->FindEntry(1)->IsVisible());
  // Outside local classes the document's entry stays in the list and is only hidden, so FindEntry
  // still finds it.
  EXPECT_FALSE(popup->GetList()->FindEntry(std::atoi(local.number.c_str()))->IsVisible());
  EXPECT_FALSE(Find(*popup, L"btnLocalOpen")->IsVisible());
  EXPECT_EQ(Find(*popup, L"btnUpload")->GetText(), L"上传课件");
  EXPECT_FALSE(Find(*popup, L"btnUpload")->IsEnabled());
  EXPECT_FALSE(Find(*popup, L"stateLayout")->IsVisible());

  popup->Close();
  // Closing finishes in the message loop. The mode changes while the popup is gone, and the next
  // Show applies it without the files being added again.
  ASSERT_TRUE(uitest::PumpUntil([&] { return !popup->GetHWND(); }));
  CData::Instance().SetLiveMode(CUploadFileDlg::kClassTypeLocal);
  Show(*popup);
  EXPECT_TRUE(Find(*popup, L"btnLocalOpen")->IsVisible());
  EXPECT_TRUE(popup->GetList()->FindEntry(std::atoi(local.number.c_str()))->IsVisible());
}

TEST_F(PopupTest, PickingAnAttachmentOpensItAndSaysSo) {
  fs::path bin = home.Home().Root() / "fakebin";
  fs::create_directories(bin);
  fs::path opened = home.Home().Root() / "opened.txt";
  // This script takes the place of the desktop's opener and writes the address it is given to
  // opened.txt. It needs the execute permission set below, and its folder must come first in PATH.
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\" > " << opened.string() << "\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
  // Number 7 links this record, which holds the address, to the popup entry added below.
  CData::Instance().AddAttachment(AttachmentRecord{7, "讲义.pdf", "http://127.0.0.1:1/notes.pdf"});

  CUploadFileDlg* popup = Open(true);
  popup->AddFile(1, L"课后练习.pdf");
  popup->AddFile(7, L"讲义.pdf");
  Show(*popup);
  // An attachment list has no whiteboard entry: id 1 is an attachment like any other.
  ASSERT_EQ(popup->GetList()->GetCount(), 2);
  EXPECT_EQ(NameOf(*popup, 1)->GetText(), L"课后练习.pdf");
  EXPECT_TRUE(popup->GetList()->FindEntry(1)->IsVisible());
  ASSERT_TRUE(uitest::Click(NameOf(*popup, 7)));
  ASSERT_TRUE(uitest::PumpUntil([&] { return !boxes.empty(); }));
  EXPECT_EQ(boxes[0], L"正在下载\"讲义.pdf\"，请在浏览器中查看下载的文件。");
  EXPECT_EQ(popup->GetList()->GetSelectedIndex(), popup->GetList()->GetItemIndex(popup->GetList()->FindEntry(7)));
  // The shell creates the file before echo writes to it, so existence alone would allow reading an
  // empty one.
  ASSERT_TRUE(uitest::PumpUntil([&] { return fs::exists(opened) && fs::file_size(opened) > 0; }));
  std::ifstream in(opened);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "http://127.0.0.1:1/notes.pdf");
}

TEST_F(PopupTest, WithNothingToOpenAnAttachmentTheStudentIsToldSo) {
  fs::path empty = home.Home().Root() / "emptybin";
  fs::create_directories(empty);
  // A copy, because the pointer from getenv may no longer hold the old value after setenv.
  std::string path = std::getenv("PATH");
  setenv("PATH", empty.string().c_str(), 1);
  CData::Instance().AddAttachment(AttachmentRecord{7, "讲义.pdf", "http://127.0.0.1:1/notes.pdf"});
  CUploadFileDlg* popup = Open(true);
  popup->AddFile(7, L"讲义.pdf");
  Show(*popup);
  ASSERT_TRUE(uitest::Click(NameOf(*popup, 7)));
  // The opener has to be looked up while the click is handled, since the old PATH is back from
  // here on. Restoring it before the next ASSERT keeps a failure there from leaving later tests
  // without programs.
  setenv("PATH", path.c_str(), 1);
  ASSERT_TRUE(uitest::PumpUntil([&] { return !boxes.empty(); }));
  EXPECT_EQ(boxes, std::vector<std::wstring>{L"没有找到打开网页和文件的程序，请安装 xdg-utils 后再试。"});
}

TEST_F(PopupTest, LocalDocumentIsAddedAndAnnouncedOrRefused) {
  CUploadFileDlg* popup = Open(false);
  CData::Instance().SetLiveMode(CUploadFileDlg::kClassTypeLocal);
  Show(*popup);
  fs::path pdf = home.Home().Root() / "chosen.pdf";
  {
    // The painter is destroyed before the writer, and the end of the block finishes the PDF on
    // disk before the popup opens it.
    QPdfWriter writer(QString::fromStdString(pdf.string()));
    QPainter painter(&writer);
    painter.drawText(100, 100, "one page");
  }
  ASSERT_TRUE(popup->OpenLocalFile(pdf.wstring()));
  ASSERT_TRUE(uitest::PumpUntil([&] { return window.commands.size() == 1; }));
  // Command 10 announces the new document and carries its number, the same one under which the
  // popup and CData know it.
  EXPECT_EQ(window.commands[0].first, 10);
  int number = window.commands[0].second;
  EXPECT_TRUE(CData::Instance().IsLocalDoc(std::to_string(number)));
  EXPECT_EQ(popup->GetFiles().at(number), L"chosen.pdf");
  ASSERT_TRUE(uitest::PumpUntil([&] { return !popup->GetHWND(); }));

  EXPECT_FALSE(popup->OpenLocalFile((home.Home().Root() / "gone.pdf").wstring()));
  // One box in total: the missing file caused it, and the successful open before it showed none.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], L"本地打开文档失败，文档被占用或无效!");
}

TEST_F(PopupTest, LosingActivationClosesThePopupButKeepsItsFiles) {
  CUploadFileDlg* popup = Open(false);
  popup->AddFile(3, L"图形面积.pptx");
  Show(*popup);
  ASSERT_TRUE(popup->GetHWND());
  // For WM_ACTIVATE with WA_INACTIVE, lParam is the window that becomes active, here the popup's
  // parent.
  popup->Dispatch(WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window.GetHWND()));
  ASSERT_TRUE(uitest::PumpUntil([&] { return !popup->GetHWND(); }));
  // File 3 and the whiteboard, which counts as a file although the test never added it.
  EXPECT_EQ(popup->GetFiles().size(), 2u);
  Show(*popup);
  ASSERT_TRUE(popup->GetHWND());
  EXPECT_TRUE(popup->GetList()->FindEntry(3));
}

// The open dialog of a local document speaks Chinese and starts in the documents folder.
TEST_F(PopupTest, TheOpenDialogSpeaksChineseAndStartsInTheDocumentsFolder) {
  fs::path documents = home.Home().Root() / "我的文档";
  fs::create_directories(documents);
  fs::create_directories(home.Home().ConfigHome());
  // The desktop's user folder settings are written into the test's own config folder, so the
  // expected folder does not depend on the account running the test.
  std::ofstream(home.Home().ConfigHome() / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\n";
  CUploadFileDlg* popup = Open(false);
  CData::Instance().SetLiveMode(CUploadFileDlg::kClassTypeLocal);
  Show(*popup);

  QString folder;
  QStringList buttons;
  QTimer watch;
  // The click below returns only after the modal dialog has closed, so the dialog is examined from
  // a timer that fires inside its event loop. Ticks before it is up find no QFileDialog and do
  // nothing; the one that finds it notes folder and button texts, then rejects it, which lets the
  // click return.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    folder = dialog->directory().absolutePath();
    // The buttons are looked up as child widgets, so this relies on Qt's own dialog, not a native
    // one.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
      buttons << button->text();
    dialog->reject();
  });
  watch.start(20);
  ASSERT_TRUE(uitest::Click(Find(*popup, L"btnLocalOpen")));
  watch.stop();
  EXPECT_EQ(folder.toStdString(), documents.string());
  EXPECT_TRUE(buttons.contains(QStringLiteral("取消"))) << buttons.join(QStringLiteral("|")).toStdString();
}
