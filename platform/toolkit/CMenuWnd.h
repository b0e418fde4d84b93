#pragma once
// A popup menu loaded from an XML file of the skin folder:
//   <Menu>
//     <MenuElement text="Switch account" command="102"/>
//     <MenuElement separator="true"/>
//     <MenuElement text="More"> <MenuElement text="About" command="7"/> </MenuElement>
//   </Menu>
// Its look comes from the skin: colours and pictures as attributes of <Menu> (or of the
// owner skin's <Default name="Menu" value="..."/>, which <Menu> overrides): bkcolor,
// textcolor, hotbkcolor, hottextcolor, disabledtextcolor, bordercolor, separatorcolor,
// bkimage (stretched over the menu), hotimage (behind the item under the pointer); an item
// may carry an icon="picture". Without them the menu keeps the platform's look.
// Picking an item posts WM_MENU_COMMAND (1130) with the item's command number in wParam
// to the owner window. The menu deletes itself when it closes.
#include "UIDefs.h"

#include <memory>
#include <string>
#include <vector>

class CMenuWnd {
public:
  // Which corner of the menu lies at the given point.
  enum class Anchor { TopLeft, BottomRight };

  // Loads and opens the menu; null (with a log line) when the file does not load.
  static CMenuWnd* Show(HWND owner, const std::wstring& xmlFile, POINT screenPoint, Anchor anchor = Anchor::TopLeft);

  ~CMenuWnd();
  CMenuWnd(const CMenuWnd&) = delete;
  CMenuWnd& operator=(const CMenuWnd&) = delete;

  // Texts of the top-level items, in order (separators as empty texts).
  std::vector<std::wstring> GetItemTexts() const;
  // Picks the item with this command, as a click on it would; false when there is none
  // or it is disabled.
  bool Activate(int command);
  void Close();

private:
  struct Impl;
  explicit CMenuWnd(HWND owner);
  std::unique_ptr<Impl> m_impl;
};
