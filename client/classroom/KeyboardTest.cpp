// The keyboard alone: Tab and Shift+Tab walk every enabled button, option and edit of the
// classroom window, the login window and the quiz dialog once, in reading order; Space and
// the arrow keys choose; Escape closes the dialog. Keys go in through Qt's input path.
#include "CButtonUI.h"
#include "CChooseTestDlg.h"
#include "CEditUI.h"
#include "CListUI.h"
#include "CLoginDlg.h"
#include "ChatListCtrl.h"
#include "COptionUI.h"
#include "CPaintManagerUI.h"
#include "CRichEditUI.h"
#include "CSliderUI.h"
#include "ClassWindowFixture.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "WindowStyles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What a sighted student could reach with the mouse: shown, enabled buttons, options,
// edits, sliders and lists with entries, in the order the skin lays them out.
std::vector<CControlUI*> Reachable(CPaintManagerUI& pm) {
  std::vector<CControlUI*> controls;
  pm.GetRoot()->ForEach([&](CControlUI* c) {
    bool input = dynamic_cast<CButtonUI*>(c) || dynamic_cast<CEditUI*>(c) || dynamic_cast<CRichEditUI*>(c) ||
                 dynamic_cast<CSliderUI*>(c) || (dynamic_cast<CListUI*>(c) && static_cast<CListUI*>(c)->GetCount() > 0);
    if (input && c->IsVisible() && c->IsEnabled() && c->GetWidth() > 0 && c->GetHeight() > 0)
      controls.push_back(c);
  });
  return controls;
}

std::string Names(const std::vector<CControlUI*>& controls) {
  std::string names;
  for (CControlUI* c : controls)
    names += WideToUtf8(c->GetName().empty() ? c->GetClass() : c->GetName()) + " ";
  return names;
}

// Presses Tab (or Shift+Tab) once per reachable control and once more; returns the focus
// after each press.
std::vector<CControlUI*> Walk(CWindowWnd& window, CPaintManagerUI& pm, size_t presses, bool backwards) {
  std::vector<CControlUI*> visited;
  for (size_t i = 0; i < presses; ++i) {
    uitest::PressKey(window, VK_TAB, backwards ? MK_SHIFT : 0);
    visited.push_back(pm.GetFocus());
  }
  return visited;
}

void ExpectTabWalk(CWindowWnd& window, CPaintManagerUI& pm) {
  pm.UpdateLayout();
  std::vector<CControlUI*> reachable = Reachable(pm);
  ASSERT_GE(reachable.size(), 2u);
  pm.SetFocus(nullptr);
  std::vector<CControlUI*> forward = Walk(window, pm, reachable.size() + 1, false);
  EXPECT_EQ(Names(std::vector<CControlUI*>(forward.begin(), forward.end() - 1)), Names(reachable));
  EXPECT_EQ(forward.back(), reachable.front()) << "Tab goes round";
  std::vector<CControlUI*> backward = Walk(window, pm, reachable.size(), true);
  // From the first control Shift+Tab goes to the last one and back up from there.
  EXPECT_EQ(Names(backward), Names(std::vector<CControlUI*>(reachable.rbegin(), reachable.rend())));
}

void FocusByTab(CWindowWnd& window, CPaintManagerUI& pm, CControlUI* target) {
  pm.SetFocus(nullptr);
  for (int i = 0; i < 100 && pm.GetFocus() != target; ++i)
    uitest::PressKey(window, VK_TAB);
  ASSERT_EQ(pm.GetFocus(), target);
}

TEST_F(ClassWindowTest, TabVisitsEveryControlOfTheClassroomOnceInReadingOrder) {
  C().chatAllMsg->AddSystemEntry(L"第一条");
  C().chatAllMsg->AddSystemEntry(L"第二条");
  ExpectTabWalk(W(), W().GetPaintManagerUI());

  // Up and Down walk the entries of a chat list.
  FocusByTab(W(), W().GetPaintManagerUI(), C().chatAllMsg);
  uitest::PressKey(W(), VK_DOWN);
  int first = C().chatAllMsg->GetCurSel();
  uitest::PressKey(W(), VK_DOWN);
  EXPECT_EQ(C().chatAllMsg->GetCurSel(), first + 1);
  uitest::PressKey(W(), VK_UP);
  EXPECT_EQ(C().chatAllMsg->GetCurSel(), first);
  // Enter presses the tab the keyboard is on (elsewhere it sends the chat line); the arrow
  // keys go on to the next tab, the volume moves with them too.
  FocusByTab(W(), W().GetPaintManagerUI(), C().optQuestion);
  uitest::PressKey(W(), VK_RETURN);
  EXPECT_TRUE(C().optQuestion->IsSelected());
  uitest::PressKey(W(), VK_RIGHT);
  EXPECT_TRUE(C().optUserList->IsSelected());
  EXPECT_FALSE(C().optQuestion->IsSelected());
  FocusByTab(W(), W().GetPaintManagerUI(), C().SliderMicVolume);
  int volume = C().SliderMicVolume->GetValue();
  uitest::PressKey(W(), volume > 0 ? VK_LEFT : VK_RIGHT);
  EXPECT_NE(C().SliderMicVolume->GetValue(), volume);
}

TEST_F(ClassWindowTest, TabVisitsEveryControlOfTheLoginWindowOnceInReadingOrder) {
  CLoginDlg login;
  ASSERT_TRUE(login.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 420, 520));
  login.ShowWindow(true);
  uitest::PumpPending();
  ExpectTabWalk(login, login.GetPaintManagerUI());
  std::vector<CControlUI*> reachable = Reachable(login.GetPaintManagerUI());
  EXPECT_TRUE(std::any_of(reachable.begin(), reachable.end(), [](CControlUI* c) { return c->GetName() == L"accountedit"; }));
  EXPECT_TRUE(std::any_of(reachable.begin(), reachable.end(), [](CControlUI* c) { return c->GetName() == L"loginBtn"; }));
  login.DestroyWindow();
}

TEST_F(ClassWindowTest, TheQuizIsAnsweredAndClosedFromTheKeyboard) {
  CChooseTestDlg quiz;
  quiz.Show(W().GetHWND(), 1, 3);
  ASSERT_TRUE(quiz.IsOpen());
  uitest::PumpPending();
  CPaintManagerUI& pm = quiz.GetPaintManagerUI();
  ExpectTabWalk(quiz, pm);

  // Tab to A, Space chooses it, Right moves the choice to B; C is the last one offered.
  auto* a = static_cast<COptionUI*>(quiz.FindControl(L"optSelect1"));
  auto* b = static_cast<COptionUI*>(quiz.FindControl(L"optSelect2"));
  auto* c = static_cast<COptionUI*>(quiz.FindControl(L"optSelect3"));
  FocusByTab(quiz, pm, a);
  uitest::PressKey(quiz, VK_SPACE);
  EXPECT_TRUE(a->IsSelected());
  uitest::PressKey(quiz, VK_RIGHT);
  EXPECT_EQ(pm.GetFocus(), b);
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(a->IsSelected());
  uitest::PressKey(quiz, VK_LEFT);
  uitest::PressKey(quiz, VK_LEFT);
  EXPECT_EQ(pm.GetFocus(), c) << "the arrows go round the options offered";

  uitest::PressKey(quiz, VK_ESCAPE);
  EXPECT_TRUE(uitest::PumpUntil([&] { return !quiz.IsOpen(); }));
}

}  // namespace
