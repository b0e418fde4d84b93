/*
 * Builds a popup QMenu from a skin's XML file and ties the life of a small wrapper object to it.
 * Show reads and parses the file, fills the menu recursively, styles it from the merged attributes
 * and opens it; a picked item is posted to the owner window as a command number. The wrapper holds
 * the menu through a QPointer and is deleted by the menu's destroyed signal, so the pointer Show
 * returns is good only until the menu is gone. Activate and Close act on that same menu.
 */
#include "CMenuWnd.h"

#include "CPaintManagerUI.h"
#include "CWindowWnd.h"
#include "UIAttr.h"
#include "CResourceStore.h"
#include "TextConv.h"
#include "UILog.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPointer>

#include <tinyxml2.h>

#include <map>


namespace {

void Fill(QMenu& menu, const tinyxml2::XMLElement* parent, int depth) {
  // Other element names are skipped, so a misspelt item leaves no trace in the menu.
  for (const tinyxml2::XMLElement* e = parent->FirstChildElement("MenuElement"); e;
       e = e->NextSiblingElement("MenuElement")) {
    if (e->BoolAttribute("separator", false)) {
      menu.addSeparator();
      continue;
    }
    QString text = QString::fromUtf8(e->Attribute("text") ? e->Attribute("text") : "");
    // Nesting ends at depth 8: there an element with items of its own becomes a plain action and
    // its children are dropped, which bounds the recursion.
    if (e->FirstChildElement("MenuElement") && depth < 8) {
      QMenu* sub = menu.addMenu(text);
      Fill(*sub, e, depth + 1);
      continue;
    }
    QAction* action = menu.addAction(text);
    if (const char* icon = e->Attribute("icon"))
      action->setIcon(QIcon(QString::fromStdWString(CPaintManagerUI::ResolvePath(Utf8ToWide(icon)))));
    // A missing or non-numeric command counts as 0, and 0 is posted like any other number.
    action->setData(e->IntAttribute("command", 0));
    action->setEnabled(e->BoolAttribute("enabled", true));
    // The attribute's presence makes the item checkable; checked="false" gives one that starts
    // unchecked.
    if (e->Attribute("checked")) {
      action->setCheckable(true);
      action->setChecked(e->BoolAttribute("checked", false));
    }
  }
}

// Takes the colour as 0xAARRGGBB: 0x80FF0000 becomes "rgba(255,0,0,128)".
QString Rgba(DWORD argb) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg((argb >> 16) & 0xFF)
      .arg((argb >> 8) & 0xFF)
      .arg(argb & 0xFF)
      .arg(argb >> 24);
}

// The quotes let a path with spaces pass through the style sheet.
QString PictureUrl(const std::wstring& name) {
  return QStringLiteral("url(\"%1\")").arg(QString::fromStdWString(CPaintManagerUI::ResolvePath(name)));
}

// The skin's menu attributes: the owner's defaults for "Menu", then the <Menu> element's own.
std::map<std::wstring, std::wstring> MenuAttributes(HWND owner, const tinyxml2::XMLElement* root) {
  std::map<std::wstring, std::wstring> attrs;
  CWindowWnd* window = CWindowWnd::FromHandle(owner);
  if (CPaintManagerUI* pm = window ? window->GetPaintManager() : nullptr)
    for (const auto& [name, value] : uiattr::SplitList(pm->GetDefaultAttributeList(L"Menu")))
      attrs[name] = value;
  // Runs after the owner's defaults, so the same name on <Menu> overwrites them.
  for (const tinyxml2::XMLAttribute* a = root->FirstAttribute(); a; a = a->Next())
    attrs[Utf8ToWide(a->Name())] = Utf8ToWide(a->Value());
  return attrs;
}

// A style sheet from the skin's colours and pictures; empty when the skin sets none.
QString MenuStyle(const std::map<std::wstring, std::wstring>& attrs) {
  // A missing and an empty attribute read alike, so bkcolor="" on <Menu> cancels the owner's
  // default colour.
  auto get = [&](const wchar_t* name) {
    auto it = attrs.find(name);
    return it == attrs.end() ? std::wstring() : it->second;
  };
  auto color = [&](const wchar_t* name) { return Rgba(uiattr::ToColor(get(name))); };
  QString menu;
  QString item = QStringLiteral("padding: 4px 24px 4px 24px; background: transparent;");
  QString hot;
  QString style;
  if (!get(L"bkcolor").empty())
    menu += QStringLiteral("background-color: %1;").arg(color(L"bkcolor"));
  if (!get(L"bkimage").empty())
    menu += QStringLiteral("border-image: %1 0 0 0 0 stretch stretch;").arg(PictureUrl(get(L"bkimage")));
  if (!get(L"textcolor").empty())
    menu += QStringLiteral("color: %1;").arg(color(L"textcolor"));
  if (!get(L"bordercolor").empty())
    menu += QStringLiteral("border: 1px solid %1;").arg(color(L"bordercolor"));
  if (!get(L"hotbkcolor").empty())
    hot += QStringLiteral("background-color: %1;").arg(color(L"hotbkcolor"));
  if (!get(L"hotimage").empty())
    hot += QStringLiteral("border-image: %1 0 0 0 0 stretch stretch;").arg(PictureUrl(get(L"hotimage")));
  if (!get(L"hottextcolor").empty())
    hot += QStringLiteral("color: %1;").arg(color(L"hottextcolor"));
  // `item` is left out of this test because it is never empty; counting it would put a sheet on
  // menus the skin does not colour.
  if (menu.isEmpty() && hot.isEmpty() && get(L"disabledtextcolor").empty() && get(L"separatorcolor").empty())
    return QString();
  style += QStringLiteral("QMenu { %1 } QMenu::item { %2 } QMenu::item:selected { %3 }").arg(menu, item, hot);
  if (!get(L"disabledtextcolor").empty())
    style += QStringLiteral(" QMenu::item:disabled { color: %1; }").arg(color(L"disabledtextcolor"));
  if (!get(L"separatorcolor").empty())
    style += QStringLiteral(" QMenu::separator { height: 1px; margin: 3px 6px; background: %1; }")
                 .arg(color(L"separatorcolor"));
  return style;
}

