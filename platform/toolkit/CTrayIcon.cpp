/*
 * Wraps a Qt tray icon and turns its clicks into messages posted to an owner window. The Qt icon
 * exists only after a successful Create; until then Show and SetToolTip do nothing and
 * GetNativeIcon returns null.
 */
#include "CTrayIcon.h"

#include "CPaintManagerUI.h"
#include "TextConv.h"
#include "UILog.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

struct CTrayIcon::Impl {
  std::unique_ptr<QSystemTrayIcon> icon;
};

CTrayIcon::CTrayIcon() : m_impl(std::make_unique<Impl>()) {}

CTrayIcon::~CTrayIcon() = default;

bool CTrayIcon::Create(HWND owner, const std::wstring& iconFile, const std::wstring& toolTip) {
  CPaintManagerUI::EnsureApplication();
  QString path = QString::fromStdWString(CPaintManagerUI::ResolvePath(iconFile));
  // Loaded once as a pixmap just to test it, since a QIcon built from a bad file reports no error.
  // On failure an icon from an earlier Create stays in place.
  if (QPixmap(path).isNull()) {
    UILog(2, "CTrayIcon::Create", "icon %s does not load", WideToUtf8(iconFile).c_str());
    return false;
  }
  // Built from the file name, the icon takes its "@2x" variant beside it on scaling screens.
  m_impl->icon = std::make_unique<QSystemTrayIcon>(QIcon(path));
  m_impl->icon->setToolTip(QString::fromStdWString(toolTip));
  // The handler captures the window handle rather than this object, and the connection ends with
  // the icon.
  QObject::connect(m_impl->icon.get(), &QSystemTrayIcon::activated, [owner](QSystemTrayIcon::ActivationReason reason) {
    LPARAM mouse = reason == QSystemTrayIcon::Context ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    // Other activations, such as a double or middle click, post nothing.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
      PostMessage(owner, WM_TRAY_NOTIFY, 0, mouse);
  });
  return true;
}

void CTrayIcon::Show(bool show) {
  if (m_impl->icon)
    m_impl->icon->setVisible(show);
}

void CTrayIcon::SetToolTip(const std::wstring& toolTip) {
  if (m_impl->icon)
    m_impl->icon->setToolTip(QString::fromStdWString(toolTip));
}

bool CTrayIcon::IsAvailable() {
  CPaintManagerUI::EnsureApplication();
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void* CTrayIcon::GetNativeIcon() const { return m_impl->icon.get(); }
