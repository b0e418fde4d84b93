// Layout arithmetic of the containers, without a window.
#include "CHorizontalLayoutUI.h"
#include "CPaintManagerUI.h"
#include "CTabLayoutUI.h"
#include "CTileLayoutUI.h"
#include "CVerticalLayoutUI.h"
#include "WindowImplBase.h"

#include <gtest/gtest.h>

namespace {

// A zero width or height leaves that side unset, so the parent stretches the child along it.
// Whoever adds the control to a container hands it over, which is why the tests that add it do not
// delete it.
CControlUI* Fixed(long cx, long cy) {
  auto* c = new CControlUI;
  c->SetFixedWidth(cx);
  c->SetFixedHeight(cy);
  return c;
}

RECT Rc(long l, long t, long r, long b) { return RECT{l, t, r, b}; }

}  // namespace

// The inset is taken off first: 121 high less 5 and 5 leaves the 111 to share out. The last child
// ends at 116, exactly on the bottom inset, because the odd pixel goes to the last stretching
// child and is not lost. A fixed width narrows a child from the left edge, 10 to 60, while the
// others run the full inside width.
TEST(LayoutTest, VerticalGivesFixedHeightsThenSharesTheRestWithRemainderToTheLast) {
  CVerticalLayoutUI layout;
  layout.SetInset(Rc(10, 5, 10, 5));
  layout.SetChildPadding(4);
  CControlUI* top = Fixed(0, 30);
  CControlUI* a = Fixed(0, 0);
  CControlUI* b = Fixed(0, 0);
  CControlUI* narrow = Fixed(50, 20);
  for (CControlUI* c : {top, a, b, narrow})
    layout.Add(c);
  layout.SetPos(Rc(0, 0, 200, 121));

  // Room 111 - fixed 50 - padding 12 = 49 shared by two: 24 and 25.
  EXPECT_EQ(top->GetPos(), Rc(10, 5, 190, 35));
  EXPECT_EQ(a->GetPos(), Rc(10, 39, 190, 63));
  EXPECT_EQ(b->GetPos(), Rc(10, 67, 190, 92));
  EXPECT_EQ(narrow->GetPos(), Rc(10, 96, 60, 116));
}

// Padding lies outside the child's own size: top padding 4 puts it at 4, its 20 pixels end at 24,
// and bottom padding 6 starts the next child at 30. The hidden child's 50 pixels are not counted.
TEST(LayoutTest, PaddingMinMaxAndHiddenChildren) {
  CVerticalLayoutUI layout;
  CControlUI* padded = Fixed(0, 20);
  padded->SetPadding(Rc(3, 4, 5, 6));
  CControlUI* hidden = Fixed(0, 50);
  hidden->SetVisible(false);
  CControlUI* capped = Fixed(0, 0);
  capped->SetMaxHeight(40);
  // Despite its name this one has a maximum and no minimum: a fixed height of 500 is cut to 30, so
  // limits hold for fixed sizes as well as for stretching ones.
  CControlUI* floored = Fixed(0, 500);
  floored->SetMaxHeight(30);
  for (CControlUI* c : {padded, hidden, capped, floored})
    layout.Add(c);
  layout.SetPos(Rc(0, 0, 100, 300));

  EXPECT_EQ(padded->GetPos(), Rc(3, 4, 95, 24));
  EXPECT_EQ(capped->GetPos(), Rc(0, 30, 100, 70));
  EXPECT_EQ(floored->GetPos(), Rc(0, 70, 100, 100));
}

// Width 200 less the button's 40 and the padding of 5 leaves 155 for the stretching child, 100 to
// 255. Across the row the button keeps its height of 24 at the top of the 30 available, and the
// child without a height fills them.
TEST(LayoutTest, HorizontalMirrorsVerticalAndUsesOnlyFixedHeights) {
  CHorizontalLayoutUI layout;
  layout.SetChildPadding(5);
  CControlUI* stretch = Fixed(0, 0);
  CControlUI* button = Fixed(40, 24);
  layout.Add(stretch);
  layout.Add(button);
  layout.SetPos(Rc(100, 50, 300, 80));

  EXPECT_EQ(stretch->GetPos(), Rc(100, 50, 255, 80));
  EXPECT_EQ(button->GetPos(), Rc(260, 50, 300, 74));
}

