// The classroom window as a screen reader reads it: the real window over the real engine
// against lumora-sim's demo class, read and driven only through QAccessible, the interfaces
// Qt's bridge publishes on the accessibility bus.
#include "AppPaths.h"
#include "AulixApi.h"
#include "CData.h"
#include "CPaintManagerUI.h"
#include "CSimProcess.h"
#include "ChatListCtrl.h"
#include "ClassStudentDlg.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "WindowStyles.h"

#include <QAccessible>
#include <QWidget>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <vector>

using namespace testsupport;

namespace {

// Role, name and state are copies from the moment of the walk, while iface is the live object.
// After an action, ask iface again or build a new tree, since the copied state won't change.
struct TNode {
  QAccessible::Role role;
  QString name;
  QAccessible::State state;
  QAccessibleInterface* iface;
  int depth;
};

// Collects the tree with each parent before its children, which is reading order. On the way it
// checks that every child names this parent and has the index it was fetched by, since a screen
// reader moves both up and down. A null child is reported and skipped, so the rest is still read.
void Walk(QAccessibleInterface* iface, int depth, std::vector<TNode>& out) {
  out.push_back({iface->role(), iface->text(QAccessible::Name), iface->state(), iface, depth});
  for (int i = 0; i < iface->childCount(); ++i) {
    QAccessibleInterface* child = iface->child(i);
    EXPECT_NE(child, nullptr) << "child " << i << " of " << iface->text(QAccessible::Name).toStdString();
    if (!child)
      continue;
    EXPECT_EQ(iface->indexOfChild(child), i);
    EXPECT_EQ(child->parent(), iface) << child->text(QAccessible::Name).toStdString();
    Walk(child, depth + 1, out);
  }
}

std::vector<TNode> Tree(ClassStudentDlg& window) {
  std::vector<TNode> nodes;
  Walk(QAccessible::queryAccessibleInterface(static_cast<QWidget*>(window.GetNativeWidget())), 0, nodes);
  return nodes;
}

// The result points into `nodes` and is valid only as long as that vector is left unchanged.
// Invisible nodes are passed over, so a control that exists but is hidden counts as not found.
const TNode* FindNode(const std::vector<TNode>& nodes, QAccessible::Role role,
                      const std::function<bool(const QString&)>& name) {
  for (const TNode& node : nodes)
    if (node.role == role && !node.state.invisible && name(node.name))
      return &node;
  return nullptr;
}

std::function<bool(const QString&)> Is(const char* text) {
  // The expected text is copied into the function, so it can outlive the argument.
  return [expected = QString::fromUtf8(text)](const QString& name) { return name == expected; };
}

bool SimHeardChat(const std::filesystem::path& record, const std::string& text) {
  std::ifstream in(record);
  for (std::string line; std::getline(in, line);) {
    // The simulator may still be writing the last line, so parsing runs without exceptions and a
    // broken line is skipped. The file is read from the start on every call, so a later poll sees
    // that line complete.
    auto action = nlohmann::json::parse(line, nullptr, false);
    if (!action.is_discarded() && action.value("type", "") == "chat" &&
        action.value("text", "").find(text) != std::string::npos)
      return true;
  }
  return false;
}

TEST(AccessibilityE2ETest, TheClassReadsAndActsThroughTheAccessibilityInterfaces) {
  TempDataDir home;
  std::filesystem::create_directories(home.DataHome() / "LumoraStu");
  std::filesystem::path record = home.Root() / "record.jsonl";
  // Four times as fast: the class goes live at 2.5 s and the teacher greets at 3 s.
  CSimProcess sim("demo.json", record, 0, 0, 4.0);
  WriteFile(home.Root() / "deploy.ini", sim.DeploySettings() + "Chat=127.0.0.1:" + std::to_string(sim.RoomPort()) +
                                            "/chatserver\n");
  // The deploy file sends the chat to the simulator's port on this machine, and it is set before
  // the engine and the window start.
  setenv("LUMORA_DEPLOY", (home.Root() / "deploy.ini").c_str(), 1);
  CPaintManagerUI::SetResourcePath(Utf8ToWide(std::string(std::getenv("LUMORA_BIN_DIR")) + "/DlgRes/"));
  CPaintManagerUI::EnsureApplication();
  InitLibrary(GetDataFolder().c_str(), nullptr, nullptr);

  // The login data must be in place before the window is created for that class and student.
  ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"));
  ClassStudentDlg window;
  ASSERT_TRUE(window.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1280, 800));
  window.ShowWindow(true);
  const QString greeting = QString::fromUtf8("(老师)王老师: 同学们好，我们开始上课啦");
  std::vector<TNode> tree;
  ASSERT_TRUE(uitest::PumpUntil(
      [&] {
        // The tree is rebuilt on each try and kept, so the checks below read the same snapshot in
        // which both conditions held.
        tree = Tree(window);
        return FindNode(tree, QAccessible::ListItem, [&](const QString& n) { return n == greeting; }) &&
               FindNode(tree, QAccessible::StaticText, Is("直播录制中"));
      },
      30000))
      << "the teacher's greeting as a list item and the live class state";

