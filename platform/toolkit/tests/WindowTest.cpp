// Real windows on the offscreen platform: input through Qt, notifications, events, timers,
// posted messages, filters, modal runs, closing and self-deletion.
#include "CButtonUI.h"
#include "CComboUI.h"
#include "CEditUI.h"
#include "CListContainerElementUI.h"
#include "CListUI.h"
#include "COptionUI.h"
#include "CRichEditUI.h"
#include "CSliderUI.h"
#include "CTabLayoutUI.h"
#include "CTextUI.h"
#include "ToolkitTestEnv.h"
#include "UITestDriver.h"
#include "WinApi.h"
#include "WinMessages.h"
#include "WindowImplBase.h"

#include "TempDataDir.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// Stands for a control class that the skin names and the window supplies: CTestWnd::CreateControl
// returns one for the class name "CustomBox". It adds nothing to CControlUI but that name.
class CCustomBox : public CControlUI {
public:
  std::wstring GetClass() const override { return L"CustomBox"; }
};

// A skin window that records what reaches it.
class CTestWnd : public WindowImplBase {
public:
  // A non-null `deleted` does two things: the flag is set when the final message comes, and the
  // window then frees itself. Such a window must be made with new, and the flag must outlive it.
  // With null the window belongs to its scope or to the fixture.
  explicit CTestWnd(std::wstring skin = L"TestSkin.xml", bool* deleted = nullptr)
      : m_skin(std::move(skin)), m_deleted(deleted) {}

  std::wstring GetWindowClassName() const override { return L"TestWnd"; }
  std::wstring GetSkinFile() override { return m_skin; }
  // Null for any name but "CustomBox" means this window has no control of its own for that class.
  CControlUI* CreateControl(const std::wstring& cls) override {
    return cls == L"CustomBox" ? new CCustomBox : nullptr;
  }
  // Notes have the form "type:sender", for instance "click:optB", and "type:" when there is no
  // sender; Saw() needs the exact string. The note is taken before the base class runs, so it is
  // kept even if a handler called from there throws, and its place in `notes` shows the order of
  // arrival.
  void Notify(TNotifyUI& msg) override {
    notes.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : L""));
    if (msg.sType == L"link")
      linkTarget = msg.sText;
    if (msg.sType == L"timer")
      timerIds.push_back(msg.wParam);
    WindowImplBase::Notify(msg);
  }
  // Throws before recording, so a click whose handler failed leaves no entry in `clicks`. The
  // exception test relies on this to tell its two clicks apart.
  void OnClick(TNotifyUI& msg) override {
    if (throwOnClick)
      throw std::runtime_error("handler failed");
    clicks.push_back(msg.pSender->GetName());
  }
  // The filter stage: it runs ahead of HandleMessage and may end a message there by setting
  // `handled`. The thread id is taken with each posted command, so a test can check that a message
  // from a worker thread is handled on the window's own thread.
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    if (uMsg == WM_MAIN_COMMAND) {
      posted.push_back(static_cast<int>(wParam));
      postThread = std::this_thread::get_id();
      handled = swallowPosted;
    }
    if (uMsg == WM_ACTIVATE)
      activations.emplace_back(wParam, reinterpret_cast<HWND>(lParam));
    return WindowImplBase::MessageHandler(uMsg, wParam, lParam, handled);
  }
  // The window stage: what is recorded here got past the filters. Comparing `reachedWindow` with
  // `posted` shows whether a command was seen by the filter alone or by both. Counting comes
  // before the base call, so the counters are already written if that call ends the window's life.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_MAIN_COMMAND)
      reachedWindow.push_back(static_cast<int>(wParam));
    if (uMsg == WM_SYSCOMMAND)
      sysCommands.push_back(wParam);
    if (uMsg == WM_CLOSE)
      ++closes;
    if (uMsg == WM_PAINT)
      ++paints;
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  }
  // Compares whole notes, so a type without its sender's name does not match.
  bool Saw(const std::wstring& note) const { return std::find(notes.begin(), notes.end(), note) != notes.end(); }

  std::vector<std::wstring> notes;
  std::vector<std::wstring> clicks;
  std::vector<int> posted;
  std::vector<int> reachedWindow;
  std::vector<WPARAM> sysCommands;
  std::vector<WPARAM> timerIds;
  std::vector<std::pair<WPARAM, HWND>> activations;
  std::wstring linkTarget;
  std::thread::id postThread;
  int closes = 0;
  int paints = 0;
  bool swallowPosted = false;
  bool throwOnClick = false;

protected:
  // The flag is written before `delete this`, since no member may be touched afterwards. Without a
  // flag nothing is deleted, which is what windows on the stack and the fixture's member need:
  // deleting those would destroy them twice.
  void OnFinalMessage(HWND) override {
    if (m_deleted) {
      *m_deleted = true;
      delete this;
    }
  }

private:
  std::wstring m_skin;
  bool* m_deleted;
};

// Gives each test a fresh 640 × 480 window on TestSkin.xml that has already reported its
// initialisation. Tests reach controls by their skin names and read the outcome from the recording
// members of m_wnd.
class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    toolkittest::EnsureApp();
    // Comes before Create because the skin file is looked up while the window is made.
    CPaintManagerUI::SetResourcePath(toolkittest::SkinDir());
    ASSERT_NE(m_wnd.Create(nullptr, L"test", UI_WNDSTYLE_FRAME, 0, 0, 0, 640, 480), nullptr);
    // Create returning a handle is not enough: the tests wait until "windowinit" for the root has
    // been noted, so that their clicks meet a finished window.
    ASSERT_TRUE(uitest::PumpUntil([this] { return m_wnd.Saw(L"windowinit:root"); }));
  }
  // The pending messages are pumped after the destruction while m_wnd and m_log still exist, so
  // late messages do not meet a destroyed fixture. The resource path is process-wide state and is
  // put back for the tests that follow.
  void TearDown() override {
    m_wnd.DestroyWindow();
    uitest::PumpPending();
    CPaintManagerUI::SetResourcePath(L"");
  }
  // Null if the name is unknown or the control has another type; dynamic_cast of a null pointer is
  // null too.
  template <typename T>
  T* Find(const wchar_t* name) {
    return dynamic_cast<T*>(m_wnd.FindControl(name));
  }

  // Declared before m_wnd so that it exists before the window and is destroyed after it. Log lines
  // written while the skin loads are therefore caught, which the count of missing pictures needs.
  toolkittest::CLogCatcher m_log;
  CTestWnd m_wnd;
};

}  // namespace

TEST_F(WindowTest, ClicksReachTheWindowAsNotificationsWithTheSender) {
  ASSERT_TRUE(uitest::Click(m_wnd.FindControl(L"btnMin")));
  EXPECT_EQ(m_wnd.clicks, std::vector<std::wstring>{L"btnMin"});

  // Pressing and releasing elsewhere is no click.
  CWindowWnd& w = m_wnd;
  uitest::MouseDown(w, uitest::CenterOf(m_wnd.FindControl(L"btnMin")));
  // The press belongs to btnMin and the release falls on the spacer, so the count stays at the 1
  // from the first click.
  uitest::MouseUp(w, uitest::CenterOf(m_wnd.FindControl(L"spacer")));
  EXPECT_EQ(m_wnd.clicks.size(), 1u);

  m_wnd.FindControl(L"btnMin")->SetEnabled(false);
  uitest::Click(m_wnd.FindControl(L"btnMin"));
  EXPECT_EQ(m_wnd.clicks.size(), 1u) << "a disabled button does not click";
}

// One subscriber records the raw event numbers for a full visit of the mouse: move in, press,
// release, move out. The exact list is compared, so an extra event, a lost one or a swapped pair
// fails the test.
TEST_F(WindowTest, ControlEventsCarryTheirNumbersInOrder) {
  CControlUI* button = m_wnd.FindControl(L"btnClose");
  std::vector<int> seen;
  button->OnEvent += [&](TEventUI& e) {
    seen.push_back(e.Type);
    // True lets the control go on with its own handling; without it the click expected below would
    // not come.
    return true;
  };
  CWindowWnd& w = m_wnd;
  uitest::MouseMove(w, uitest::CenterOf(button));
  uitest::MouseDown(w, uitest::CenterOf(button));
  uitest::MouseUp(w, uitest::CenterOf(button));
  uitest::MouseMove(w, uitest::CenterOf(m_wnd.FindControl(L"spacer")));
  std::vector<int> expected{11, 9, 23, 21, 13, 14, 10};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(m_wnd.clicks, std::vector<std::wstring>{L"btnClose"});

  // A subscriber returning false stops the control's own handling.
  button->OnEvent.Clear();
  // Clear() has removed the recording subscriber, so this one decides alone. It refuses just the
  // button-up event, which is the one that would complete the click, and the count therefore stays
  // at 1.
  button->OnEvent += [](TEventUI& e) { return e.Type != UIEVENT_BUTTONUP; };
  uitest::Click(button);
  EXPECT_EQ(m_wnd.clicks.size(), 1u);
}

