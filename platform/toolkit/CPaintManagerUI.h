#pragma once
// One per window: the control tree's root, the name map, notifiers, message filters, focus
// and mouse tracking, per-control timers, the font table, the picture cache and default
// attributes. It works without a window too (layout and measuring in tests).
#include "UIDefs.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CControlUI;
class CRenderContext;
class CWindowWnd;

struct TFontInfo {
  std::wstring family;
  int size = 12;  // pixels
  bool bold = false;
  bool underline = false;
  bool italic = false;
};

struct TImageInfo {
  int width = 0;
  int height = 0;
};

// Ends MessageLoop with `exitCode`. Any thread.
void PostQuitMessage(int exitCode);
// The mouse position in screen coordinates.
POINT GetCursorPos();
// The primary screen's whole rectangle.
RECT GetDesktopRect();

class CPaintManagerUI {
public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // Creates the Qt application object when the process has none (tests, tools).
  static void EnsureApplication();
  // Whether the windows may use OpenGL; off by default, which keeps the GL stack out of
  // the process on X11. Takes effect only before the application object exists.
  static void SetOpenGLEnabled(bool enabled);
  // Runs the GUI thread's loop until PostQuitMessage; returns its exit code.
  static int MessageLoop();
  // Releases the cached resources of every window's manager that is left.
  static void Term();
  // Skin folder ("<program folder>/DlgRes/"); relative skin and picture names resolve here.
  static void SetResourcePath(const std::wstring& path);
  static std::wstring GetResourcePath();
  // Resolves a skin or picture name: absolute paths stay, others join the skin folder.
  static std::wstring ResolvePath(const std::wstring& name);

  void Init(CWindowWnd* window);
  CWindowWnd* GetWindow() const { return m_pWindow; }
  HWND GetPaintWindow() const;

  // Takes ownership of the tree; names are registered and every control is initialised.
  bool AttachDialog(CControlUI* root);
  CControlUI* GetRoot() const { return m_pRoot.get(); }
  void InitControl(CControlUI* control);
  void RenameControl(CControlUI* control, const std::wstring& oldName, const std::wstring& newName);
  // Forgets a control that goes away: name, focus, hover, capture, timers.
  void ReapObjects(CControlUI* control);
  // Whether `control` was destroyed by a handler of the event or notification being
  // delivered. Controls ask after notifying, holding the manager pointer they read before,
  // so a handler may remove the control that notified. Compares addresses only.
  bool WasReaped(const CControlUI* control) const;
  // Keeps the record of removed controls for its lifetime, so code that notifies several
  // times can still ask WasReaped after the last handler returned.
  class CDispatchScope {
  public:
    explicit CDispatchScope(CPaintManagerUI* manager) : m_manager(manager) {
      if (m_manager)
        m_manager->EnterDispatch();
    }
    ~CDispatchScope() {
      if (m_manager)
        m_manager->LeaveDispatch();
    }
    CDispatchScope(const CDispatchScope&) = delete;
    CDispatchScope& operator=(const CDispatchScope&) = delete;

  private:
    CPaintManagerUI* m_manager;
  };
  CControlUI* FindControl(const std::wstring& name) const;
  CControlUI* FindControl(POINT pt) const;

  bool AddNotifier(INotifyUI* notifier);
  bool RemoveNotifier(INotifyUI* notifier);
  void SendNotify(TNotifyUI& msg, bool async = false);
  void SendNotify(CControlUI* sender, const std::wstring& type, WPARAM wParam = 0, LPARAM lParam = 0,
                  bool async = false);
  bool AddMessageFilter(IMessageFilterUI* filter);
  bool RemoveMessageFilter(IMessageFilterUI* filter);
  // Filters first, then the toolkit's input handling. True when the message was consumed.
  bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // Font table. Indices are stable; -1 means none.
  // Opens each font of the table ahead of the window's first text, in short messages
  // (WM_UI_OPENFONT) before those already queued: each thread opens a font for itself,
  // and a Chinese font costs several milliseconds on its first text. Then draws the
  // characters of the window's texts in each font once, out of sight: a font keeps the
  // glyphs it has drawn, so the first paint does not draw each of them the first time.
  void OpenFontsAhead();
  int AddFont(const std::wstring& family, int size, bool bold, bool underline, bool italic);
  void SetFont(int index, const TFontInfo& font);
  int FindFont(const std::wstring& family, int size, bool bold, bool underline, bool italic) const;
  const TFontInfo* GetFontInfo(int index) const;
  // The font text of font `index` is drawn in: the default one for an index not in the
  // table, -1 (the application's) without a table.
  int FontInUse(int index) const;
  int GetFontCount() const { return static_cast<int>(m_fonts.size()); }
  int GetDefaultFont() const { return m_nDefaultFont; }
  void SetDefaultFont(int index) { m_nDefaultFont = index; }

