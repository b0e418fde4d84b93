#include "CMenuWnd.h"

#include "CPaintManagerUI.h"
#include "CResourceStore.h"
#include "TextConv.h"
#include "UILog.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <tinyxml2.h>


namespace {

void Fill(QMenu& menu, const tinyxml2::XMLElement* parent, int depth) {
  for (const tinyxml2::XMLElement* e = parent->FirstChildElement("MenuElement"); e;
       e = e->NextSiblingElement("MenuElement")) {
    if (e->BoolAttribute("separator", false)) {
      menu.addSeparator();
      continue;
    }
    QString text = QString::fromUtf8(e->Attribute("text") ? e->Attribute("text") : "");
    if (e->FirstChildElement("MenuElement") && depth < 8) {
      QMenu* sub = menu.addMenu(text);
      Fill(*sub, e, depth + 1);
      continue;
    }
    QAction* action = menu.addAction(text);
    action->setData(e->IntAttribute("command", 0));
    action->setEnabled(e->BoolAttribute("enabled", true));
    if (e->Attribute("checked")) {
      action->setCheckable(true);
      action->setChecked(e->BoolAttribute("checked", false));
    }
  }
}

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
  menu->setAttribute(Qt::WA_DeleteOnClose);
  wnd->m_impl->menu = menu;
  Fill(*menu, doc.FirstChildElement("Menu"), 0);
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
  if (anchor == Anchor::BottomRight) {
    QSize size = menu->sizeHint();
    at -= QPoint(size.width(), size.height());
  }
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
  if (!action || !action->isEnabled())
    return false;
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