TEST_F(WindowTest, OptionsSelectWithinTheirGroupAfterTheClick) {
  auto* a = Find<COptionUI>(L"optA");
  auto* b = Find<COptionUI>(L"optB");
  auto* c = Find<COptionUI>(L"chkC");
  uitest::Click(b);
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(a->IsSelected());
  // "click" comes before the selection changes.
  auto clickAt = std::find(m_wnd.notes.begin(), m_wnd.notes.end(), L"click:optB");
  auto changedAt = std::find(m_wnd.notes.begin(), m_wnd.notes.end(), L"selectchanged:optB");
  ASSERT_NE(changedAt, m_wnd.notes.end());
  // If no click was noted, `clickAt` is end() and its offset is larger than that of any found
  // note, so this comparison fails in that case as well.
  EXPECT_LT(clickAt - m_wnd.notes.begin(), changedAt - m_wnd.notes.begin());
  // The option that lost the selection notifies too, not just the one that was clicked.
  EXPECT_TRUE(m_wnd.Saw(L"selectchanged:optA"));

  uitest::Click(c);
  uitest::Click(c);
  EXPECT_FALSE(c->IsSelected()) << "a check box toggles";
  size_t before = m_wnd.notes.size();
  // The second argument turns notifications off. The group rule still holds: optB loses its
  // selection although nobody is told.
  a->Selected(true, false);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(b->IsSelected());
  EXPECT_EQ(m_wnd.notes.size(), before) << "selection without notifying";
}

TEST_F(WindowTest, ListEntriesClickAndSelect) {
  auto* list = Find<CListUI>(L"lstItems");
  ASSERT_TRUE(uitest::Click(list->GetItemAt(1)));
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_TRUE(m_wnd.Saw(L"itemclick:item1"));
  EXPECT_TRUE(m_wnd.Saw(L"itemselect:lstItems"));

  // Appending past the visible height brings the scroll bar; scrolling to the end shows the last.
  for (int i = 0; i < 30; ++i) {
    auto* entry = new CListContainerElementUI;
    entry->SetFixedHeight(40);
    list->Add(entry);
  }
  // The jump to the end is asked for before the layout below takes in the new entries. After that
  // layout the position must still equal the full range, not the end of the shorter list.
  list->EndDown();
  m_wnd.GetPaintManagerUI().UpdateLayout();
  SIZE range = list->GetScrollRange();
  // The skin's 2 entries and the 30 added make 32 of 40 pixels, 1280 in all. With 410 pixels
  // visible, 870 remain to scroll.
  EXPECT_EQ(range.cy, 32 * 40 - 410);
  EXPECT_EQ(list->GetScrollPos().cy, range.cy);
  // Entry 31 is the last of the 32. Scrolled to the end, its lower edge lies on the lower edge of
  // the visible part, at 475 in window coordinates.
  EXPECT_EQ(list->GetItemAt(31)->GetPos().bottom, 475);

  // The wheel over an entry scrolls the list that holds it.
  uitest::Wheel(m_wnd, uitest::CenterOf(list->GetItemAt(31)), 120);
  EXPECT_LT(list->GetScrollPos().cy, range.cy);
}

// Both handlers take the sender out of the tree while its own notification is still being
// delivered. The toolkit must get through the rest of the click without relying on that control
// still being in place.
TEST_F(WindowTest, HandlersMayRemoveTheControlThatNotified) {
  auto* list = Find<CListUI>(L"lstItems");
  list->GetItemAt(1)->OnNotify += [list](TNotifyUI& msg) {
    if (msg.sType == L"itemclick")
      list->RemoveAll();
    return true;
  };
  auto* option = Find<COptionUI>(L"optB");
  option->OnNotify += [option](TNotifyUI& msg) {
    // "click" comes before the selection changes, so the option is removed between the two steps.
    // The selection step must then be dropped, and optA keeps its selection.
    if (msg.sType == L"click")
      static_cast<CContainerUI*>(option->GetParent())->Remove(option);
    return true;
  };
  uitest::Click(list->GetItemAt(1));
  EXPECT_EQ(list->GetCount(), 0);
  // Emptying the list also resets the current selection to -1, rather than leaving the index of an
  // entry that is gone.
  EXPECT_EQ(list->GetCurSel(), -1);
  uitest::Click(option);
  EXPECT_EQ(m_wnd.FindControl(L"optB"), nullptr);
  EXPECT_TRUE(Find<COptionUI>(L"optA")->IsSelected()) << "the removed option selected nothing";
}

TEST_F(WindowTest, EditTakesTypedTextWithinItsLimitAndSendsReturn) {
  auto* edit = Find<CEditUI>(L"edtInput");
  uitest::Click(edit);
  EXPECT_TRUE(edit->IsFocused());
  uitest::TypeText(m_wnd, L"hello 世界 and more");
  // The limit counts characters, not bytes: "hello " is 6, the two Chinese characters make 8, then
  // a space and "a" make 10. The rest of the typed text is dropped.
  EXPECT_EQ(edit->GetText(), L"hello 世界 a") << "maxchar 10";
  uitest::PressKey(m_wnd, VK_BACK);
  uitest::PressKey(m_wnd, VK_HOME);
  uitest::PressKey(m_wnd, VK_DELETE);
  // Backspace takes the "a" at the end, Home moves the caret to 0 and Delete takes the "h" after
  // it. That leaves 8 characters, so there is room for 2 in the paste below.
  EXPECT_EQ(edit->GetText(), L"ello 世界 ");
  uitest::PressKey(m_wnd, VK_RETURN);
  EXPECT_TRUE(m_wnd.Saw(L"return:edtInput"));
  EXPECT_TRUE(m_wnd.Saw(L"textchanged:edtInput"));

  QGuiApplication::clipboard()->setText(QStringLiteral("xyz\n123"));
  uitest::PressKey(m_wnd, 'V');
  EXPECT_EQ(edit->GetText(), L"ello 世界 ") << "V without Ctrl pastes nothing";
  uitest::PressKey(m_wnd, 'V', MK_CONTROL);
  // Of "xyz\n123" just "xy" fits into the 2 free places, and it goes in at position 0, where Home
  // and Delete left the caret. The cut comes before the line feed, so this case says nothing about
  // line feeds.
  EXPECT_EQ(edit->GetText(), L"xyello 世界 ") << "pasted at the caret, cut at the limit of 10";

  std::vector<int> focusEvents;
  edit->OnEvent += [&](TEventUI& e) {
    if (e.Type == UIEVENT_KILLFOCUS || e.Type == UIEVENT_SETFOCUS)
      focusEvents.push_back(e.Type);
    return true;
  };
  uitest::Click(Find<CEditUI>(L"edtPassword"));
  // Exactly one focus event reaches this box when the focus moves on to the password box.
  EXPECT_EQ(focusEvents, std::vector<int>{20});
  uitest::PressKey(m_wnd, VK_TAB);
  EXPECT_TRUE(Find<CRichEditUI>(L"redChat")->IsFocused()) << "Tab goes to the next input box";
  uitest::PressKey(m_wnd, VK_TAB, MK_SHIFT);
  // The first Shift+Tab goes from redChat to edtPassword, the second from there to edtInput.
  uitest::PressKey(m_wnd, VK_TAB, MK_SHIFT);
  EXPECT_TRUE(edit->IsFocused()) << "Shift+Tab goes back";
  EXPECT_TRUE(m_wnd.Saw(L"killfocus:edtInput"));
  EXPECT_TRUE(m_wnd.Saw(L"setfocus:edtPassword"));
}