  // Picture cache: loads on first use; null (with one log line) when it does not load. A
  // failed picture is tried again once its file appears or changes.
  const TImageInfo* GetImageEx(const std::wstring& name);
  // The size of a picture from the cache or its file's header, without decoding it; false
  // when the file is no picture (or claims more than any screen needs).
  bool GetImageSize(const std::wstring& name, SIZE& size);
  // Starts decoding a picture on a worker thread for a paint to come, which then finds it
  // decoded (or waits only for what is left) instead of decoding it on the window's thread.
  void DecodeImageAhead(const std::wstring& name);
  // For pictures never shown larger than `fit` (pages, thumbnails): decoded on a worker
  // thread no larger than that (at the screen's pixel ratio, proportions kept) and drawn
  // from that picture, so the window's thread never decodes them and a small one never
  // holds its full size. Until it arrives it draws nothing and GetImageEx gives null.
  // `done` runs on the GUI thread once it is ready (true) or failed (false); at once when
  // it already is. A larger `fit` later decodes it again. A file not there yet (and nobody
  // waiting) is decoded when a paint first needs it.
  void LoadImageFitted(const std::wstring& name, SIZE fit, std::function<void(bool)> done = {});
  bool IsImageFailed(const std::wstring& name) const;
  // Forgets the picture, and drops its decode under way with whoever waited for it.
  void RemoveImage(const std::wstring& name);
  // Puts a picture held in memory into the cache under `name`, in place of any file of
  // that name: for pictures that could not be stored. Null when it does not decode.
  const TImageInfo* AddImage(const std::wstring& name, const std::string& bytes);
  // Forgets decoded pictures of at least `minBytes` (they load again on next use) and
  // returns how many went; for large pictures a window no longer shows.
  int DropLargeImages(std::size_t minBytes);
  std::size_t GetImageCacheBytes() const;
  // Names the picture caches hold: decoded pictures, remembered failures, pictures decoded
  // at their shown size. Bounded, the least recently used going first.
  std::size_t GetImageCacheNames() const;

  void AddDefaultAttributeList(const std::wstring& controlClass, const std::wstring& attributes);
  std::wstring GetDefaultAttributeList(const std::wstring& controlClass) const;

  // What changed about a control, told to assistive technology (screen readers, magnifiers)
  // while one listens: Name (its text), State (enabled, shown, checked), Value (a slider's
  // or progress bar's), Text (an edit's), Shown (it appeared: a new entry, a popup), Alert
  // (something the student must hear now), Focus, Created (added to the tree).
  enum class AccessibleChange { Name, State, Value, Text, Shown, Alert, Focus, Created };
  void AccessibleNotify(CControlUI* control, AccessibleChange change);

  CControlUI* GetFocus() const { return m_pFocus; }
  void SetFocus(CControlUI* control);
  // Tells the desktop's input method that the focused box's caret, text or state changed,
  // so that its candidate window follows the caret. Only the focused control (null: none)
  // counts.
  void UpdateInputMethod(CControlUI* control);
  CControlUI* GetHot() const { return m_pHot; }
  // Cursor over the window; the arrow is restored before every UIEVENT_SETCURSOR, so a
  // control sets its own shape while handling that event.
  void SetCursor(int shape);

  // Per-control timers: UIEVENT_TIMER with the id in wParam reaches the control's events.
  bool SetTimer(CControlUI* control, UINT id, UINT elapse);
  bool KillTimer(CControlUI* control, UINT id);
  void KillTimers(CControlUI* control);

  // Lays the tree out before the next paint, which then covers the whole window.
  void NeedUpdate();
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  void Invalidate(const RECT& rc);
  SIZE GetClientSize() const { return m_szClient; }
  void SetClientSize(SIZE size);
  // Lays the tree out when something changed; sends "windowinit" after the first layout.
  void UpdateLayout();
  void Paint(CRenderContext& rc, const RECT& rcPaint);