TEST(LayoutTest, AStretchingChildHeldByItsLimitLeavesTheRestToTheOthers) {
  CHorizontalLayoutUI layout;
  CControlUI* capped = Fixed(0, 0);
  capped->SetMaxWidth(100);
  CControlUI* floored = Fixed(0, 0);
  floored->SetMinWidth(250);
  CControlUI* free = Fixed(0, 0);
  for (CControlUI* c : {capped, floored, free})
    layout.Add(c);
  // Of 600 the limits settle 100 and 250, leaving 250 for the free child; at 400 the same two
  // leave it 50. The limits have to be applied before the rest is shared, or the rectangles would
  // overlap or leave a hole.
  layout.SetPos(Rc(0, 0, 600, 10));
  // 200 each would leave 100 of the capped one empty: the free one takes it.
  EXPECT_EQ(capped->GetPos(), Rc(0, 0, 100, 10));
  EXPECT_EQ(floored->GetPos(), Rc(100, 0, 350, 10));
  EXPECT_EQ(free->GetPos(), Rc(350, 0, 600, 10));
  layout.SetPos(Rc(0, 0, 400, 10));
  // Too narrow for an equal share: the floored one keeps its minimum, the free one takes what
  // is left, nothing runs past the end.
  EXPECT_EQ(capped->GetPos(), Rc(0, 0, 100, 10));
  EXPECT_EQ(floored->GetPos(), Rc(100, 0, 350, 10));
  EXPECT_EQ(free->GetPos(), Rc(350, 0, 400, 10));
}

// On one line the gap gets what the others leave: 388 less 362 is 26. At 288 inside, wide, gap and
// a would need 298 even with the gap at nothing, so a starts the second line and the gap takes the
// 84 left on the first. The second line begins at 8 + 28 + 4 = 40, and the row grows to 8 + 28 + 4
// + 28 + 8 = 76.
TEST(LayoutTest, AWrappingRowTooNarrowForItsChildrenPutsThemOnMoreLines) {
  CVerticalLayoutUI column;
  auto* row = new CHorizontalLayoutUI;
  row->SetAttribute(L"wrap", L"true");
  row->SetAutoHeight(true);
  row->SetInset(Rc(6, 8, 6, 8));
  row->SetChildPadding(4);
  CControlUI* wide = Fixed(200, 28);
  CControlUI* gap = Fixed(0, 0);
  CControlUI* a = Fixed(90, 20);
  CControlUI* b = Fixed(60, 28);
  for (CControlUI* c : {wide, gap, a, b})
    row->Add(c);
  column.Add(row);
  // Takes the column's remaining height, so that the row's own height comes from its content and
  // not from stretching.
  column.Add(Fixed(0, 0));

  column.SetPos(Rc(0, 0, 400, 300));  // 200 + 4 + 4 + 90 + 4 + 60 fits 388: one line as before
  EXPECT_EQ(row->GetPos(), Rc(0, 0, 400, 44));
  EXPECT_EQ(gap->GetPos(), Rc(210, 8, 236, 36));
  EXPECT_EQ(b->GetPos(), Rc(334, 8, 394, 36));

  column.SetPos(Rc(0, 0, 300, 300));  // 288 inside: the row goes on two lines and grows
  EXPECT_EQ(row->GetPos(), Rc(0, 0, 300, 76));
  EXPECT_EQ(wide->GetPos(), Rc(6, 8, 206, 36));
  EXPECT_EQ(gap->GetPos(), Rc(210, 8, 294, 36));
  EXPECT_EQ(a->GetPos(), Rc(6, 40, 96, 60));
  EXPECT_EQ(b->GetPos(), Rc(100, 40, 160, 68));
}