// A picture takes one place among the characters, so the caret steps over it like a letter, but it
// adds nothing to the text. The trace: "ab", the picture and "c" make 4 places with the caret at
// 4; two steps left bring it to 2, and "X" goes in before the picture.
TEST_F(WindowTest, RichEditHoldsPicturesAsSingleCharacters) {
  testsupport::TempDataDir dir;
  QImage picture(20, 20, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  std::string face = (dir.Root() / "smile.png").string();
  ASSERT_TRUE(picture.save(QString::fromStdString(face)));

  auto* rich = Find<CRichEditUI>(L"redChat");
  uitest::Click(rich);
  uitest::TypeText(m_wnd, L"ab");
  ASSERT_TRUE(rich->InsertPicture(dir.Root().wstring() + L"/smile.png"));
  // A picture that cannot be loaded must leave no place behind; the count of 5 further down would
  // otherwise be 6.
  EXPECT_FALSE(rich->InsertPicture(L"/no/such/picture.png"));
  uitest::TypeText(m_wnd, L"c");
  uitest::PressKey(m_wnd, VK_LEFT);
  uitest::PressKey(m_wnd, VK_LEFT);
  uitest::TypeText(m_wnd, L"X");

  ASSERT_EQ(rich->GetCharCount(), 5);
  EXPECT_EQ(rich->GetCharAt(0).ch, L'a');
  EXPECT_EQ(rich->GetCharAt(2).ch, L'X');
  // A zero character marks the place of a picture, whose path is then in `picture`. GetText leaves
  // such places out, hence "abXc" for 5 places.
  EXPECT_EQ(rich->GetCharAt(3).ch, 0);
  EXPECT_EQ(rich->GetCharAt(3).picture, dir.Root().wstring() + L"/smile.png");
  EXPECT_EQ(rich->GetText(), L"abXc");
  rich->SetText(L"line1\r\nline2");
  EXPECT_EQ(rich->GetText(), L"line1\nline2") << "carriage returns are dropped";
  uitest::PressKey(m_wnd, VK_RETURN);
  EXPECT_TRUE(m_wnd.Saw(L"return:redChat"));
  uitest::PumpPending();
}

namespace {

// One input step: a key with its modifiers, or committed text when `typed` is set.
struct TStep {
  // Used when `typed` is empty; RunSelCases decides by that, so a step with empty text would be
  // sent as a key.
  WPARAM vk;
  unsigned keyState;
  std::wstring typed;
};
TStep Key(WPARAM vk, unsigned keyState = 0) { return TStep{vk, keyState, L""}; }
TStep Type(const std::wstring& text) { return TStep{0, 0, text}; }
constexpr unsigned kShift = MK_SHIFT;
constexpr unsigned kCtrl = MK_CONTROL;

// One row of the selection table: the starting text, the input, and the state expected afterwards.
// Equal selStart and selEnd mean no selection, with both at the caret. The two are in text order
// whichever way the selection was made: Shift+Home from 7 gives 0 and 7, not 7 and 0.
struct TSelCase {
  const char* what;
  std::wstring start;
  std::vector<TStep> steps;
  std::wstring text;
  int selStart, selEnd;
  std::wstring clipboard;
  // Number of "textchanged" notes. In the full box "ab" is typed over the selected "0": "a" takes
  // its place, which brings the text back to 10 characters, and "b" finds no room, so it is 1.
  // Typing "XY" over a selection with room gives 2.
  int changes;
};

// Limit 10 in both boxes; the clipboard holds "clip" before each case; the caret starts at the end.
// Committed text arrives as characters, one change each.
const std::vector<TSelCase> kSelCases = {
    {"Shift+Home selects back to the start", L"abc def", {Key(VK_HOME, kShift)}, L"abc def", 0, 7, L"clip", 0},
    {"the anchor stays while Shift moves the caret", L"abc def",
     {Key(VK_LEFT, kShift), Key(VK_LEFT, kShift), Key(VK_LEFT, kShift), Key(VK_RIGHT, kShift)}, L"abc def", 5, 7, L"clip", 0},
    {"Shift+End from the start", L"abc def", {Key(VK_HOME), Key(VK_RIGHT), Key(VK_END, kShift)}, L"abc def", 1, 7, L"clip", 0},
    {"Left without Shift collapses to the selection's start", L"abc def",
     {Key(VK_LEFT, kShift), Key(VK_LEFT, kShift), Key(VK_LEFT)}, L"abc def", 5, 5, L"clip", 0},
    {"Right without Shift collapses to the selection's end", L"abc def",
     {Key(VK_HOME), Key(VK_RIGHT, kShift), Key(VK_RIGHT, kShift), Key(VK_RIGHT)}, L"abc def", 2, 2, L"clip", 0},
    {"typing replaces the selection", L"abc def", {Key(VK_LEFT, kShift), Key(VK_LEFT, kShift), Type(L"XY")},
     L"abc dXY", 7, 7, L"clip", 2},
    {"typing replaces the selection in a full box", L"0123456789", {Key(VK_HOME), Key(VK_RIGHT, kShift), Type(L"ab")},
     L"a123456789", 1, 1, L"clip", 1},
    {"Ctrl+C copies and keeps the text", L"abc def",
     {Key(VK_HOME), Key(VK_RIGHT, kShift), Key(VK_RIGHT, kShift), Key(VK_RIGHT, kShift), Key('C', kCtrl)}, L"abc def", 0,
     3, L"abc", 0},
    {"Ctrl+C without a selection leaves the clipboard", L"abc def", {Key('C', kCtrl)}, L"abc def", 7, 7, L"clip", 0},
    {"Ctrl+X cuts", L"abc def", {Key(VK_LEFT, kShift), Key(VK_LEFT, kShift), Key(VK_LEFT, kShift), Key('X', kCtrl)},
     L"abc ", 4, 4, L"def", 1},
    {"Ctrl+X without a selection changes nothing", L"abc def", {Key('X', kCtrl)}, L"abc def", 7, 7, L"clip", 0},
    {"Ctrl+A then Backspace empties", L"abc def", {Key('A', kCtrl), Key(VK_BACK)}, L"", 0, 0, L"clip", 1},
    {"Delete removes the selection only", L"abc def", {Key(VK_HOME), Key(VK_RIGHT, kShift), Key(VK_DELETE)}, L"bc def", 0,
     0, L"clip", 1},
    {"Backspace without a selection removes one", L"abc def", {Key(VK_BACK)}, L"abc de", 6, 6, L"clip", 1},
    {"paste replaces the selection", L"abc def", {Key('A', kCtrl), Key('V', kCtrl)}, L"clip", 4, 4, L"clip", 1},
    {"cut then paste moves text", L"abc def",
     {Key(VK_HOME), Key(VK_RIGHT, kShift), Key(VK_RIGHT, kShift), Key(VK_RIGHT, kShift), Key('X', kCtrl), Key(VK_END),
      Key('V', kCtrl)},
     L" defabc", 7, 7, L"abc", 2},
};

// Runs the whole table on one box, so that CEditUI and CRichEditUI are held to the same behaviour.
// The type must offer SetText, SetCaret, GetSel and GetName. The box needs a limit of 10
// beforehand, because some rows depend on it.
template <typename TEdit>
void RunSelCases(CTestWnd& wnd, TEdit* edit) {
  ASSERT_NE(edit, nullptr);
  uitest::Click(edit);
  const std::wstring changed = L"textchanged:" + edit->GetName();
  for (const TSelCase& c : kSelCases) {
    SCOPED_TRACE(c.what);
    // The same box serves all rows, so text, caret and clipboard are set anew for each. The notes
    // are cleared last: a change notification caused by this preparation must not count towards
    // the row's `changes`.
    edit->SetText(c.start);
    edit->SetCaret(static_cast<int>(c.start.size()));
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    wnd.notes.clear();
    for (const TStep& step : c.steps) {
      if (step.typed.empty())
        uitest::PressKey(wnd, step.vk, step.keyState);
      else
        uitest::TypeText(wnd, step.typed);
    }
    int start = -1;
    int end = -1;
    edit->GetSel(start, end);
    EXPECT_EQ(edit->GetText(), c.text);
    EXPECT_EQ(start, c.selStart);
    EXPECT_EQ(end, c.selEnd);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdWString(), c.clipboard);
    EXPECT_EQ(std::count(wnd.notes.begin(), wnd.notes.end(), changed), c.changes);
  }
}

// Drags across the control from `from` to `to`, offsets from its top-left corner.
void Drag(CControlUI* control, POINT from, POINT to) {
  const RECT& rc = control->GetPos();
  CWindowWnd& w = *uitest::WindowOf(control);
  POINT a{rc.left + from.x, rc.top + from.y};
  POINT b{rc.left + to.x, rc.top + to.y};
  uitest::MouseMove(w, a);
  uitest::MouseDown(w, a);
  uitest::MouseMove(w, b);
  uitest::MouseUp(w, b);
}

// The colour at `offset` from the control's top-left corner as painted now.
QRgb PixelAt(CTestWnd& wnd, CControlUI* control, POINT offset) {
  testsupport::TempDataDir dir;
  std::string path = (dir.Root() / "shot.png").string();
  if (!uitest::SaveWindowPng(wnd, path))
    return 0;
  QImage shot(QString::fromStdString(path));
  const RECT& rc = control->GetPos();
  return shot.pixel(static_cast<int>(rc.left + offset.x), static_cast<int>(rc.top + offset.y));
}

}  // namespace

TEST_F(WindowTest, EditSelectsCopiesCutsAndReplacesFromTheKeyboard) { RunSelCases(m_wnd, Find<CEditUI>(L"edtInput")); }

TEST_F(WindowTest, RichEditSelectsCopiesCutsAndReplacesFromTheKeyboard) {
  auto* rich = Find<CRichEditUI>(L"redChat");
  // The table assumes the limit of 10, which is set here for the rich edit before the shared cases
  // run.
  rich->SetMaxChar(10);
  RunSelCases(m_wnd, rich);
}

TEST_F(WindowTest, PasswordEditNeverCopiesOrCutsButReplacesItsSelection) {
  auto* edit = Find<CEditUI>(L"edtPassword");
  uitest::Click(edit);
  edit->SetText(L"secret");
  QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
  uitest::PressKey(m_wnd, 'A', MK_CONTROL);
  uitest::PressKey(m_wnd, 'C', MK_CONTROL);
  uitest::PressKey(m_wnd, 'X', MK_CONTROL);
  // The clipboard still has the text put there before, and the password is still whole: with a
  // selection over all of it, neither Ctrl+C nor Ctrl+X had an effect.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("clip"));
  EXPECT_EQ(edit->GetText(), L"secret");
  uitest::DoubleClick(m_wnd, uitest::CenterOf(edit));
  int start = -1;
  int end = -1;
  edit->GetSel(start, end);
  // The selection runs from 0 to 6, the length of "secret". The letter typed next replaces the
  // whole selection, so the box ends with that one letter.
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 6)) << "a double-click takes the whole password";
  uitest::TypeText(m_wnd, L"n");
  EXPECT_EQ(edit->GetText(), L"n");
}

TEST_F(WindowTest, ReadOnlyEditCopiesButDoesNotCut) {
  auto* edit = Find<CEditUI>(L"edtInput");
  edit->SetText(L"abc");
  edit->SetReadOnly(true);
  uitest::Click(edit);
  QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
  uitest::PressKey(m_wnd, 'A', MK_CONTROL);
  uitest::PressKey(m_wnd, 'X', MK_CONTROL);
  EXPECT_EQ(edit->GetText(), L"abc");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("clip"));
  // No new Ctrl+A is needed: the refused cut has left the selection in place, and copying it
  // works.
  uitest::PressKey(m_wnd, 'C', MK_CONTROL);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
}

