#pragma once
// A notice that does not block: title, icon, text, OK and an optional Cancel, an optional
// automatic close and a completion callback. It deletes itself once its window is gone.
#include "WindowImplBase.h"

#include <cstdint>
#include <functional>
#include <string>

class CMessageWnd : public WindowImplBase {
public:
  static constexpr int kResultOk = 1;
  static constexpr int kResultCancel = 2;
  // Called once with the result and the user value given to Show.
  using Callback = std::function<void(int result, std::uintptr_t userValue)>;

  // `autoCloseSeconds` above 0 counts down and then closes the box as its close button would.
  CMessageWnd(HWND parent, int autoCloseSeconds);

  void SetTitle(const std::wstring& title) { m_title = title; }
  // An empty icon keeps "tip.png".
  void SetText(const std::wstring& text, const std::wstring& icon = L"");
  void SetButtons(const std::wstring& okText, const std::wstring& cancelText, bool cancelVisible);
  // Creates and shows the window centred over the parent; the box owns itself from here.
  // Null when the window could not be made (the object is then deleted as well).
  HWND Show(Callback callback = nullptr, std::uintptr_t userValue = 0);

  // The usual notice: one OK button labelled `okText`.
  static HWND Notify(HWND parent, const std::wstring& text, int autoCloseSeconds, Callback callback = nullptr,
                     const std::wstring& okText = L"确定");
  // A question with both buttons; `onOk` (may be empty) runs when OK is chosen.
  static HWND Ask(HWND parent, const std::wstring& text, const std::wstring& okText, const std::wstring& cancelText,
                  std::function<void()> onOk);

  std::wstring GetSkinFile() override { return L"MessageWnd.xml"; }
  std::wstring GetWindowClassName() const override { return L"CMessageWnd"; }
  void InitWindow() override;
  void OnClick(TNotifyUI& msg) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

protected:
  void OnFinalMessage(HWND hwnd) override;

private:
  void Finish(int result);
  bool OnCloseTimer(TEventUI& event);

  HWND m_parent;
  int m_secondsLeft;
  std::wstring m_title = L"提示";
  std::wstring m_icon = L"tip.png";
  std::wstring m_text;
  std::wstring m_okText = L"确定";
  std::wstring m_cancelText = L"取消";
  bool m_cancelVisible = true;
  Callback m_callback;
  std::uintptr_t m_userValue = 0;
  bool m_finished = false;
};