// The float is offset from the parent's outer corner, 100 + 5 and 200 + 6, and ignores the inset
// of 7 that the flowing child obeys.
TEST(LayoutTest, FloatChildrenSitAtTheirPosRelativeToTheParent) {
  CVerticalLayoutUI layout;
  layout.SetInset(Rc(7, 7, 7, 7));
  CControlUI* flow = Fixed(0, 10);
  auto* floater = new CControlUI;
  floater->SetFloat(true);
  floater->SetFloatPos(Rc(5, 6, 25, 16));
  layout.Add(floater);
  layout.Add(flow);
  layout.SetPos(Rc(100, 200, 300, 400));

  EXPECT_EQ(floater->GetPos(), Rc(105, 206, 125, 216));
  EXPECT_EQ(flow->GetPos(), Rc(107, 207, 293, 217)) << "a float takes no room in the flow";
}

TEST(LayoutTest, TileColumnsComeFromTheAttributeOrFromTheItemWidth) {
  struct Case {
    int columns;
    SIZE item;
    long width;
    int expectColumns;
    RECT expectFourth;
  };
  // With 3 columns set, the width is divided: 412 less two gaps of 2 is 408, so 136 each. With 0
  // columns, as many items as fit are counted, with gaps between them only: seven of 36 take 264,
  // an eighth would need 302 of 300. In 250, two items of 100 take 202 and a third does not fit.
  const Case cases[] = {
      {3, SIZE{0, 30}, 412, 3, Rc(0, 32, 136, 62)},
      {0, SIZE{36, 36}, 300, 7, Rc(114, 0, 150, 36)},
      {0, SIZE{100, 20}, 250, 2, Rc(102, 22, 202, 42)},
  };
  for (const Case& c : cases) {
    CTileLayoutUI tiles;
    tiles.SetColumns(c.columns);
    tiles.SetItemSize(c.item);
    tiles.SetChildPadding(2);
    std::vector<CControlUI*> items;
    for (int i = 0; i < 5; ++i) {
      items.push_back(new CControlUI);
      tiles.Add(items.back());
    }
    tiles.SetPos(Rc(0, 0, c.width, 200));
    EXPECT_EQ(tiles.GetLayoutColumns(), c.expectColumns) << "width " << c.width;
    // The fourth item shows both the column count and the step: it opens the second row with 3
    // columns, stays on the first row with 7 and is second on the second row with 2.
    EXPECT_EQ(items[3]->GetPos(), c.expectFourth) << "width " << c.width;
  }
}

// Ten rows of 30 make 300 against 100 inside the insets, hence a range of 200. The bar runs
// between the insets, 10 to 110. After each change the layout is given its own rectangle again, so
// that the children are placed before they are read.
TEST(LayoutTest, ScrollBarAppearsForTallContentAndScrollingShiftsChildren) {
  CVerticalLayoutUI layout;
  layout.EnableScrollBar(true, false);
  layout.SetInset(Rc(0, 10, 0, 10));
  std::vector<CControlUI*> rows;
  for (int i = 0; i < 10; ++i) {
    rows.push_back(Fixed(0, 30));
    layout.Add(rows.back());
  }
  layout.SetPos(Rc(0, 0, 200, 120));

  CScrollBarUI* bar = layout.GetVerticalScrollBar();
  ASSERT_TRUE(bar->IsVisible());
  EXPECT_EQ(bar->GetScrollRange(), 300 - 100);
  EXPECT_EQ(rows[0]->GetPos().right, 200 - bar->GetThickness()) << "content narrows for the bar";
  EXPECT_EQ(bar->GetPos(), Rc(200 - bar->GetThickness(), 10, 200, 110));

  layout.SetScrollPos(SIZE{0, 45});
  layout.SetPos(layout.GetPos());
  EXPECT_EQ(rows[0]->GetPos().top, 10 - 45);
  layout.EndDown();
  layout.SetPos(layout.GetPos());
  // At the end the position is 200, so the last row ends at 10 + 300 - 200 = 110, the inner bottom
  // edge.
  EXPECT_EQ(rows[9]->GetPos().bottom, 110);

  // Removing rows until everything fits hides the bar and resets the position.
  while (layout.GetCount() > 3)
    layout.RemoveAt(0);
  layout.SetPos(layout.GetPos());
  EXPECT_FALSE(bar->IsVisible());
  // Three rows need 90 of the 100 inside. The row is fetched from the layout, as the first entries
  // of rows are children already removed.
  EXPECT_EQ(layout.GetItemAt(0)->GetPos(), Rc(0, 10, 200, 40));
}