TEST_F(WindowTest, RichEditCopiesTheTextOfASelectionWithPictures) {
  testsupport::TempDataDir dir;
  QImage picture(20, 20, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  std::wstring face = dir.Root().wstring() + L"/smile.png";
  ASSERT_TRUE(picture.save(QString::fromStdWString(face)));
  auto* rich = Find<CRichEditUI>(L"redChat");
  uitest::Click(rich);
  uitest::TypeText(m_wnd, L"ab");
  ASSERT_TRUE(rich->InsertPicture(face));
  uitest::TypeText(m_wnd, L"cd");

  // The places are a, b, picture, c, d with the caret at 5. Two steps left bring it to 3, just
  // behind the picture, and Shift+Left then selects the range from 2 to 3.
  uitest::PressKey(m_wnd, VK_LEFT);
  uitest::PressKey(m_wnd, VK_LEFT);
  uitest::PressKey(m_wnd, VK_LEFT, MK_SHIFT);
  EXPECT_EQ(rich->GetSelText(), L"") << "the picture alone is one character and no text";
  uitest::PressKey(m_wnd, VK_HOME);
  uitest::PressKey(m_wnd, VK_END, MK_SHIFT);
  uitest::PressKey(m_wnd, 'X', MK_CONTROL);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abcd"));
  // The clipboard got the four letters, while the box lost all five places, picture included.
  EXPECT_EQ(rich->GetCharCount(), 0) << "the picture goes with the cut";

  uitest::TypeText(m_wnd, L"xy");
  ASSERT_TRUE(rich->InsertPicture(face));
  // With x, y and the picture the caret is at 3. Two steps with Shift select from 1 to 3, so "z"
  // replaces "y" and the picture and "xz" is left.
  uitest::PressKey(m_wnd, VK_LEFT, MK_SHIFT);
  uitest::PressKey(m_wnd, VK_LEFT, MK_SHIFT);
  uitest::TypeText(m_wnd, L"z");
  EXPECT_EQ(rich->GetCharCount(), 2) << "typing replaced a letter and the picture";
  EXPECT_EQ(rich->GetText(), L"xz");
}

TEST_F(WindowTest, MouseDragAndDoubleClickSelect) {
  auto* edit = Find<CEditUI>(L"edtInput");
  edit->SetText(L"abc def");
  const RECT& rc = edit->GetPos();
  long width = rc.right - rc.left;
  long middle = (rc.bottom - rc.top) / 2;
  // The drag starts and ends 2 pixels inside the box. Its right end lies beyond the text, which
  // counts as the position after the last character.
  Drag(edit, POINT{2, middle}, POINT{width - 2, middle});
  EXPECT_EQ(edit->GetSelText(), L"abc def");
  EXPECT_EQ(edit->GetCaret(), 7);
  Drag(edit, POINT{width - 2, middle}, POINT{2, middle});
  EXPECT_EQ(edit->GetSelText(), L"abc def");
  EXPECT_EQ(edit->GetCaret(), 0) << "dragging backwards leaves the caret at the start";
  uitest::Click(edit);
  EXPECT_EQ(edit->GetSelText(), L"") << "a click drops the selection";
  // The double-click lands right of the text and still takes the last word; the one below lands on
  // the first.
  uitest::DoubleClick(m_wnd, POINT{rc.right - 2, rc.top + middle});
  EXPECT_EQ(edit->GetSelText(), L"def");
  uitest::DoubleClick(m_wnd, POINT{rc.left + 6, rc.top + middle});
  EXPECT_EQ(edit->GetSelText(), L"abc");

  auto* rich = Find<CRichEditUI>(L"redChat");
  // Positions here are 0 to 5 for "ab cd", with the line feed as character 5, and 8 for the end of
  // "ef". The two drags must therefore end at 5 and at 8.
  rich->SetText(L"ab cd\nef");
  const RECT& rr = rich->GetPos();
  long richWidth = rr.right - rr.left;
  long richHeight = rr.bottom - rr.top;
  int start = -1;
  int end = -1;
  Drag(rich, POINT{2, 5}, POINT{richWidth - 2, 5});
  rich->GetSel(start, end);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 5)) << "past the first line's end stops before its line feed";
  Drag(rich, POINT{2, 5}, POINT{richWidth - 2, richHeight - 3});
  rich->GetSel(start, end);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 8)) << "below the last line is its end";
  uitest::DoubleClick(m_wnd, POINT{rr.left + 6, rr.top + 5});
  EXPECT_EQ(rich->GetSelText(), L"ab");

  // A wrapped line ends where the next one starts: past its end is before the next line's first
  // character, found here by clicking down the left edge.
  rich->SetText(std::wstring(120, L'a'));
  rich->SetCaret(0);
  uitest::PumpPending();
  int nextLineStart = 0;
  // Clicks down the left edge give position 0 as long as they hit the first line, and the first
  // other value is the start of the second line. If 40 letters fit on a line, the loop stops at
  // 40. It searches instead of using a fixed height, so it does not depend on the font.
  for (long y = 3; y < richHeight - 2 && nextLineStart == 0; ++y) {
    uitest::ClickAt(rich, POINT{2, y});
    nextLineStart = rich->GetCaret();
  }
  ASSERT_GT(nextLineStart, 0) << "the text wraps";
  uitest::ClickAt(rich, POINT{richWidth - 2, 5});
  // One index stands for both places, the end of the wrapped line and the start of the next,
  // because no character lies between them.
  EXPECT_EQ(rich->GetCaret(), nextLineStart);
}

TEST_F(WindowTest, SelectionIsPaintedInTheSkinColour) {
  auto* edit = Find<CEditUI>(L"edtInput");
  auto* rich = Find<CRichEditUI>(L"redChat");
  edit->SetAttribute(L"selectedbkcolor", L"#FF00FF00");
  rich->SetAttribute(L"selectedbkcolor", L"#FF00FF00");
  // Spaces leave the highlight free of glyphs.
  edit->SetText(L"     ");
  rich->SetText(L"     ");
  const RECT& rc = edit->GetPos();
  // Six pixels in from the left is within the run of five spaces, and half the height keeps clear
  // of the border. The white check before SelectAll shows that the green afterwards comes from the
  // selection and not from the box itself.
  POINT inEdit{6, (rc.bottom - rc.top) / 2};
  POINT inRich{6, 6};
  EXPECT_EQ(PixelAt(m_wnd, edit, inEdit), qRgb(255, 255, 255));
  EXPECT_EQ(PixelAt(m_wnd, rich, inRich), qRgb(255, 255, 255));
  edit->SelectAll();
  rich->SelectAll();
  EXPECT_EQ(PixelAt(m_wnd, edit, inEdit), qRgb(0, 255, 0));
  EXPECT_EQ(PixelAt(m_wnd, rich, inRich), qRgb(0, 255, 0));
}

// Columns of the edit's box that hold a dark line the height of the caret.
std::vector<int> CaretColumns(CTestWnd& wnd, CEditUI* edit) {
  testsupport::TempDataDir dir;
  std::string path = (dir.Root() / "edit.png").string();
  std::vector<int> columns;
  if (!uitest::SaveWindowPng(wnd, path))
    return columns;
  QImage shot(QString::fromStdString(path));
  const RECT& rc = edit->GetPos();
  for (long x = rc.left + 2; x < rc.right - 2; ++x) {
    int dark = 0;
    for (long y = rc.top + 2; y < rc.bottom - 2; ++y)
      dark += qGray(shot.pixel(static_cast<int>(x), static_cast<int>(y))) < 100;
    // Twelve dark pixels in one column are more than a dash or a dot can give, so the caret is
    // what passes.
    if (dark >= 12)
      columns.push_back(static_cast<int>(x - rc.left));
  }
  return columns;
}

TEST_F(WindowTest, EditScrollsSidewaysToKeepTheCaretAndTheEndOfTheTextInView) {
  auto* edit = Find<CEditUI>(L"edtInput");
  // Lifts the limit of 10: the text below has 1 + 100 × 2 = 201 characters and must arrive whole,
  // as the check on GetText shows.
  edit->SetMaxChar(0);
  uitest::Click(edit);
  ASSERT_TRUE(edit->IsFocused());
  // Dashes and dots have no tall strokes, so the only full-height column is the caret.
  std::wstring text = L"-";
  for (int i = 0; i < 100; ++i)
    text += L"-.";
  uitest::TypeText(m_wnd, text);
  ASSERT_EQ(edit->GetText(), text);
  std::vector<int> columns = CaretColumns(m_wnd, edit);
  ASSERT_EQ(columns.size(), 1u) << "the caret after the last character is in view";
  EXPECT_GT(columns[0], edit->GetWidth() - 12) << "the end of the text sits at the right edge";

  // Home moves the caret to position 0, and the view has to follow: the caret is found near the
  // left edge.
  uitest::PressKey(m_wnd, VK_HOME);
  columns = CaretColumns(m_wnd, edit);
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_LT(columns[0], 8) << "Home scrolls back to the start";
  uitest::ClickAt(edit, POINT{edit->GetWidth() - 6, edit->GetHeight() / 2});
  // After Home the view shows the start of the text, so a click near the right edge falls
  // somewhere in the middle. More than 20 and fewer than 181 of the 201 characters lie before it,
  // which rules out both ends of the text.
  EXPECT_GT(edit->GetCaret(), 20) << "a click maps through the scroll position";
  EXPECT_LT(edit->GetCaret(), static_cast<int>(text.size()) - 20);
}

