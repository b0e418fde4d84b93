#pragma once
// A modal box with a longer text that may scroll: title, content lines, OK and Cancel.
#include "WindowImplBase.h"

#include <string>

class CMessageDlg : public WindowImplBase {
public:
  static constexpr UINT kResultOk = 1;
  static constexpr UINT kResultCancel = 2;
  static constexpr UINT kResultClosed = 8;

  void SetTitle(const std::wstring& title) { m_title = title; }
  void SetButtonTexts(const std::wstring& okText, const std::wstring& cancelText);
  void AppendLine(const std::wstring& line) { m_content += line + L"\n"; }
  const std::wstring& GetContent() const { return m_content; }

  // Shows the box over `parent` (disabled meanwhile) until a button closes it.
  UINT Run(HWND parent);

  std::wstring GetSkinFile() override { return L"MessageDlg.xml"; }
  std::wstring GetWindowClassName() const override { return L"CMessageDlg"; }
  void InitWindow() override;
  void OnClick(TNotifyUI& msg) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
  std::wstring m_title = L"提示";
  std::wstring m_okText;
  std::wstring m_cancelText;
  std::wstring m_content;
};