// The middle container fills the root and keeps its rectangle of 100 by 100 when its first child
// grows. A layout that skips containers whose rectangle is unchanged would leave the second child
// at 10, so the change has to be known to the containers above it.
TEST(LayoutTest, ChangeDeepInsideIsLaidOutAlthoughOuterRectanglesStayTheSame) {
  CVerticalLayoutUI root;
  auto* middle = new CVerticalLayoutUI;
  CControlUI* first = Fixed(0, 10);
  CControlUI* second = Fixed(0, 10);
  middle->Add(first);
  middle->Add(second);
  root.Add(middle);
  root.SetPos(Rc(0, 0, 100, 100));
  ASSERT_EQ(second->GetPos().top, 10);

  first->SetFixedHeight(25);
  root.SetPos(Rc(0, 0, 100, 100));
  EXPECT_EQ(second->GetPos().top, 25);
}

// A layout asked for while the layout runs: a size handler that sets its own height, and
// a container that places a floating child from SetPos. One manager pass must settle both.
class CDotHostUI : public CVerticalLayoutUI {
public:
  CDotHostUI() {
    m_dot = new CControlUI;
    m_dot->SetFloat(true);
    Add(m_dot);
  }
  // The base class has placed the children by the time the float gets its new place, so the dot is
  // still at the old one until the layout runs again.
  void SetPos(RECT rc, bool needInvalidate = true) override {
    CVerticalLayoutUI::SetPos(rc, needInvalidate);
    long cx = (rc.right - rc.left) / 2;
    m_dot->SetFloatPos(Rc(cx - 3, 10, cx + 3, 16));
  }
  // Owned by the container through Add; kept here to move it and to let the test read its place.
  CControlUI* m_dot;
};

// At width 200 the half child becomes 100 high and the last row takes 290 to 300, so the host gets
// 100 to 290 and its dot lies at 97 and 110. At width 100 the host starts at 50 and the dot moves
// to 47 and 60. A single UpdateLayout call must reach this and leave no update pending.
TEST(LayoutTest, LayoutRequestedDuringLayoutSettlesInOnePass) {
  CPaintManagerUI pm;
  auto* root = new CVerticalLayoutUI;
  auto* half = new CControlUI;  // wants to be half as tall as it is wide
  half->OnSize += [](CControlUI& c) {
    c.SetFixedHeight(c.GetWidth() / 2);
    return true;
  };
  auto* host = new CDotHostUI;
  CControlUI* below = Fixed(0, 10);
  root->Add(half);
  root->Add(host);
  root->Add(below);
  pm.AttachDialog(root);
  pm.SetClientSize(SIZE{200, 300});
  pm.UpdateLayout();

  EXPECT_EQ(half->GetPos(), Rc(0, 0, 200, 100));
  EXPECT_EQ(host->m_dot->GetPos(), Rc(97, 110, 103, 116));
  EXPECT_EQ(below->GetPos(), Rc(0, 290, 200, 300));

  pm.SetClientSize(SIZE{100, 300});
  pm.UpdateLayout();
  EXPECT_EQ(half->GetPos(), Rc(0, 0, 100, 50));
  EXPECT_EQ(host->m_dot->GetPos(), Rc(47, 60, 53, 66));
  EXPECT_FALSE(pm.IsUpdateNeeded());
}