  SIZE GetInitSize() const { return m_szInit; }
  void SetInitSize(SIZE size) { m_szInit = size; }
  SIZE GetMinInfo() const { return m_szMin; }
  void SetMinInfo(SIZE size) { m_szMin = size; }
  RECT GetCaptionRect() const { return m_rcCaption; }
  void SetCaptionRect(const RECT& rc) { m_rcCaption = rc; }
  RECT GetSizeBox() const { return m_rcSizeBox; }
  void SetSizeBox(const RECT& rc) { m_rcSizeBox = rc; }
  // The ring drawn around the control the keyboard moved the focus to (skin "focuscolor").
  DWORD GetFocusColor() const { return m_dwFocusColor; }
  void SetFocusColor(DWORD argb) { m_dwFocusColor = argb; }
  DWORD GetDefaultLinkColor() const { return m_dwLinkColor; }
  DWORD GetDefaultLinkHoverColor() const { return m_dwLinkHoverColor; }
  void SetDefaultLinkColors(DWORD link, DWORD hover);
  POINT GetMousePos() const { return m_ptMouse; }
  // A point in the caption area that no active control covers: dragging there moves the window.
  bool IsCaptionPoint(POINT pt) const;
  // No enabled control that acts on presses lies under the point (only layouts, labels,
  // texts and the like): the window's size box may take it.
  bool IsPassivePoint(POINT pt) const;

  // For the toolkit's Qt side only (render context, markup): opaque per-window caches.
  struct Impl;
  Impl& GetImpl() { return *m_impl; }

private:
  static constexpr int kOpenFontSteps = 3;
  // The last step, in several messages: the next (lParam - kDrawGlyphsStep) characters of
  // the window's texts in that font.
  static constexpr int kDrawGlyphsStep = kOpenFontSteps;
  void OpenFont(int index, int step);
  // Each character of the visible texts, once, in order, by the font they are drawn in.
  std::map<int, std::vector<unsigned>> TextCharacters() const;
  void DrawGlyphsAhead(int index, int count);
  friend class CManagerObject;
  void EnterDispatch();
  void LeaveDispatch();
  bool HandleMouse(UINT uMsg, WPARAM wParam, LPARAM lParam);
  bool HandleKey(UINT uMsg, WPARAM wParam, LPARAM lParam);
  // Tab and Shift+Tab: the next or previous tab stop gets the focus.
  bool MoveFocus(bool backwards);
  // Arrow keys on an option of a group (tabs, choices): the next or previous one of the
  // group takes the focus and is chosen.
  bool MoveInGroup(int step);
  void SetKeyboardFocus(CControlUI* control);
  static RECT FocusRing(const CControlUI* control);
  void ShowFocusRing(bool show);
  void SetHot(CControlUI* control, POINT pt, unsigned keyState);
  void DispatchEvent(CControlUI* control, int type, POINT pt, unsigned keyState, WPARAM wParam = 0,
                     LPARAM lParam = 0, wchar_t key = 0);
  bool InCaption(POINT pt, CControlUI* hit) const;
  void AccessibleForget(CControlUI* control);
  static bool IsPassive(const CControlUI* hit);

  std::unique_ptr<Impl> m_impl;
  CWindowWnd* m_pWindow = nullptr;
  std::unique_ptr<CControlUI> m_pRoot;
  std::unordered_multimap<std::wstring, CControlUI*> m_names;
  std::vector<INotifyUI*> m_notifiers;
  std::vector<IMessageFilterUI*> m_filters;
  std::vector<TFontInfo> m_fonts;
  int m_nDefaultFont = -1;
  std::map<std::wstring, std::wstring> m_defaultAttributes;
  CControlUI* m_pFocus = nullptr;
  CControlUI* m_pHot = nullptr;
  CControlUI* m_pCaptured = nullptr;
  POINT m_ptMouse;
  SIZE m_szClient;
  SIZE m_szInit;
  SIZE m_szMin;
  RECT m_rcCaption;
  RECT m_rcSizeBox;
  DWORD m_dwLinkColor = 0xFF0000FF;
  DWORD m_dwLinkHoverColor = 0xFFD3215F;
  DWORD m_dwFocusColor = 0xFF2F80ED;
  // The keyboard moved the focus last (not the mouse): its ring shows.
  bool m_bFocusVisible = false;
  bool m_bUpdateNeeded = true;
  bool m_bFirstLayout = true;
  bool m_bInLayout = false;
  int m_nDispatchDepth = 0;
  std::vector<const CControlUI*> m_reaped;
};
