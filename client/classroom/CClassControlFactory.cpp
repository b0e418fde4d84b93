/*
 * Looks a class name up in a table of maker functions and runs the one it finds. Each successful
 * call yields a fresh object that nothing here keeps.
 */
#include "CClassControlFactory.h"

#include "CContainerUI.h"
#include "CDocListCtrl.h"
#include "CWhiteBoardUI.h"
#include "CUserListCtrl.h"
#include "CPlayerWdg.h"
#include "ChatListCtrl.h"

#include <functional>
#include <map>

namespace {

// The drawing toolbar has no use in the student's client; it stays a hidden container.
CControlUI* HiddenToolbar() {
  auto* toolbar = new CContainerUI;
  toolbar->SetVisible(false);
  return toolbar;
}

// Built on the first call and reused afterwards, so lookups share one table.
const std::map<std::wstring, std::function<CControlUI*()>>& Makers() {
  static const std::map<std::wstring, std::function<CControlUI*()>> makers = {
      {L"CWhiteBoardUI", [] { return new CWhiteBoardUI; }},
      {L"CPlayerWdg", [] { return new CPlayerWdg; }},
      {L"ChatListCtrl", [] { return new ChatListCtrl; }},
      {L"CToolbarCtrl", HiddenToolbar},
      {L"CUserListCtrl", [] { return new CUserListCtrl; }},
      {L"CDocListCtrl", [] { return new CDocListCtrl; }},
  };
  return makers;
}

}  // namespace

// Matching is exact and case-sensitive: L"CPlayerWdg" gives a player, L"cplayerwdg" gives null.
CControlUI* CClassControlFactory::Create(const std::wstring& className) {
  auto maker = Makers().find(className);
  return maker == Makers().end() ? nullptr : maker->second();
}

