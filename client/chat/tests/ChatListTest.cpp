// The chat list in a real window (offscreen): entries by role, badges and devices, voice
// bars, system lines, the entry cap, following the newest entry against scrolling up,
// links, and markup safety of network text.
#include "CButtonUI.h"
#include "CChatTestWnd.h"
#include "CLabelUI.h"
#include "CPaintManagerUI.h"
#include "CScrollBarUI.h"
#include "CTextUI.h"
#include "ChatListCtrl.h"
#include "ChatTestEnvironment.h"
#include "DesktopOpen.h"
#include "OpenWebAddress.h"
#include "PubUtils.h"
#include "TextConv.h"
#include "UITestDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using chattest::CChatTestWnd;

// Role and device are the raw codes the list turns into name prefixes, colours and pictures; level
// and device default to 0, which the tests on text, height and links don't depend on.
MemberRecord Member(const std::string& key, const std::string& name, const std::string& role, int level = 0,
                    int device = 0) {
  MemberRecord m;
  m.key = key;
  m.name = name;
  m.role = role;
  m.level = level;
  m.device = device;
  return m;
}

// The controls of entry `index`, found by walking its tree.
std::vector<CControlUI*> Parts(ChatListCtrl* list, int index) {
  // The pointers are borrowed from the entry's tree, so they last only until the entry is removed.
  // Their order is the order ForEach visits the controls, and the icon checks below rely on it.
  std::vector<CControlUI*> parts;
  list->GetItemAt(index)->ForEach([&parts](CControlUI* c) { parts.push_back(c); });
  return parts;
}

template <class T>
T* Find(ChatListCtrl* list, int index, const std::function<bool(T*)>& match = [](T*) { return true; }) {
  // Takes the first control in walking order that is a T, or derives from T, and passes `match`. A
  // caller gets nullptr when nothing fits, so the tests check the result before using it where a
  // missing control is a likely failure.
  for (CControlUI* c : Parts(list, index))
    if (auto* typed = dynamic_cast<T*>(c); typed && match(typed))
      return typed;
  return nullptr;
}

// A control that has the name but is no CLabelUI is passed over, so nullptr can mean a wrong type
// as well as a wrong name.
CLabelUI* Named(ChatListCtrl* list, int index, const wchar_t* name) {
  return Find<CLabelUI>(list, index, [name](CLabelUI* l) { return l->GetName() == name; });
}

// Waits for a toolkit timer of its own, so a test can let the list's follow timer run.
void LetTimersRun(CChatTestWnd& wnd, UINT ms) {
  static constexpr UINT kProbeTimer = 77;
  // The flag is shared because the handler stays attached to the root after this function returns.
  // A reference to a local would dangle when a later timer event arrives; this way a handler from
  // an earlier call only sets its own flag.
  auto fired = std::make_shared<bool>(false);
  CControlUI* root = wnd.GetPaintManagerUI().GetRoot();
  root->OnEvent += [fired](TEventUI& e) {
    // Other timer events can pass through the root as well, so only the one with the probe's own
    // id counts.
    if (e.Type == UIEVENT_TIMER && e.wParam == kProbeTimer)
      *fired = true;
    return true;
  };
  wnd.GetPaintManagerUI().SetTimer(root, kProbeTimer, ms);
  ASSERT_TRUE(uitest::PumpUntil([&] { return *fired; }));
  wnd.GetPaintManagerUI().KillTimer(root, kProbeTimer);
}

// A new fixture, and so a new window with an empty list, is made for each test. When Open fails,
// the fatal assertion in SetUp keeps the test body from running against a window that isn't there.
class ChatListTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_wnd.Open()); }
  void TearDown() override { m_wnd.DestroyWindow(); }

  CChatTestWnd m_wnd;
};

