#pragma once
// The base of every control: geometry, state, attributes, events and the painting stages.
#include "UIAttr.h"
#include "UIDefs.h"

#include <cstdint>
#include <functional>
#include <string>

class CPaintManagerUI;
class CRenderContext;

class CControlUI {
public:
  CControlUI();
  virtual ~CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  virtual std::wstring GetClass() const { return L"Control"; }

  const std::wstring& GetName() const { return m_sName; }
  void SetName(const std::wstring& name);
  CPaintManagerUI* GetManager() const { return m_pManager; }
  CControlUI* GetParent() const { return m_pParent; }
  // Attaches the control (and its children) to a window; `init` runs DoInit once.
  virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);

  virtual std::wstring GetText() const { return m_sText; }
  virtual void SetText(const std::wstring& text);
  const std::wstring& GetToolTip() const { return m_sToolTip; }
  void SetToolTip(const std::wstring& text) { m_sToolTip = text; }
  std::uintptr_t GetTag() const { return m_tag; }
  void SetTag(std::uintptr_t tag) { m_tag = tag; }
  // What assistive technology calls the control when it has neither text nor tooltip
  // (skin "accname"), and the role the skin gives it where its class says too little
  // (skin "accrole": tab, picture, text, button, group, alert).
  const std::wstring& GetAccName() const { return m_sAccName; }
  void SetAccName(const std::wstring& name) { m_sAccName = name; }
  const std::wstring& GetAccRole() const { return m_sAccRole; }
  const std::wstring& GetUserData() const { return m_sUserData; }
  void SetUserData(const std::wstring& text) { m_sUserData = text; }

  DWORD GetBkColor() const { return m_dwBkColor; }
  void SetBkColor(DWORD argb);
  const std::wstring& GetBkImage() const { return m_sBkImage; }
  void SetBkImage(const std::wstring& spec);
  DWORD GetBorderColor() const { return m_dwBorderColor; }
  void SetBorderColor(DWORD argb);
  int GetBorderSize() const { return m_nBorderSize; }
  void SetBorderSize(int size);

  const RECT& GetPos() const { return m_rcItem; }
  // Takes the rectangle and lays out what lies inside it.
  virtual void SetPos(RECT rc, bool needInvalidate = true);
  long GetWidth() const { return m_rcItem.right - m_rcItem.left; }
  long GetHeight() const { return m_rcItem.bottom - m_rcItem.top; }
  long GetX() const { return m_rcItem.left; }
  long GetY() const { return m_rcItem.top; }
  const RECT& GetPadding() const { return m_rcPadding; }
  void SetPadding(const RECT& padding);
  // Float controls sit at `pos` relative to their parent's top-left corner.
  bool IsFloat() const { return m_bFloat; }
  void SetFloat(bool floating);
  const RECT& GetFloatPos() const { return m_rcXY; }
  void SetFloatPos(const RECT& pos);

  long GetFixedWidth() const { return m_cxyFixed.cx; }
  void SetFixedWidth(long cx);
  long GetFixedHeight() const { return m_cxyFixed.cy; }
  void SetFixedHeight(long cy);
  long GetMinWidth() const { return m_cxyMin.cx; }
  void SetMinWidth(long cx);
  long GetMaxWidth() const { return m_cxyMax.cx; }
  void SetMaxWidth(long cx);
  long GetMinHeight() const { return m_cxyMin.cy; }
  void SetMinHeight(long cy);
  long GetMaxHeight() const { return m_cxyMax.cy; }
  void SetMaxHeight(long cy);
  // The size the control asks of its layout; 0 in a dimension means "stretch".
  virtual SIZE EstimateSize(SIZE available);

  virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
  bool IsOwnVisible() const { return m_bVisible; }
  virtual void SetVisible(bool visible = true);
  // Visibility imposed by a hidden ancestor or an unselected tab.
  virtual void SetInternVisible(bool visible = true);
  virtual bool IsEnabled() const { return m_bEnabled; }
  virtual void SetEnabled(bool enabled = true);
  bool IsMouseEnabled() const { return m_bMouseEnabled; }
  void SetMouseEnabled(bool enabled) { m_bMouseEnabled = enabled; }
  bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
  void SetKeyboardEnabled(bool enabled) { m_bKeyboardEnabled = enabled; }
  bool IsFocused() const { return m_bFocused; }
  void SetFocus();
  // Enabled and visible: the control may act on input.
  bool IsActive() const { return IsVisible() && IsEnabled(); }
  // Whether the Tab key stops here (input boxes do).
  virtual bool IsTabStop() const { return false; }

  virtual void SetAttribute(const std::wstring& name, const std::wstring& value);
  // `name="value" ...`, as in default attribute lists.
  void ApplyAttributeList(const std::wstring& list);

  // Deepest visible control under `pt` that takes the mouse (itself included), or null.
  virtual CControlUI* FindControlAt(POINT pt);
  // Calls `visit` on this control and every descendant.
  virtual void ForEach(const std::function<void(CControlUI*)>& visit);

  void Invalidate();
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  // Lays the control out again at the next layout pass.
  void NeedUpdate();
  void NeedParentUpdate();

  // Entry for every input and timer event: subscribers first, then DoEvent.
  void Event(TEventUI& event);
  virtual void DoEvent(TEventUI& event);
  void Init();
  virtual void DoInit() {}

  virtual void DoPaint(CRenderContext& rc, const RECT& rcPaint);
  virtual void PaintBkColor(CRenderContext& rc);
  virtual void PaintBkImage(CRenderContext& rc);
  virtual void PaintStatusImage(CRenderContext& rc);
  virtual void PaintText(CRenderContext& rc);
  virtual void PaintBorder(CRenderContext& rc);

  CEventSource<TEventUI> OnEvent;
  CEventSource<CControlUI> OnInit;
  CEventSource<CControlUI> OnSize;
  CEventSource<TNotifyUI> OnNotify;

protected:
  // Draws a picture spec inside the control; false when the picture is missing.
  bool DrawImage(CRenderContext& rc, const TImageSpec& image);
  void SendNotify(const std::wstring& type, WPARAM wParam = 0, LPARAM lParam = 0);

  CPaintManagerUI* m_pManager = nullptr;
  CControlUI* m_pParent = nullptr;
  std::wstring m_sName;
  std::wstring m_sText;
  std::wstring m_sToolTip;
  std::wstring m_sUserData;
  std::wstring m_sAccName;
  std::wstring m_sAccRole;
  std::wstring m_sBkImage;
  TImageSpec m_bkImage;
  std::uintptr_t m_tag = 0;
  RECT m_rcItem;
  RECT m_rcPadding;
  RECT m_rcXY;
  SIZE m_cxyFixed;
  SIZE m_cxyMin;
  SIZE m_cxyMax{9999, 9999};
  DWORD m_dwBkColor = 0;
  DWORD m_dwBorderColor = 0;
  int m_nBorderSize = 0;
  bool m_bVisible = true;
  bool m_bInternVisible = true;
  bool m_bEnabled = true;
  bool m_bMouseEnabled = true;
  bool m_bKeyboardEnabled = true;
  bool m_bFocused = false;
  bool m_bFloat = false;
  bool m_bUpdateNeeded = true;
  bool m_bInited = false;
};