// Checks the colours by state in the painted picture. The corner pixel is used because it is clear
// of the caption. The pushed colour has to win over the hot one, since the mouse is still over the
// button while it is pressed.
TEST_F(WindowTest, StateBackgroundsAndPromptTextWithoutPictures) {
  auto* button = Find<CButtonUI>(L"btnMin");
  button->SetAttribute(L"bkcolor", L"#FF404040");
  button->SetAttribute(L"hotbkcolor", L"#FF00C000");
  button->SetAttribute(L"pushedbkcolor", L"#FF0000C0");
  auto* option = Find<COptionUI>(L"optB");
  option->SetAttribute(L"bkcolor", L"#FF404040");
  option->SetAttribute(L"selectedbkcolor", L"#FFC00000");
  const POINT corner{2, 2};
  EXPECT_EQ(PixelAt(m_wnd, button, corner), qRgb(0x40, 0x40, 0x40));
  uitest::MouseMove(m_wnd, uitest::CenterOf(button));
  EXPECT_EQ(PixelAt(m_wnd, button, corner), qRgb(0, 0xC0, 0)) << "hot";
  uitest::MouseDown(m_wnd, uitest::CenterOf(button));
  EXPECT_EQ(PixelAt(m_wnd, button, corner), qRgb(0, 0, 0xC0)) << "pushed";
  uitest::MouseUp(m_wnd, uitest::CenterOf(button));
  EXPECT_EQ(PixelAt(m_wnd, option, corner), qRgb(0x40, 0x40, 0x40));
  uitest::Click(option);
  EXPECT_EQ(PixelAt(m_wnd, option, corner), qRgb(0xC0, 0, 0)) << "selected";

  auto* edit = Find<CEditUI>(L"edtInput");
  edit->SetAttribute(L"prompttext", L"Type here");
  edit->SetAttribute(L"prompttextcolor", L"#FFFF0000");
  // Counts clearly red pixels in the box. The limits leave room for the paler edges of smoothed
  // letters, and the prompt is the one red thing put into this box, so 0 means that it is gone.
  auto redPixels = [&] {
    testsupport::TempDataDir dir;
    std::string path = (dir.Root() / "prompt.png").string();
    uitest::SaveWindowPng(m_wnd, path);
    QImage shot(QString::fromStdString(path));
    const RECT& rc = edit->GetPos();
    int red = 0;
    for (long y = rc.top; y < rc.bottom; ++y)
      for (long x = rc.left; x < rc.right; ++x) {
        QRgb p = shot.pixel(static_cast<int>(x), static_cast<int>(y));
        red += qRed(p) > 200 && qGreen(p) < 120 && qBlue(p) < 120;
      }
    return red;
  };
  EXPECT_GT(redPixels(), 10) << "the prompt shows while the box is empty";
  uitest::Click(edit);
  uitest::TypeText(m_wnd, L"x");
  EXPECT_EQ(redPixels(), 0) << "typed text replaces the prompt";
}

TEST_F(WindowTest, SliderDragSendsValueChangedOnRelease) {
  auto* slider = Find<CSliderUI>(L"sldVolume");
  const RECT& rc = slider->GetPos();
  CWindowWnd& w = m_wnd;
  long y = (rc.top + rc.bottom) / 2;
  uitest::MouseMove(w, POINT{rc.left + 1, y});
  uitest::MouseDown(w, POINT{rc.left + 1, y});
  // The thumb's centre runs from half a thumb in at the left to half a thumb in at the right.
  long half = slider->GetThumbSize().cx / 2;
  // The way of the thumb's centre is the width less one thumb, and three quarters of that is added
  // to its left end. With a slider of 120 pixels and a thumb of 20, the way is 100 and the target
  // is 10 + 75 = 85 pixels from the left, which stands for the value 75.
  long threeQuarters = rc.left + half + (rc.right - rc.left - 2 * half) * 3 / 4;
  uitest::MouseMove(w, POINT{threeQuarters, y});
  // While the button is held there is no notification yet, although the thumb has already moved;
  // it comes with the release.
  EXPECT_FALSE(m_wnd.Saw(L"valuechanged:sldVolume"));
  uitest::MouseUp(w, POINT{threeQuarters, y});
  EXPECT_EQ(slider->GetValue(), 75);
  EXPECT_TRUE(m_wnd.Saw(L"valuechanged:sldVolume"));
  // At either end the whole thumb stays inside the slider, where it is drawn.
  for (int value : {0, 100}) {
    slider->SetValue(value);
    RECT thumb = slider->GetThumbRect();
    EXPECT_GE(thumb.left, rc.left) << value;
    EXPECT_LE(thumb.right, rc.right) << value;
  }
  EXPECT_EQ(slider->GetThumbRect().right, rc.right);
}

TEST_F(WindowTest, LinkClickNotifiesTheTarget) {
  auto* text = Find<CTextUI>(L"txtInfo");
  // Hover to find the link's place, then click on it.
  const RECT& rc = text->GetPos();
  POINT hit{-1, -1};
  // Clicks on a grid of 2 pixels, column by column from the left, until the window gets a "link"
  // notification. The first hit is therefore in the link's leftmost clickable column, and that is
  // why its distance from the left edge below says something about the words before it.
  for (long x = rc.left; x < rc.right && hit.x < 0; x += 2)
    for (long y = rc.top; y < rc.bottom && hit.x < 0; y += 2)
      if (!text->GetLinkContent(0).empty()) {
        TEventUI probe;
        probe.Type = UIEVENT_MOUSEMOVE;
        probe.ptMouse = POINT{x, y};
        uitest::MouseMove(m_wnd, probe.ptMouse);
        uitest::MouseDown(m_wnd, probe.ptMouse);
        uitest::MouseUp(m_wnd, probe.ptMouse);
        if (!m_wnd.linkTarget.empty())
          hit = probe.ptMouse;
      }
  ASSERT_GE(hit.x, 0) << "no link found in the text";
  EXPECT_EQ(m_wnd.linkTarget, L"https://example.org/");
  EXPECT_GT(hit.x, rc.left + 20) << "the words before the link are not the link";
}

TEST_F(WindowTest, TimersNotifyUntilKilled) {
  CControlUI* lamp = m_wnd.FindControl(L"spacer");
  CPaintManagerUI& pm = m_wnd.GetPaintManagerUI();
  // The id 2 comes back as wParam of the "timer" notification, which Notify collects in
  // `timerIds`.
  ASSERT_TRUE(pm.SetTimer(lamp, 2, 10));
  ASSERT_TRUE(uitest::PumpUntil([&] { return m_wnd.timerIds.size() >= 3; }));
  EXPECT_EQ(m_wnd.timerIds[0], 2u);
  EXPECT_TRUE(pm.KillTimer(lamp, 2));
  // Taken after KillTimer, so any 2 found beyond this index would come from a timer that should
  // have ended.
  size_t count = m_wnd.timerIds.size();
  // A second timer proves the loop kept running while the first stayed quiet.
  ASSERT_TRUE(pm.SetTimer(lamp, 7, 10));
  ASSERT_TRUE(uitest::PumpUntil([&] { return m_wnd.timerIds.back() == 7u; }));
  EXPECT_EQ(std::count(m_wnd.timerIds.begin() + count, m_wnd.timerIds.end(), 2u), 0);
  // Removing the control ends its timers.
  static_cast<CContainerUI*>(lamp->GetParent())->Remove(lamp);
  size_t afterRemove = m_wnd.timerIds.size();
  // The condition never holds, so this pumps until its time is up and gives a timer that is still
  // alive the chance to show itself.
  uitest::PumpUntil([] { return false; }, 60);
  EXPECT_EQ(m_wnd.timerIds.size(), afterRemove);
}

// The worker is joined before the window's thread pumps again, so the posted messages wait in the
// queue and none is handled during the posting. That makes the check of their order exact.
TEST_F(WindowTest, PostedMessagesArriveOnTheWindowThreadThroughTheFilterFirst) {
  HWND hwnd = m_wnd.GetHWND();
  ASSERT_TRUE(IsWindow(hwnd));
  std::thread worker([hwnd] {
    for (int i = 0; i < 100; ++i)
      PostMessage(hwnd, WM_MAIN_COMMAND, i, 0);
  });
  worker.join();
  ASSERT_TRUE(uitest::PumpUntil([&] { return m_wnd.posted.size() == 100; }));
  EXPECT_EQ(m_wnd.postThread, std::this_thread::get_id());
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(m_wnd.posted[i], i) << "in order";
  // Each of the messages also got past the filter stage, because CTestWnd leaves `handled` false.
  EXPECT_EQ(m_wnd.reachedWindow.size(), 100u);

  // A filter that handles a message keeps it from the window's later handling.
  struct CSwallow : IMessageFilterUI {
    LRESULT MessageHandler(UINT uMsg, WPARAM, LPARAM, bool& handled) override {
      // Handles this one message and lets the others through. The 42 is what SendMessage must hand
      // back, which shows that the result comes from this filter.
      handled = uMsg == WM_MAIN_COMMAND;
      return 42;
    }
  } swallow;
  m_wnd.GetPaintManagerUI().AddMessageFilter(&swallow);
  EXPECT_EQ(SendMessage(hwnd, WM_MAIN_COMMAND, 500, 0), 42);
  EXPECT_EQ(m_wnd.posted.back(), 500) << "the window's own filter runs first";
  // The filter is a local object and the window outlives it, so it has to be taken off before the
  // test returns.
  m_wnd.GetPaintManagerUI().RemoveMessageFilter(&swallow);
}

