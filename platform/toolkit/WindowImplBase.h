#pragma once
// A window built from a skin: loads GetSkinFile() on WM_CREATE (creation fails when the
// skin does not load), hands unknown classes to CreateControl, receives notifications
// (clicks also through OnClick) and sees every message first through MessageHandler,
// which is its paint manager's first message filter.
#include "CPaintManagerUI.h"
#include "CWindowWnd.h"

class CControlUI;

class WindowImplBase : public CWindowWnd, public INotifyUI, public IDialogBuilderCallback, public IMessageFilterUI {
public:
  WindowImplBase();
  ~WindowImplBase() override;

  CPaintManagerUI& GetPaintManagerUI() { return m_pm; }
  CPaintManagerUI* GetPaintManager() override { return &m_pm; }
  CControlUI* FindControl(const std::wstring& name) const { return m_pm.FindControl(name); }

  virtual std::wstring GetSkinFile() = 0;
  virtual std::wstring GetSkinFolder() { return L""; }
  // After the skin is attached, before the window is shown.
  virtual void InitWindow() {}
  virtual void OnClick(TNotifyUI& msg);

  void Notify(TNotifyUI& msg) override;
  CControlUI* CreateControl(const std::wstring& className) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  // Edges of the skin's size box under a point: bits 1 left, 2 top, 4 right, 8 bottom.
  static unsigned SizeBoxEdges(POINT pt, SIZE client, const RECT& sizeBox);

protected:
  virtual LRESULT OnCreate();

private:
  // Starts a move or resize when the press is on the caption or the size box.
  bool BeginSystemDrag(POINT pt);
  // Moves the window once a press on the caption is dragged far enough.
  bool FollowCaptionDrag(POINT pt, WPARAM buttons);
  void ShowSizeCursor(POINT pt);

  CPaintManagerUI m_pm;
  POINT m_captionPress{};
  bool m_captionPressed = false;
};