  const TNode* root = &tree.front();
  EXPECT_EQ(root->role, QAccessible::Window);
  EXPECT_TRUE(FindNode(tree, QAccessible::StaticText, Is("数学思维训练 第12讲"))) << "the class title";
  // The page numbers depend on how far the class has got, so only the digits/digits form is
  // checked.
  EXPECT_TRUE(FindNode(tree, QAccessible::StaticText, [](const QString& n) { return n.contains(QRegExp("^\\d+/\\d+$")); }))
      << "the page counter";
  const TNode* send = FindNode(tree, QAccessible::Button, Is("发送"));
  ASSERT_TRUE(send);
  EXPECT_TRUE(send->iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  EXPECT_FALSE(send->iface->rect().isEmpty());
  EXPECT_TRUE(FindNode(tree, QAccessible::Button, Is("语音互动")));
  for (const char* tab : {"聊天", "提问", "成员"})
    EXPECT_TRUE(FindNode(tree, QAccessible::PageTab, Is(tab))) << tab;
  const TNode* chatTab = FindNode(tree, QAccessible::PageTab, Is("聊天"));
  ASSERT_TRUE(chatTab);
  EXPECT_TRUE(chatTab->state.checked);
  const TNode* list = FindNode(tree, QAccessible::List, Is("聊天消息"));
  ASSERT_TRUE(list);
  // Entries in reading order: the greeting comes after the system line that chat is on and
  // before the students' answers.
  QStringList entries;
  for (int i = 0; i < list->iface->childCount(); ++i)
    if (list->iface->child(i)->role() == QAccessible::ListItem)
      entries << list->iface->child(i)->text(QAccessible::Name);
  int greetingAt = entries.indexOf(greeting);
  // Index 0 would mean no system line came first and -1 that the greeting is missing; both fail
  // here.
  EXPECT_GT(greetingAt, 0) << entries.join("\n").toStdString();
  int answerAt = entries.indexOf(QString::fromUtf8("李华: 老师好！"));
  // The students' answer may not have arrived yet, so only its order is checked, and only when it
  // is there.
  EXPECT_TRUE(answerAt < 0 || answerAt > greetingAt) << entries.join("\n").toStdString();
  // Pressing an entry selects it, as a click does.
  QAccessibleInterface* entry = list->iface->child(greetingAt);
  ASSERT_TRUE(entry && entry->actionInterface());
  // The state is asked from the interface, not taken from the snapshot, so the change made by the
  // press can be seen.
  EXPECT_FALSE(entry->state().selected);
  entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(entry->state().selected);

  // Type through the editable text interface (in voice mode after switching to text) and
  // press 发送.
  if (!FindNode(tree, QAccessible::EditableText, Is("聊天输入"))) {
    // The input is absent while the window is in voice mode, so the switch is toggled first and
    // the loop below waits for the input to appear.
    const TNode* voice = FindNode(tree, QAccessible::CheckBox, Is("语音消息"));
    ASSERT_TRUE(voice) << "the voice/text switch";
    voice->iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  }
  const TNode* input = nullptr;
  ASSERT_TRUE(uitest::PumpUntil([&] {
    // Replacing the tree ends the life of every node pointer taken from the old one. That is why
    // `send` is looked up again below before it is pressed.
    tree = Tree(window);
    return (input = FindNode(tree, QAccessible::EditableText, Is("聊天输入"))) != nullptr;
  }));
  ASSERT_TRUE(input->iface->editableTextInterface());
  ASSERT_TRUE(input->state.editable);
  input->iface->editableTextInterface()->insertText(0, QString::fromUtf8("老师好，我能看见"));
  EXPECT_EQ(input->iface->textInterface()->text(0, -1), QString::fromUtf8("老师好，我能看见"));
  // The cursor stands behind the inserted text and counts characters: 8 here, not the 24 bytes of
  // the UTF-8 form.
  EXPECT_EQ(input->iface->textInterface()->cursorPosition(), 8);
  send = FindNode(tree, QAccessible::Button, Is("发送"));
  ASSERT_TRUE(send);
  send->iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The check reads the simulator's own record, so it passes only when the line has left the
  // client and arrived.
  EXPECT_TRUE(uitest::PumpUntil([&] { return SimHeardChat(record, "老师好，我能看见"); }, 10000))
      << "the typed line reached the room";

  // Taken down in the reverse order of the start: the window first, then the login, and the engine
  // last.
  window.DestroyWindow();
  CData::Instance().Logout();
  ReleaseLib();
}

}  // namespace