// A new window opens the fonts of its skin in messages of their own that come before what
// was already queued (room events waiting while the window was made), so that no message
// with text pays for opening a font; then it draws the characters of its texts in each
// font, a few dozen a message, as they are when the first of those messages comes.
TEST_F(WindowTest, ANewWindowOpensItsFontsBeforeTheMessagesAlreadyQueued) {
  // What reached the new window ("message/wParam/lParam"), and how many messages the first
  // one had by then.
  static std::vector<std::string> arrivals;
  // Static because a local class may not use the automatic variables of the function around it.
  // The pointer lets the second window read how far the first one has got.
  static const std::vector<int>* firstPosted;
  // The list is static and would keep its entries if the test ran again in the same process.
  arrivals.clear();
  firstPosted = &m_wnd.posted;
  // A lambda without captures, held as a function pointer, so that the local class and the test
  // build their strings in the same way. An example of the tail is "/1/51 after 0": wParam 1,
  // lParam 51, and no message handled by the first window yet.
  static std::string (*const arrival)(UINT, WPARAM, LPARAM, size_t) = [](UINT msg, WPARAM wParam, LPARAM lParam,
                                                                          size_t firstHad) {
    return std::to_string(msg) + "/" + std::to_string(wParam) + "/" + std::to_string(lParam) + " after " +
           std::to_string(firstHad);
  };
  struct CRecorder : CTestWnd {
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
      // Noted on entry, before the base class acts on the message. The lParam is kept for the font
      // messages, where it tells the step, and written as 0 for the command.
      if (uMsg == WM_UI_OPENFONT || uMsg == WM_MAIN_COMMAND)
        arrivals.push_back(arrival(uMsg, wParam, uMsg == WM_UI_OPENFONT ? lParam : 0, firstPosted->size()));
      return CTestWnd::HandleMessage(uMsg, wParam, lParam);
    }
    // The title (font 1) gets 100 different characters as the window is made.
    void InitWindow() override {
      CTestWnd::InitWindow();
      std::wstring title;
      for (wchar_t c = 0x4E00; c < 0x4E00 + 100; ++c)
        title += c;
      FindControl(L"lblTitle")->SetText(title);
    }
  } second;
  // Posted before the second window exists, so it is the older message. The font messages of the
  // new window must still come first.
  PostMessage(m_wnd.GetHWND(), WM_MAIN_COMMAND, 1, 0);
  ASSERT_NE(second.Create(nullptr, L"second", UI_WNDSTYLE_FRAME, 0, 0, 0, 320, 240), nullptr);
  PostMessage(second.GetHWND(), WM_MAIN_COMMAND, 2, 0);
  ASSERT_TRUE(uitest::PumpUntil([&] { return second.posted == std::vector<int>{2}; }));
  // TestSkin.xml has two fonts; each opens in three steps (the file, Latin, Han), then its
  // characters are drawn, 48 at most a message (step 3 + how many).
  std::vector<std::string> expected;
  for (int step = 0; step < 3; ++step)
    expected.push_back(arrival(WM_UI_OPENFONT, 0, step, 0));
  // Font 0's labels ("_", "X", "A", ...) hold fewer than 48 different characters.
  ASSERT_GT(arrivals.size(), 3u);
  // The number stands after the last slash, and stoi stops at the space before "after". How many
  // characters font 0 has to draw depends on the texts of the skin, so the value is read from the
  // entry, checked to lie between 4 and 51, and then used in the expected list.
  int fontZero = std::stoi(arrivals[3].substr(arrivals[3].rfind('/') + 1));
  EXPECT_TRUE(arrivals[3].rfind(std::to_string(WM_UI_OPENFONT) + "/0/", 0) == 0 && fontZero > 3 && fontZero <= 3 + 48) << arrivals[3];
  expected.push_back(arrival(WM_UI_OPENFONT, 0, fontZero, 0));
  for (int step = 0; step < 3; ++step)
    expected.push_back(arrival(WM_UI_OPENFONT, 1, step, 0));
  // The 100 characters of the title are split 48 + 48 + 4, which gives the lParam values 51, 51
  // and 7.
  for (int count : {48, 48, 4})
    expected.push_back(arrival(WM_UI_OPENFONT, 1, 3 + count, 0));
  // "After 1": the first window has handled its waiting command by the time the second one gets
  // its own, so the older message was delayed by the fonts but not overtaken by a later one.
  expected.push_back(arrival(WM_MAIN_COMMAND, 2, 0, 1));
  EXPECT_EQ(arrivals, expected) << "the fonts first, before even the first window's message";
  second.DestroyWindow();
}

// Messages posted ahead overtake those already waiting, and keep their own order.
TEST_F(WindowTest, MessagesPostedAheadOvertakeThoseAlreadyQueued) {
  HWND hwnd = m_wnd.GetHWND();
  PostMessage(hwnd, WM_MAIN_COMMAND, 1, 0);
  PostMessage(hwnd, WM_MAIN_COMMAND, 2, 0);
  // With 1 and 2 waiting, 3 goes to the front and 4 goes behind 3 but before 1, not to the very
  // front.
  m_wnd.PostAhead(WM_MAIN_COMMAND, 3, 0);
  m_wnd.PostAhead(WM_MAIN_COMMAND, 4, 0);
  ASSERT_TRUE(uitest::PumpUntil([&] { return m_wnd.posted.size() == 4; }));
  EXPECT_EQ(m_wnd.posted, (std::vector<int>{3, 4, 1, 2}));
}

TEST_F(WindowTest, ExceptionInAHandlerGoesToTheHookAndTheWindowGoesOn) {
  std::vector<std::wstring> reports;
  SetUIExceptionHook([&](const std::wstring& text) { reports.push_back(text); });
  m_wnd.throwOnClick = true;
  uitest::Click(m_wnd.FindControl(L"btnMin"));
  // The hook holds a reference to the local `reports`, so it is taken off as soon as the click is
  // done.
  SetUIExceptionHook(nullptr);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(L"handler failed"), std::wstring::npos);
  m_wnd.throwOnClick = false;
  uitest::Click(m_wnd.FindControl(L"btnMin"));
  // Two clicks were made and one is recorded: the first threw before it was noted, and the second
  // shows that the window still works.
  EXPECT_EQ(m_wnd.clicks, std::vector<std::wstring>{L"btnMin"});
}

TEST_F(WindowTest, ComboDropBoxPicksAnEntry) {
  auto* combo = Find<CComboUI>(L"cmbChoice");
  EXPECT_EQ(combo->GetText(), L"");
  ASSERT_TRUE(uitest::Click(combo));
  ASSERT_TRUE(combo->IsDropped());
  // The drop-down box is a window of its own, found by its class name, with a list as its root.
  // Its entries are therefore reached through its own paint manager and not through m_wnd.
  HWND box = CWindowWnd::FindWindow(L"ComboWnd");
  ASSERT_NE(box, nullptr);
  auto* boxWnd = CWindowWnd::FromHandle(box);
  auto* boxList = dynamic_cast<CListUI*>(boxWnd->GetPaintManager()->GetRoot());
  ASSERT_NE(boxList, nullptr);
  // Lays out the box at once, so that the entries have their places when the click is aimed at the
  // middle of one.
  boxWnd->GetPaintManager()->UpdateLayout();
  uitest::Click(boxList->GetItemAt(1));
  // Asks by handle, since the window object behind `boxWnd` may be gone once the box closes.
  ASSERT_TRUE(uitest::PumpUntil([&] { return !IsWindow(box); }));
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_EQ(combo->GetText(), L"second");
  EXPECT_TRUE(m_wnd.Saw(L"itemselect:cmbChoice"));
  EXPECT_FALSE(combo->IsDropped());
}

TEST_F(WindowTest, TabSelectionSizeAndInitSubscriptions) {
  auto* tabs = Find<CTabLayoutUI>(L"tabs");
  int sizes = 0;
  // Subscribed before the tab is selected, so the first size the page gets is counted too.
  tabs->GetItemAt(0)->OnSize += [&](CControlUI&) {
    ++sizes;
    return true;
  };
  ASSERT_TRUE(tabs->SelectItem(0));
  EXPECT_TRUE(m_wnd.Saw(L"tabselect:tabs"));
  m_wnd.GetPaintManagerUI().UpdateLayout();
  EXPECT_EQ(sizes, 1) << "the page got its size when it was shown";
  m_wnd.ResizeClient(700, 500);
  // The new size reaches the window through the event loop, so the layout is run again on each
  // pass until the page has been told. The count must be exactly 2 at that moment.
  ASSERT_TRUE(uitest::PumpUntil([&] {
    m_wnd.GetPaintManagerUI().UpdateLayout();
    return sizes == 2;
  }));
  EXPECT_EQ(tabs->GetPos().right, 690);

  int inits = 0;
  auto* late = new CControlUI;
  late->OnInit += [&](CControlUI&) {
    ++inits;
    return true;
  };
  // The name is set before Add, because Add brings the control into a window that is already
  // running: it is initialised at once and must be found by name from then on.
  late->SetName(L"late");
  static_cast<CContainerUI*>(tabs->GetItemAt(0))->Add(late);
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(m_wnd.FindControl(L"late"), late) << "controls added later are found by name";
}

