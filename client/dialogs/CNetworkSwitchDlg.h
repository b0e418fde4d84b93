#pragma once
// The network line choice: up to ten line options ("optLine0".."optLine9"). A line the
// user picks goes to the owner as WM_MAIN_COMMAND 30 (i0 = line index).
#include "CToolDialog.h"

#include <array>

class COptionUI;

class CNetworkSwitchDlg : public CToolDialog {
public:
  static constexpr int kMaxLines = 10;
  static constexpr WPARAM kLineCommand = 30;
  static constexpr UINT kClosedResult = 8;
  static constexpr long kWidth = 220;

  // How many lines the room offers; more than kMaxLines offers kMaxLines, below 0 none.
  void SetLineCount(int count);
  int GetLineCount() const { return m_count; }
  // The line in use, chosen by the room or remembered: selected without telling the owner.
  void SelectLine(int index);
  int GetCurrentLine() const { return m_current; }
  // Opens the window with its top-right corner under `anchor` (screen coordinates).
  void Show(HWND parent, POINT anchor);

  std::wstring GetSkinFile() override { return L"NetworkSwitchDlg.xml"; }
  std::wstring GetWindowClassName() const override { return L"CNetworkSwitchDlg"; }
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  void OnClick(TNotifyUI& msg) override;

private:
  void ShowLines();
  void MarkCurrent();
  void OnSelectChanged();
  SIZE WindowSize() const;

  std::array<COptionUI*, kMaxLines> m_lines{};
  int m_count = 0;
  int m_current = 0;
};