// Searches depth first, so the first of several items with the same command wins. An entry that
// opens a submenu cannot match itself, only its children can. Separators are skipped because their
// empty data converts to 0 and would match command 0.
QAction* FindCommand(QMenu& menu, int command) {
  for (QAction* action : menu.actions()) {
    if (action->menu()) {
      if (QAction* found = FindCommand(*action->menu(), command))
        return found;
    } else if (!action->isSeparator() && action->data().toInt() == command) {
      return action;
    }
  }
  return nullptr;
}

}  // namespace

struct CMenuWnd::Impl {
  HWND owner = nullptr;
  // Turns null by itself when Qt deletes the menu, which is why each method tests it first.
  QPointer<QMenu> menu;
};

CMenuWnd::CMenuWnd(HWND owner) : m_impl(std::make_unique<Impl>()) { m_impl->owner = owner; }

CMenuWnd::~CMenuWnd() {
  if (m_impl->menu)
    m_impl->menu->deleteLater();
}

CMenuWnd* CMenuWnd::Show(HWND owner, const std::wstring& xmlFile, POINT screenPoint, Anchor anchor) {
  CPaintManagerUI::EnsureApplication();
  std::wstring path = CPaintManagerUI::ResolvePath(xmlFile);
  std::string xml;
  bool read = CResourceStore::Read(xmlFile, xml);
  tinyxml2::XMLDocument doc;
  if (!read || doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS || !doc.FirstChildElement("Menu")) {
    UILog(3, "CMenuWnd::Show", "menu %s: %s (line %d)", WideToUtf8(path).c_str(),
          read ? (doc.ErrorStr() ? doc.ErrorStr() : "no Menu element") : "cannot be read", doc.ErrorLineNum());
    return nullptr;
  }
  auto* wnd = new CMenuWnd(owner);
  auto* menu = new QMenu;
  // Closing thus schedules the menu's deletion, and its destroyed signal below then deletes the
  // wrapper.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  wnd->m_impl->menu = menu;
  Fill(*menu, doc.FirstChildElement("Menu"), 0);
  // Submenus are children of the menu, so the sheet reaches them too.
  menu->setStyleSheet(MenuStyle(MenuAttributes(owner, doc.FirstChildElement("Menu"))));
  // Captures the owner's handle, not the wrapper. Qt also emits triggered on the top menu for
  // items of its submenus, so this one connection serves all levels.
  QObject::connect(menu, &QMenu::triggered, menu, [owner](QAction* action) {
    if (!PostMessage(owner, WM_MENU_COMMAND, static_cast<WPARAM>(action->data().toInt()), 0))
      UILog(2, "CMenuWnd::Show", "menu owner is gone, command %d dropped", action->data().toInt());
  });
  // The menu object follows its Qt menu: when the menu closes, both go.
  QObject::connect(menu, &QObject::destroyed, [wnd] {
    wnd->m_impl->menu = nullptr;
    delete wnd;
  });
  QPoint at(static_cast<int>(screenPoint.x), static_cast<int>(screenPoint.y));
  // The size is known only after the items and the sheet are set. With the point at (800,600) and
  // a menu of 160x120 it opens at (640,480).
  if (anchor == Anchor::BottomRight) {
    QSize size = menu->sizeHint();
    at -= QPoint(size.width(), size.height());
  }
  // Does not wait: the menu is still open when Show returns.
  menu->popup(at);
  return wnd;
}

std::vector<std::wstring> CMenuWnd::GetItemTexts() const {
  std::vector<std::wstring> texts;
  if (!m_impl->menu)
    return texts;
  for (QAction* action : m_impl->menu->actions())
    texts.push_back(action->isSeparator() ? std::wstring() : action->text().toStdWString());
  return texts;
}

bool CMenuWnd::Activate(int command) {
  if (!m_impl->menu)
    return false;
  QAction* action = FindCommand(*m_impl->menu, command);
  // The signal is emitted directly below, which bypasses QAction's own enabled check, so a
  // disabled item is refused here.
  if (!action || !action->isEnabled())
    return false;
  // A local copy, since a slot of triggered may delete the menu and with it this object; m_impl
  // must not be touched after the emit.
  QPointer<QMenu> menu = m_impl->menu;
  // A click on an item triggers it through the menu and then closes the menu.
  emit menu->triggered(action);
  if (menu)
    menu->close();
  return true;
}

void CMenuWnd::Close() {
  if (m_impl->menu)
    m_impl->menu->close();
}