TEST_F(WindowTest, CursorTurnsToAHandOverALink) {
  auto* text = Find<CTextUI>(L"txtInfo");
  auto* widget = static_cast<QWidget*>(m_wnd.GetNativeWidget());
  const RECT& rc = text->GetPos();
  bool sawHand = false;
  // Moves along the first line of the text until the cursor over the window turns into a hand, so
  // no fixed place of the link is needed. The two moves after it show that the shape follows the
  // control under the mouse and goes back to the arrow.
  for (long x = rc.left; x < rc.right && !sawHand; x += 2) {
    uitest::MouseMove(m_wnd, POINT{x, rc.top + 6});
    sawHand = widget->cursor().shape() == Qt::PointingHandCursor;
  }
  EXPECT_TRUE(sawHand);
  uitest::MouseMove(m_wnd, uitest::CenterOf(Find<CEditUI>(L"edtInput")));
  EXPECT_EQ(widget->cursor().shape(), Qt::IBeamCursor);
  uitest::MouseMove(m_wnd, uitest::CenterOf(m_wnd.FindControl(L"spacer")));
  EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(WindowTest, ComboRemovedWhileDroppedClosesItsBox) {
  auto* combo = Find<CComboUI>(L"cmbChoice");
  ASSERT_TRUE(uitest::Click(combo));
  HWND box = CWindowWnd::FindWindow(L"ComboWnd");
  ASSERT_NE(box, nullptr);
  // The control goes while its box is still open. After this line `combo` is not used again; the
  // box is followed by its handle alone.
  static_cast<CContainerUI*>(combo->GetParent())->Remove(combo);
  ASSERT_TRUE(uitest::PumpUntil([&] { return !IsWindow(box); }));
}

TEST_F(WindowTest, SnapshotShowsTheSkinColours) {
  testsupport::TempDataDir dir;
  std::string path = (dir.Root() / "window.png").string();
  ASSERT_TRUE(uitest::SaveWindowPng(m_wnd, path));
  QImage shot(QString::fromStdString(path));
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.width(), 640);
  EXPECT_EQ(shot.pixel(3, 3), 0xFFF0F0F0u) << "root background";
  EXPECT_EQ(shot.pixel(300, 250), 0xFFFF0000u) << "tile0";
  EXPECT_EQ(shot.pixel(400, 260), 0xFF00FF00u) << "tile1";
  EXPECT_EQ(shot.pixel(230, 328), 0xFFFF00FFu) << "floater";
  // The catcher was there before the window was made, so this count covers loading and every paint
  // so far.
  EXPECT_EQ(m_log.Count("missing_picture.png"), 1) << "a picture that does not load is reported once";
}

// The mouse grip of the scroll bar and the 6 pixel border for resizing overlap at the right edge.
// A press there must drag the thumb and not start a resize. The content of 1000 pixels in a window
// of 200 makes sure that there is a bar.
TEST(WindowEdgeTest, ScrollBarUnderTheResizeBorderTakesItsPressFirst) {
  toolkittest::EnsureApp();
  testsupport::TempDataDir dir;
  testsupport::WriteFile(dir.Root() / "Edge.xml",
                         "<Window size=\"300,200\" sizebox=\"6,6,6,6\">"
                         "<VerticalLayout name=\"root\" vscrollbar=\"true\"><Control height=\"1000\"/>"
                         "</VerticalLayout></Window>");
  CPaintManagerUI::SetResourcePath(dir.Root().wstring());
  CTestWnd wnd(L"Edge.xml");
  ASSERT_NE(wnd.Create(nullptr, L"edge", UI_WNDSTYLE_FRAME, 0, 0, 0, 300, 200), nullptr);
  ASSERT_TRUE(uitest::PumpUntil([&] { return wnd.Saw(L"windowinit:root"); }));
  auto* root = dynamic_cast<CContainerUI*>(wnd.FindControl(L"root"));
  CScrollBarUI* bar = root->GetVerticalScrollBar();
  ASSERT_TRUE(bar->IsVisible());
  RECT thumb = bar->GetThumbRect();
  POINT grip{thumb.right - 2, thumb.top + 4};
  // Guards the set-up: if the thumb did not reach into the last 6 of the 300 pixels, the test
  // would pass without trying the overlap.
  ASSERT_GE(grip.x, 300 - 6) << "the grip lies under the size box";
  uitest::MouseMove(wnd, grip);
  uitest::MouseDown(wnd, grip);
  uitest::MouseMove(wnd, POINT{grip.x, grip.y + 60});
  uitest::MouseUp(wnd, POINT{grip.x, grip.y + 60});
  EXPECT_GT(root->GetScrollPos().cy, 0) << "the thumb was dragged";
  wnd.DestroyWindow();
  uitest::PumpPending();
  CPaintManagerUI::SetResourcePath(L"");
}

TEST(WindowEdgeTest, AWindowDrawnLargerThanTheScreenFitsItWhenCentred) {
  toolkittest::EnsureApp();
  testsupport::TempDataDir dir;
  testsupport::WriteFile(dir.Root() / "Large.xml",
                         "<Window size=\"1400,900\" mininfo=\"1000,700\" sizebox=\"4,4,4,4\">"
                         "<VerticalLayout name=\"root\"/></Window>");
  CPaintManagerUI::SetResourcePath(dir.Root().wstring());
  CTestWnd wnd(L"Large.xml");
  ASSERT_NE(wnd.Create(nullptr, L"large", UI_WNDSTYLE_FRAME, 0, 0, 0, 1400, 900), nullptr);
  wnd.CenterWindow();
  const RECT work = wnd.GetMonitorWorkArea();  // the offscreen screen: 800 x 600
  // The work area has to be narrower than the skin's smallest width of 1000; otherwise fitting the
  // window would not clash with that minimum. With both 1400 and 1000 above 800, size and minimum
  // must give way.
  ASSERT_LT(work.right - work.left, 1000);
  RECT rc = wnd.GetWindowRect();
  EXPECT_EQ(rc.right - rc.left, work.right - work.left);
  EXPECT_EQ(rc.bottom - rc.top, work.bottom - work.top);
  EXPECT_EQ(rc.left, work.left);
  EXPECT_EQ(rc.top, work.top);
  auto* widget = static_cast<QWidget*>(wnd.GetNativeWidget());
  EXPECT_LE(widget->minimumWidth(), work.right - work.left) << "its smallest size is no larger than the screen";
  EXPECT_LE(widget->minimumHeight(), work.bottom - work.top);
  wnd.DestroyWindow();
  uitest::PumpPending();
  CPaintManagerUI::SetResourcePath(L"");
}

// Follows a window made with new from creation to its end. After the close message `wnd` may no
// longer be used, so the remaining checks go by the flag, the handle and the class name. Created
// without a size, the window takes the one from the skin.
TEST(WindowLifeTest, SystemCloseDestroysAndTheWindowDeletesItself) {
  toolkittest::EnsureApp();
  CPaintManagerUI::SetResourcePath(toolkittest::SkinDir());
  bool deleted = false;
  auto* wnd = new CTestWnd(L"TestSkin.xml", &deleted);
  HWND hwnd = wnd->Create(nullptr, L"", UI_WNDSTYLE_FRAME, 0);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(CWindowWnd::FindWindow(L"TestWnd"), hwnd);
  EXPECT_EQ(wnd->GetClientRect(), (RECT{0, 0, 640, 480})) << "the skin's size";
  ASSERT_TRUE(PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0));
  ASSERT_TRUE(uitest::PumpUntil([&] { return deleted; }));
  EXPECT_FALSE(IsWindow(hwnd));
  // A handle whose window is gone is refused, so a late sender learns of it from the result.
  EXPECT_FALSE(PostMessage(hwnd, WM_MAIN_COMMAND, 0, 0));
  EXPECT_EQ(CWindowWnd::FindWindow(L"TestWnd"), nullptr);
  CPaintManagerUI::SetResourcePath(L"");
}

TEST(WindowLifeTest, ModalRunDisablesTheOwnerAndReturnsTheResult) {
  toolkittest::EnsureApp();
  CPaintManagerUI::SetResourcePath(toolkittest::SkinDir());
  CTestWnd owner;
  ASSERT_NE(owner.Create(nullptr, L"owner", UI_WNDSTYLE_FRAME, 0), nullptr);
  bool deleted = false;
  auto* dialog = new CTestWnd(L"TestSkin.xml", &deleted);
  ASSERT_NE(dialog->Create(owner.GetHWND(), L"dialog", WS_POPUP, 0, 0, 0, 200, 100), nullptr);
  dialog->CenterWindow();
  RECT ownerRect = owner.GetWindowRect();
  RECT dialogRect = dialog->GetWindowRect();
  // The sum of left and right is twice the centre, so comparing sums avoids the rounding of a
  // division by two. An owner from 0 to 640 and a dialog from 220 to 420 both give 640.
  EXPECT_EQ(dialogRect.left + dialogRect.right, ownerRect.left + ownerRect.right) << "centred over the owner";
  EXPECT_EQ(dialogRect.top + dialogRect.bottom, ownerRect.top + ownerRect.bottom);
  bool ownerDisabledDuringRun = false;
  // ShowModal does not return before the dialog closes, so the check and the Close are queued
  // beforehand and run inside its event loop. The 5 given to Close is what ShowModal returns.
  QTimer::singleShot(0, [&] {
    ownerDisabledDuringRun = !owner.IsEnabled();
    dialog->Close(5);
  });
  EXPECT_EQ(dialog->ShowModal(), 5u);
  // The dialog was freed during the modal run, so `dialog` must not be used from here on.
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(ownerDisabledDuringRun);
  EXPECT_TRUE(owner.IsEnabled());
  owner.DestroyWindow();
  CPaintManagerUI::SetResourcePath(L"");
}

TEST(WindowLifeTest, AWindowShownWhilePaintingIsStoppedForAllPaintsOnlyOnceResumed) {
  toolkittest::EnsureApp();
  CPaintManagerUI::SetResourcePath(toolkittest::SkinDir());
  // A switch for the whole process, set before the window exists, so that even its first paint is
  // held back. It is turned on again below.
  uitest::SetPaintingOfAll(false);
  CTestWnd wnd;
  ASSERT_NE(wnd.Create(nullptr, L"", UI_WNDSTYLE_FRAME, 0), nullptr);
  wnd.ShowWindow(true);
  QWindow* native = static_cast<QWidget*>(wnd.GetNativeWidget())->windowHandle();
  // Waits until the window system has exposed the window. Without this, zero paints could simply
  // mean that it was not on screen yet.
  ASSERT_TRUE(uitest::PumpUntil([&] { return native && native->isExposed(); }));
  uitest::PumpPending();
  EXPECT_EQ(wnd.paints, 0) << "exposed while painting was stopped";
  uitest::SetPaintingOfAll(true);
  // Nothing else asks for a repaint here, so the paint that was held back has to be made up when
  // painting resumes.
  EXPECT_TRUE(uitest::PumpUntil([&] { return wnd.paints > 0; }));
  wnd.DestroyWindow();
  uitest::PumpPending();
  CPaintManagerUI::SetResourcePath(L"");
}

