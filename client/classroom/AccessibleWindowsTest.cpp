// The classroom's dialogs as a screen reader reads them, through QAccessible (the interfaces
// Qt's bridge publishes): a notice box is an alert named by its title that reads its text and
// offers its buttons, and closes on Escape; the quiz is a dialog of answer options.
#include "CChooseTestDlg.h"
#include "CMessageWnd.h"
#include "ClassWindowFixture.h"
#include "UITestDriver.h"

#include <QAccessible>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Role and name of every shown control under a window's interface, in reading order.
std::vector<std::pair<QAccessible::Role, QString>> Shown(CWindowWnd& window) {
  std::vector<std::pair<QAccessible::Role, QString>> shown;
  std::vector<QAccessibleInterface*> pending{
      QAccessible::queryAccessibleInterface(static_cast<QWidget*>(window.GetNativeWidget()))};
  while (!pending.empty()) {
    QAccessibleInterface* iface = pending.front();
    pending.erase(pending.begin());
    if (iface->state().invisible)
      continue;
    shown.emplace_back(iface->role(), iface->text(QAccessible::Name));
    for (int i = iface->childCount() - 1; i >= 0; --i)
      pending.insert(pending.begin(), iface->child(i));
  }
  return shown;
}

using Node = std::pair<QAccessible::Role, QString>;

TEST_F(ClassWindowTest, ANoticeBoxIsReadAsAnAlertAndClosesOnEscape) {
  HWND box = CMessageWnd::Notify(W().GetHWND(), L"老师已结束本节课", 0);
  ASSERT_NE(box, nullptr);
  uitest::PumpPending();
  auto* window = CWindowWnd::FromHandle(box);
  std::vector<Node> shown = Shown(*window);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().first, QAccessible::AlertMessage);
  EXPECT_FALSE(shown.front().second.isEmpty()) << "named by its title";
  std::vector<Node> controls(shown.begin() + 1, shown.end());
  EXPECT_NE(std::find(controls.begin(), controls.end(), Node{QAccessible::StaticText, QString::fromUtf8("老师已结束本节课")}),
            controls.end());
  EXPECT_NE(std::find(controls.begin(), controls.end(), Node{QAccessible::Button, QString::fromUtf8("确定")}),
            controls.end());
  EXPECT_NE(std::find(controls.begin(), controls.end(), Node{QAccessible::Button, QString::fromUtf8("关闭")}),
            controls.end());
  for (const Node& node : controls)
    EXPECT_FALSE(node.second.isEmpty() && node.first == QAccessible::Button) << "every button has a name";

  uitest::PressKey(*window, VK_ESCAPE);
  EXPECT_TRUE(uitest::PumpUntil([] { return CWindowWnd::FindWindow(L"CMessageWnd") == nullptr; }));
}

TEST_F(ClassWindowTest, TheQuizIsReadAsADialogOfAnswerOptions) {
  CChooseTestDlg quiz;
  quiz.Show(W().GetHWND(), 1, 3);
  uitest::PumpPending();
  std::vector<Node> shown = Shown(quiz);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().first, QAccessible::Dialog);
  std::vector<QString> options;
  for (const Node& node : shown)
    if (node.first == QAccessible::RadioButton)
      options.push_back(node.second);
  EXPECT_EQ(options, (std::vector<QString>{"A", "B", "C"}));
  EXPECT_NE(std::find(shown.begin(), shown.end(), Node{QAccessible::Button, QString::fromUtf8("提交")}), shown.end());
}

}  // namespace