// The first page added becomes selected, and an index past the end is refused without changing the
// selection.
TEST(LayoutTest, TabLayoutShowsOnlyTheSelectedPageOverTheWholeInside) {
  CTabLayoutUI tabs;
  auto* page0 = new CVerticalLayoutUI;
  auto* page1 = new CVerticalLayoutUI;
  tabs.Add(page0);
  tabs.Add(page1);
  EXPECT_EQ(tabs.GetCurSel(), 0);
  EXPECT_TRUE(tabs.SelectItem(1));
  EXPECT_FALSE(tabs.SelectItem(2));
  tabs.SetInset(Rc(1, 2, 3, 4));
  tabs.SetPos(Rc(0, 0, 50, 60));
  EXPECT_FALSE(page0->IsVisible());
  EXPECT_TRUE(page1->IsVisible());
  EXPECT_EQ(page1->GetPos(), Rc(1, 2, 47, 56));

  tabs.RemoveAt(0);
  // The selection stays with the page, not with the number: page1 moves from index 1 to 0 when the
  // page before it goes.
  EXPECT_EQ(tabs.GetCurSel(), 0);
  EXPECT_TRUE(page1->IsVisible());
}

// A refused AddAt leaves the control with the caller, which therefore deletes it. Remove with true
// detaches the child without destroying it, so b is deleted here too; a and c are left to the
// container.
TEST(LayoutTest, ContainerOwnershipAddInsertRemoveWithAndWithoutDestroying) {
  CVerticalLayoutUI layout;
  CControlUI* a = Fixed(0, 1);
  CControlUI* b = Fixed(0, 1);
  CControlUI* c = Fixed(0, 1);
  EXPECT_TRUE(layout.Add(a));
  EXPECT_TRUE(layout.Add(c));
  EXPECT_TRUE(layout.AddAt(b, 1));
  EXPECT_FALSE(layout.AddAt(nullptr, 0));
  auto* outside = new CControlUI;
  EXPECT_FALSE(layout.AddAt(outside, 9));
  delete outside;
  EXPECT_EQ(layout.GetItemIndex(b), 1);
  EXPECT_EQ(layout.GetItemAt(2), c);
  EXPECT_EQ(layout.GetItemAt(3), nullptr);

  EXPECT_TRUE(layout.Remove(b, true));
  EXPECT_EQ(b->GetParent(), nullptr);
  EXPECT_EQ(layout.GetCount(), 2);
  delete b;
  EXPECT_TRUE(layout.SetItemIndex(c, 0));
  EXPECT_EQ(layout.GetItemAt(0), c);
  layout.RemoveAll();
  EXPECT_EQ(layout.GetCount(), 0);
}

// The result is a sum of bits: 1 left, 2 top, 4 right, 8 bottom, so the top left corner gives 3
// and the bottom right 12. An edge 4 wide covers 0 to 3 on the left and, in a width of 100, 96 to
// 99 on the right.
TEST(SizeBoxTest, EdgesUnderThePoint) {
  RECT box{4, 4, 4, 4};
  SIZE client{100, 80};
  struct Case {
    POINT pt;
    unsigned edges;
  };
  const Case cases[] = {
      {{50, 40}, 0u}, {{0, 40}, 1u}, {{3, 40}, 1u}, {{4, 40}, 0u}, {{96, 40}, 4u},
      {{50, 0}, 2u},  {{50, 79}, 8u}, {{0, 0}, 3u}, {{99, 79}, 12u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowImplBase::SizeBoxEdges(c.pt, client, box), c.edges) << c.pt.x << "," << c.pt.y;
  EXPECT_EQ(WindowImplBase::SizeBoxEdges(POINT{0, 0}, client, RECT{}), 0u) << "no size box, no resizing";
}