TEST_F(ChatListTest, EntriesShowNameRoleBadgeDeviceAndColours) {
  ChatListCtrl* list = m_wnd.List();
  ASSERT_TRUE(list->AddChatEntry(Member("t1", "Wang", "1", 1, 5), L"hello", L"19:00:01"));
  ASSERT_TRUE(list->AddChatEntry(Member("a1", "Li", "2", 2, 4), L"notes", L"19:00:02"));
  ASSERT_TRUE(list->AddChatEntry(Member("s1", "小明", "0", 0, 3), L"hi", L"19:00:03"));

  // Row i describes entry i, in the order they were added above. Role "1" gives the teacher
  // prefix, "2" the assistant prefix and "0" none; level 0 hides the badge, and device 4 leaves
  // its icon without a picture.
  struct Expect {
    const wchar_t* name;
    DWORD nameColour;
    DWORD textColour;
    const wchar_t* badge;
    bool badgeShown;
    const wchar_t* device;
  } expect[] = {
      {L"(老师)Wang", 0xFFFBCD00, 0xFFD6EDFF, L"vip_icon.png", true, L"weixin.png"},
      {L"(助教)Li", 0xFFFBCD00, 0xFFFBCD00, L"svip_icon.png", true, L""},
      {L"小明", 0xFF7BC251, 0xFFD6EDFF, L"", false, L"android_icon.png"},
  };
  for (int i = 0; i < 3; ++i) {
    CLabelUI* name = Named(list, i, L"chatName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetText(), expect[i].name);
    EXPECT_EQ(name->GetTextColor(), expect[i].nameColour);
    auto* text = Find<CTextUI>(list, i);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTextColor(), expect[i].textColour);
    // The two icons have no names to look up, so they are told apart from other labels by their
    // fixed width of 18 and from each other by order: badge first, device second. Another label of
    // that width in the entry would break the count.
    auto icons = std::vector<CLabelUI*>();
    for (CControlUI* c : Parts(list, i))
      if (auto* l = dynamic_cast<CLabelUI*>(c); l && l->GetFixedWidth() == 18)
        icons.push_back(l);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0]->GetBkImage(), expect[i].badge);
    EXPECT_EQ(icons[0]->IsOwnVisible(), expect[i].badgeShown);
    EXPECT_EQ(icons[1]->GetBkImage(), expect[i].device);
    // Only hours and minutes are compared, so the check holds whether or not the label shows the
    // seconds.
    EXPECT_EQ(Named(list, i, L"chatTime")->GetText().substr(0, 5), L"19:00");
    ASSERT_NE(ChatListCtrl::EntryKey(list->GetItemAt(i)), nullptr);
  }
  EXPECT_EQ(*ChatListCtrl::EntryKey(list->GetItemAt(0)), "t1");
}

TEST_F(ChatListTest, LongMessagesWrapAndTheEntryGrowsWithThem) {
  ChatListCtrl* list = m_wnd.List();
  list->AddChatEntry(Member("s1", "a", "0"), L"short", L"1");
  list->AddChatEntry(Member("s1", "a", "0"), std::wstring(300, L'字'), L"2");
  // Both heights are read without running the message loop, so AddChatEntry must have measured the
  // text and fixed the entry's height before it returned.
  long shortHeight = list->GetItemAt(0)->GetFixedHeight(), longHeight = list->GetItemAt(1)->GetFixedHeight();
  EXPECT_GT(longHeight, shortHeight * 3);
  // An entry is its text's height plus 24 pixels, however many lines the text wraps to.
  EXPECT_EQ(Find<CTextUI>(list, 1)->GetFixedHeight() + 24, longHeight);
}

TEST_F(ChatListTest, VoiceBarsScaleWithTheirDuration) {
  ChatListCtrl* list = m_wnd.List();
  struct Case {
    int seconds;
    long width;
    // The widths fit 25 pixels a second kept between 60 and 160: 4 s gives 100 and 5 s gives 125,
    // while 1 s gets 60 instead of 25 and 10 s gets 160 instead of 250. The back picture changes
    // between 4 and 5 seconds.
    const wchar_t* back;
  } cases[] = {{1, 60, L"Mp3Back1.png"}, {4, 100, L"Mp3Back1.png"}, {5, 125, L"Mp3Back2.png"}, {10, 160, L"Mp3Back2.png"}};
  int index = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(list->AddVoiceEntry(Member("s1", "a", "0"), L"http://127.0.0.1:1/clip.mp3", L"1", c.seconds));
    auto* bar = Find<CButtonUI>(list, index++);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetFixedWidth(), c.width) << c.seconds;
    EXPECT_EQ(bar->GetBkImage(), c.back);
    EXPECT_EQ(bar->GetText(), std::to_wstring(c.seconds) + L"\"");
  }
  // The speaker lies on its bar, 12 pixels in and 8 down.
  LetTimersRun(m_wnd, 50);
  auto* bar = Find<CButtonUI>(list, 0);
  // Every control matches CControlUI, so the class name has to single out the speaker.
  auto* speaker = Find<CControlUI>(list, 0, [](CControlUI* c) { return c->GetClass() == L"PlayAnimation"; });
  ASSERT_NE(speaker, nullptr);
  // Positions, unlike the fixed widths above, exist only after a layout pass, which is why the
  // timers ran first.
  EXPECT_EQ(speaker->GetPos().left, bar->GetPos().left + 12);
  EXPECT_EQ(speaker->GetPos().top, bar->GetPos().top + 8);
}