TEST(WindowLifeTest, MissingSkinFailsCreationWithOneLogLine) {
  toolkittest::EnsureApp();
  toolkittest::CLogCatcher log;
  CTestWnd wnd(L"DoesNotExist.xml");
  EXPECT_EQ(wnd.Create(nullptr, L"", UI_WNDSTYLE_FRAME, 0), nullptr);
  // Counts every log line, so a second complaint about the same missing file, from a later step of
  // the creation, would fail the test.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Count("DoesNotExist.xml"), 1);
  EXPECT_FALSE(wnd.IsVisible());
}

// ---- input methods ---------------------------------------------------------------------

namespace {

// Asks the widget what an input method would ask. sendEvent delivers at once, so the answers are
// already in the event when it is returned.
QInputMethodQueryEvent Ask(QWidget* widget) {
  QInputMethodQueryEvent query(Qt::ImQueryAll);
  QApplication::sendEvent(widget, &query);
  return query;
}

QRect CursorOf(QWidget* widget) { return Ask(widget).value(Qt::ImCursorRectangle).toRect(); }

// The caret at `cursor` within the preedit (-1: its end), shown or hidden.
void Compose(QWidget* widget, const QString& preedit, const QString& commit = QString(), int cursor = -1,
             bool caretShown = true) {
  QList<QInputMethodEvent::Attribute> attributes{
      {QInputMethodEvent::Cursor, cursor < 0 ? preedit.size() : cursor, caretShown ? 1 : 0, QVariant()}};
  QInputMethodEvent event(preedit, attributes);
  event.setCommitString(commit);
  QApplication::sendEvent(widget, &event);
}

// A null image if the window could not be saved. The file is read in full before the temporary
// folder goes at the end of the function.
QImage Shot(CTestWnd& wnd) {
  testsupport::TempDataDir dir;
  std::string path = (dir.Root() / "shot.png").string();
  return uitest::SaveWindowPng(wnd, path) ? QImage(QString::fromStdString(path)) : QImage();
}

// Pixels of the row just above `row`'s bottom between two columns that differ from `ground`.
int InkOnRow(const QImage& shot, int row, int from, int to, QRgb ground) {
  int ink = 0;
  for (int x = from; x < to; ++x)
    ink += shot.pixel(x, row) != ground;
  return ink;
}

}  // namespace

TEST_F(WindowTest, TextBoxesAnswerTheInputMethodAndShowWhatIsComposedAtTheCaret) {
  auto* widget = static_cast<QWidget*>(m_wnd.GetNativeWidget());
  widget->activateWindow();
  widget->setFocus();
  // Qt sends input method questions and caret changes for the widget that has the focus, so the
  // test cannot start before the widget has it.
  ASSERT_TRUE(uitest::PumpUntil([&] { return widget->hasFocus(); }));
  for (const wchar_t* name : {L"edtInput", L"redChat"}) {
    SCOPED_TRACE(QString::fromWCharArray(name).toStdString());
    CControlUI* box = m_wnd.FindControl(name);
    ASSERT_TRUE(uitest::Click(box));
    uitest::TypeText(m_wnd, L"ab");

    QInputMethodQueryEvent answer = Ask(widget);
    EXPECT_TRUE(answer.value(Qt::ImEnabled).toBool());
    EXPECT_EQ(answer.value(Qt::ImSurroundingText).toString(), QString("ab"));
    // Both the cursor and the anchor are at 2, behind "ab": equal values tell the input method
    // that nothing is selected.
    EXPECT_EQ(answer.value(Qt::ImCursorPosition).toInt(), 2);
    EXPECT_EQ(answer.value(Qt::ImAnchorPosition).toInt(), 2);
    EXPECT_FALSE(answer.value(Qt::ImHints).toInt() & (Qt::ImhHiddenText | Qt::ImhNoPredictiveText));
    QRect afterAb = answer.value(Qt::ImCursorRectangle).toRect();
    const RECT& rc = box->GetPos();
    EXPECT_TRUE(QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top).contains(afterAb)) << "at the caret";

    // The candidate window follows the caret: Qt hears of the move and sees the new place.
    int moves = 0;
    auto connection =
        QObject::connect(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged, [&] { ++moves; });
    uitest::PressKey(m_wnd, VK_LEFT);
    // The lambda refers to `moves`, which ends with this pass of the loop, so the connection must
    // not live longer.
    QObject::disconnect(connection);
    EXPECT_GT(moves, 0);
    QRect afterA = CursorOf(widget);
    EXPECT_LT(afterA.left(), afterAb.left());
    EXPECT_EQ(QGuiApplication::inputMethod()->cursorRectangle().toRect(), afterA);
    // Back behind "ab", so that the composition starts where `afterAb` was measured.
    uitest::PressKey(m_wnd, VK_END);

    // Composing: the text stays as it was, the preedit shows underlined and the caret
    // stands after it.
    QImage before = Shot(m_wnd);
    Compose(widget, "nn");
    EXPECT_EQ(box->GetText(), L"ab");
    QRect composing = CursorOf(widget);
    EXPECT_GT(composing.left(), afterAb.left() + 4);
    QImage shot = Shot(m_wnd);
    int underline = afterAb.bottom();
    // The background colour is taken from the picture made before composing, at a column the line
    // will cross.
    QRgb ground = before.pixel(composing.left() - 2, underline);
    int line = InkOnRow(shot, underline, afterAb.left() + 1, composing.left(), ground);
    // With the caret at 20 and the preedit ending at 34, columns 21 to 33 are looked at, which
    // makes 13, and at least 12 must be coloured: one column may be missing. Letters alone would
    // leave gaps on this row.
    EXPECT_GE(line, composing.left() - afterAb.left() - 2) << "underlined from the caret to the preedit's end";
    EXPECT_EQ(InkOnRow(before, underline, afterAb.left() + 1, composing.left(), ground), 0);

    // Committed: text, no underline, nothing composed left behind.
    Compose(widget, "", QString::fromWCharArray(L"你好"));
    EXPECT_EQ(box->GetText(), L"ab你好");
    // The caret stands at 4: the two letters and the two committed characters.
    EXPECT_EQ(Ask(widget).value(Qt::ImCursorPosition).toInt(), 4);
    QImage done = Shot(m_wnd);
    // Hanzi may touch that row here and there; the line is gone.
    EXPECT_LT(InkOnRow(done, underline, afterAb.left() + 1, composing.left(), ground), line / 2);
    QRect committed = CursorOf(widget);

    // An input method may hide the caret while it composes.
    Compose(widget, "nn", QString(), 0, true);
    int caretX = CursorOf(widget).left();
    int middle = CursorOf(widget).center().y();
    QRgb caretInk = Shot(m_wnd).pixel(caretX, middle);
    Compose(widget, "nn", QString(), 0, false);
    EXPECT_NE(Shot(m_wnd).pixel(caretX, middle), caretInk) << "no caret drawn";
    EXPECT_EQ(CursorOf(widget).left(), caretX) << "the candidate window still has its place";

    // A composition given up leaves no trace either.
    Compose(widget, "xyz");
    Compose(widget, "");
    EXPECT_EQ(box->GetText(), L"ab你好");
    // The caret rectangle is back to where it was after the commit, so the width of the abandoned
    // preedit no longer counts.
    EXPECT_EQ(CursorOf(widget), committed);
  }
}

// What the input method may know depends on the control with the focus: a password box takes input
// but gives hints to hide it and keeps its text back, while a read-only box or none at all turns
// the input method off.
TEST_F(WindowTest, APasswordBoxAsksForHiddenTextAndOtherControlsForNoInputMethod) {
  auto* widget = static_cast<QWidget*>(m_wnd.GetNativeWidget());
  widget->activateWindow();
  widget->setFocus();
  ASSERT_TRUE(uitest::PumpUntil([&] { return widget->hasFocus(); }));
  ASSERT_TRUE(uitest::Click(m_wnd.FindControl(L"edtPassword")));
  uitest::TypeText(m_wnd, L"secret");
  QInputMethodQueryEvent answer = Ask(widget);
  EXPECT_TRUE(answer.value(Qt::ImEnabled).toBool());
  int hints = answer.value(Qt::ImHints).toInt();
  EXPECT_TRUE(hints & Qt::ImhHiddenText);
  EXPECT_TRUE(hints & Qt::ImhNoPredictiveText);
  EXPECT_TRUE(hints & Qt::ImhSensitiveData);
  EXPECT_TRUE(answer.value(Qt::ImSurroundingText).toString().isEmpty()) << "a password is never handed out";

  auto* edit = Find<CEditUI>(L"edtInput");
  ASSERT_TRUE(uitest::Click(edit));
  edit->SetReadOnly(true);
  EXPECT_FALSE(Ask(widget).value(Qt::ImEnabled).toBool()) << "a read-only box takes no input";
  // Made writable again so that the last check can fail or pass for one reason alone, the missing
  // focus.
  edit->SetReadOnly(false);

  // Takes the focus from the control inside the toolkit, while the Qt widget is left as it is. The
  // answer must follow the focused control, not the widget.
  m_wnd.GetPaintManager()->SetFocus(nullptr);
  EXPECT_FALSE(Ask(widget).value(Qt::ImEnabled).toBool()) << "no text box has the focus";
}