TEST_F(ChatListTest, ChatEntriesStopAtTheCapButSystemLinesDoNot) {
  ChatListCtrl* list = m_wnd.List();
  // The bound is inclusive, so this adds one entry more than kMaxEntries. With the cap at 1000,
  // the keys run from k0 to k1000 and nothing has been dropped yet.
  for (int i = 0; i <= ChatListCtrl::kMaxEntries; ++i)
    list->AddChatEntry(Member("k" + std::to_string(i), "n", "0"), L"m", L"t");
  ASSERT_EQ(list->GetCount(), 1001);
  list->AddChatEntry(Member("newest", "n", "0"), L"m", L"t");
  EXPECT_EQ(list->GetCount(), 1001);
  // The next chat entry pushed out the oldest, k0, so the count stayed at 1001 and every index
  // moved down by one.
  EXPECT_EQ(*ChatListCtrl::EntryKey(list->GetItemAt(0)), "k1");
  EXPECT_EQ(*ChatListCtrl::EntryKey(list->GetItemAt(1000)), "newest");

  list->AddSystemEntry(L"*系统消息*: one");
  // A system line is added on top of a full list without dropping a chat entry.
  EXPECT_EQ(list->GetCount(), 1002);
  // System lines have no sender, and a null key is how callers can tell them from chat entries.
  EXPECT_EQ(ChatListCtrl::EntryKey(list->GetItemAt(1001)), nullptr);
  auto* line = Find<CTextUI>(list, 1001);
  EXPECT_EQ(line->GetTextColor(), 0xFF569CD6u);
  EXPECT_EQ(list->GetItemAt(1001)->GetFixedWidth(), 260);
  list->RemoveAll();
  EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(ChatListTest, FollowsTheNewestEntryUntilTheUserScrollsUp) {
  ChatListCtrl* list = m_wnd.List();
  // Forty entries are more than the window can show, so the scroll bar appears and there is a
  // distance to scroll.
  for (int i = 0; i < 40; ++i)
    list->AddChatEntry(Member("s", "n", "0"), L"message " + std::to_wstring(i), L"t");
  CScrollBarUI* bar = list->GetVerticalScrollBar();
  // Scrolling to the end happens later than the adding, so the loop must run until the bar is both
  // shown and at its end.
  ASSERT_TRUE(uitest::PumpUntil([&] { return bar->IsVisible() && bar->GetScrollPos() == bar->GetScrollRange(); }));
  EXPECT_TRUE(list->IsFollowing());
  EXPECT_FALSE(list->HasNewEntries());

  // The user drags the thumb to the top and lets go.
  RECT thumb = bar->GetThumbRect();
  POINT grab{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  uitest::MouseMove(m_wnd, grab);
  uitest::MouseDown(m_wnd, grab);
  // The pointer ends 50 pixels above the bar, so the drag reaches the top whatever the thumb's
  // size.
  uitest::MouseMove(m_wnd, POINT{grab.x, bar->GetPos().top - 50});
  uitest::MouseUp(m_wnd, POINT{grab.x, bar->GetPos().top - 50});
  ASSERT_TRUE(uitest::PumpUntil([&] { return !list->IsFollowing(); }));
  int held = bar->GetScrollPos();
  // The position must be more than one step short of the end; otherwise the check that it stays
  // put would prove little.
  EXPECT_LT(held + 1, bar->GetScrollRange());

  list->AddChatEntry(Member("s", "n", "0"), L"while reading", L"t");
  // Two follow periods give the list's timer time to scroll if it were still following, so an
  // unchanged position means it held back.
  LetTimersRun(m_wnd, ChatListCtrl::kFollowMs * 2);
  EXPECT_EQ(bar->GetScrollPos(), held);

  // Back at the bottom with the wheel: following resumes.
  for (int i = 0; i < 200 && bar->GetScrollPos() < bar->GetScrollRange(); ++i)
    uitest::Wheel(m_wnd, uitest::CenterOf(list), -120);
  ASSERT_TRUE(uitest::PumpUntil([&] { return list->IsFollowing(); }));
  list->AddChatEntry(Member("s", "n", "0"), L"new again", L"t");
  EXPECT_TRUE(uitest::PumpUntil([&] { return !list->HasNewEntries() && bar->GetScrollPos() == bar->GetScrollRange(); }));
}

TEST_F(ChatListTest, ALinkClickReachesTheWindowButOnlyWebAddressesAreOpened) {
  ChatListCtrl* list = m_wnd.List();
  list->AddChatEntry(Member("t", "Wang", "1"), L"see <a https://example.com/x>notes</a>", L"t");
  LetTimersRun(m_wnd, 50);
  auto* text = Find<CTextUI>(list, 0);
  ASSERT_EQ(text->GetLinkContent(0), L"https://example.com/x");
  // The link is the text's only word after "see ": click its middle.
  RECT rc = text->GetPos();
  bool clicked = false;
  // Where the link starts depends on the font, so the clicks move along the first line in steps of
  // 4 pixels until one is reported. Each miss costs at most the 20 ms wait.
  for (long x = rc.left + 2; x < rc.right && !clicked; x += 4) {
    uitest::MouseMove(m_wnd, POINT{x, rc.top + 10});
    uitest::MouseDown(m_wnd, POINT{x, rc.top + 10});
    uitest::MouseUp(m_wnd, POINT{x, rc.top + 10});
    clicked = uitest::PumpUntil([&] { return !m_wnd.links.empty(); }, 20);
  }
  ASSERT_TRUE(clicked);
  EXPECT_EQ(m_wnd.links[0], L"https://example.com/x");

  struct Case {
    const char* target;
    bool web;
  } cases[] = {{"https://example.com", true}, {"HTTP://EXAMPLE.COM/a", true}, {"http:/x", false},
               {"/usr/bin/xterm", false},     {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
               {"-https://x", false},         {"", false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsWebAddress(c.target), c.web) << c.target;
  // The opener must itself refuse an address with a leading dash, and not rely on its callers
  // having asked IsWebAddress.
  EXPECT_FALSE(OpenWithDesktop("-https://x"));
}

TEST_F(ChatListTest, NetworkTextNeverBecomesMarkup) {
  ChatListCtrl* list = m_wnd.List();
  int seconds = 0;
  // A peer tries pictures from local paths, a font change, a foreign link and a fake tag.
  std::string wire =
      "<TextFlow><p><span>&lt;i /etc/passwd&gt;&lt;f 9&gt;big&lt;/f&gt;&lt;a file:///etc/passwd&gt;x&lt;/a&gt;</span>"
      "<img source=\"http://h/x/..%2F..%2Fetc.png\"/><a><span>file:///etc/shadow</span></a>"
      "<img source=\"http://h/face/3.png?v=1\"/></p></TextFlow>";
  std::wstring markup = PubUtils::GetContentByFlexText(wire, seconds);
  list->AddChatEntry(Member("s", "n", "0"), markup, L"t");
  LetTimersRun(m_wnd, 50);
  auto* text = Find<CTextUI>(list, 0);
  // The escaped text shows as the characters themselves; the only picture is the emoticon.
  EXPECT_NE(markup.find(L"&lt;i /etc/passwd&gt;"), std::wstring::npos);
  EXPECT_EQ(markup.find(L"<f "), std::wstring::npos);
  EXPECT_EQ(markup.find(L"<i /"), std::wstring::npos);
  // Of the emoticon's address only face/3.png is kept; the host and the ?v=1 query are gone.
  EXPECT_NE(markup.find(L"<i face/3.png>"), std::wstring::npos);
  // The peer's link to a local file is a link, but not one that would be opened.
  EXPECT_EQ(text->GetLinkContent(0), L"file:///etc/shadow");
  EXPECT_FALSE(IsWebAddress(WideToUtf8(text->GetLinkContent(0))));
  // An index past the last link gives an empty string, so the escaped <a ...> in the first span
  // did not become a second link.
  EXPECT_EQ(text->GetLinkContent(1), L"");
}

}  // namespace
